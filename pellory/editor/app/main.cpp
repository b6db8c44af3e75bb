// SPDX-License-Identifier: GPL-3.0-or-later
// pellory-edit: the level editor's start.
#include "main_window.h"
#include "program_args.h"

#include <QApplication>

#include <cstdio>

// Parses the arguments first, so that a usage error, help or version request prints its text and
// returns before any QApplication exists. Only an edit request goes on to build and show the
// window, open the map named on the command line, if there is one, and run the event loop, whose
// result becomes the exit code.
int main(int argc, char** argv) {
    // The window's QSettings objects are made without arguments and find their storage by the
    // organization and application names, so both must be set before the window is built.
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

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pellory Level Editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kelvane.PelloryEdit"));
    editor::MainWindow window;
    window.show();
    if (args.Map) {
        window.OpenFile(*args.Map);
    }
    return QApplication::exec();
}
