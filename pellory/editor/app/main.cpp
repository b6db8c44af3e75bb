// SPDX-License-Identifier: GPL-3.0-or-later
// pellory-edit: the level editor's start.
#include "main_window.h"
#include "program_args.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// While the application object is made: Qt ends a program it cannot give a
// window system with a fatal message and an abort. Said in words, with
// exit status 1, instead.
void NoDisplay(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(Message));
        return;
    }
    // Qt's own words (which plugin, which display) came as warnings before.
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr,
                 "pellory-edit: needs a display to open its window (%s); start it in a "
                 "desktop session.\n",
                 display.isEmpty() ? "DISPLAY is not set"
                                   : qPrintable(QStringLiteral("cannot use the display %1")
                                                    .arg(QString::fromLocal8Bit(display))));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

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
    const editor::ProgramArgs args = editor::ParseProgramArgs(arguments);
    switch (args.What) {
    case editor::ProgramArgs::Action::UsageError:
        std::fprintf(stderr, "pellory-edit: %s", qPrintable(args.Text));
        return 2;
    case editor::ProgramArgs::Action::Help:
        std::fputs(qPrintable(args.Text), stdout);
        return 0;
    case editor::ProgramArgs::Action::Version:
        std::printf("pellory-edit %s\n", PELLORY_EDIT_VERSION);
        return 0;
    case editor::ProgramArgs::Action::Edit:
        break;
    }

    const QtMessageHandler before = qInstallMessageHandler(NoDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(before);
    QApplication::setApplicationDisplayName(QStringLiteral("Pellory Level Editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kelvane.PelloryEdit"));
    editor::MainWindow window;
    window.show();
    window.OfferKeptLevels();
    if (args.Map) {
        window.OpenFile(*args.Map);
    }
    return QApplication::exec();
}
