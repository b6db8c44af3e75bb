// SPDX-License-Identifier: GPL-3.0-or-later
// pellory-edit: the level editor's start.
#include "main_window.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvane"));
    QCoreApplication::setApplicationName(QStringLiteral("pellory-edit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLORY_EDIT_VERSION));

    // The command line is read before the window system is reached, so
    // --help, --version and a usage error need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws and edits Pellory levels (map files) and play-tests them."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("MAP"), QStringLiteral("The map file to open."),
                                 QStringLiteral("[MAP]"));
    // Without an application object the help text cannot know our name.
    const auto helpText = [&parser] {
        return parser.helpText().replace(QStringLiteral("<executable_name>"),
                                         QStringLiteral("pellory-edit"));
    };
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString why = parser.positionalArguments().size() > 1
                                ? QStringLiteral("only one map can be opened")
                                : parser.errorText();
        std::fprintf(stderr, "pellory-edit: %s\n%s", qPrintable(why), qPrintable(helpText()));
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("pellory-edit %s\n", PELLORY_EDIT_VERSION);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pellory Level Editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kelvane.PelloryEdit"));
    editor::MainWindow window;
    window.show();
    if (!parser.positionalArguments().isEmpty()) {
        window.OpenFile(parser.positionalArguments().first());
    }
    return QApplication::exec();
}
