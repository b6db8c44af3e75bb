// SPDX-License-Identifier: GPL-3.0-or-later
// Quarrow: the sliding-block puzzle. Without options it opens the window;
// --layouts, --solve, --help and --version answer on standard output and open
// none. The command line is read before any window system is touched, so a
// usage error is the same with a display or without.
#include "puzzle_window.h"
#include "quarrow/layouts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Separates the arguments Qt consumes from the program's own, parses the latter, and takes one
// path: help or version text, a printed solution, printed layouts, or the window. Arguments are
// checked before any work starts, so a refused command line prints nothing on standard output. The
// exit status tells the outcomes apart: 0 for success, 1 when the requested job fails (no
// solution, output that cannot be flushed, a resource error), and the value here for wrong usage.
constexpr int UsageError = 2;

// Qt's own options, which QApplication takes out of the arguments itself;
// those in the first list take a value.
bool IsQtOption(const QString& arg, bool& takesValue) {
    static const QStringList withValue = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),    QStringLiteral("-display"),
        QStringLiteral("-geometry"),        QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),      QStringLiteral("-session"),
        QStringLiteral("-title"),           QStringLiteral("-name"),
    };
    static const QStringList flags = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    // Qt accepts them with one dash or two.
    const QString plain = arg.startsWith(QStringLiteral("--")) ? arg.mid(1) : arg;
    // The value is a separate argument here: for "-style fusion" the caller must skip both words.
    if (withValue.contains(plain)) {
        takesValue = true;
        return true;
    }
    for (const QString& option : withValue) {
        // With "--style=fusion" the value is attached: it is compared as "-style=fusion" against
        // the prefix "-style=", and the next argument is left alone.
        if (plain.startsWith(option + u'=')) {
            takesValue = false;
            return true;
        }
    }
    takesValue = false;
    return flags.contains(plain);
}

// Qt ends the program (abort, status 134) when it finds no window system to
// open a window on. Its fatal message during the application's start is
// turned into a word on what is missing and status 1; every other message
// goes on to Qt's own handler.
QtMessageHandler QtHandler = nullptr;
void NoDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        QtHandler(type, context, message);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(
        stderr,
        "quarrow: the puzzle window needs a display, and none could be opened (%s); "
        "--solve and --layouts work without one\n",
        display.isEmpty()
            ? "DISPLAY is not set"
            : qPrintable(QStringLiteral("DISPLAY is %1").arg(QString::fromLocal8Bit(display))));
    std::fflush(stderr);
    // Nothing is saved yet, and the half-made application cannot be ended in
    // order: leave at once.
    _exit(1);
}

int Usage(const QString& why) {
    std::fprintf(stderr, "quarrow: %s\nTry 'quarrow --help' for more information.\n",
                 qPrintable(why));
    return UsageError;
}

// One line a move, "block column row", from the start of layout `number`.
int PrintSolution(std::size_t number) {
    quarrow::TPuzzleBoard board;
    // `number` counts from 1 and the caller has checked its range; a 0 would wrap round to a huge
    // index.
    board.SetLayout(number - 1);
    board.ResetBoard();
    const quarrow::TSolution solution = quarrow::Solve(board.Board);
    // Any status but Found ends here, before a line is printed. A layout that is already solved
    // has an empty move list and succeeds with no output.
    if (solution.Status != quarrow::TSolution::TStatus::Found) {
        std::fprintf(stderr, "quarrow: layout %zu has no solution\n", number);
        return 1;
    }
    for (const quarrow::TScriptLine& move : solution.Moves) {
        std::printf("%s\n", quarrow::FormatScriptLine(move).c_str());
    }
    // Output is buffered, so a failed write, such as to a full disk, may only show at the flush;
    // it has to turn into a failing status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// "N NAME" and the five rows of each layout, a blank line between layouts.
int PrintLayouts() {
    const auto layouts = quarrow::Layouts();
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        quarrow::TCells cells{};
        quarrow::FillLayout(layouts[i].Cells, cells);
        // The separator goes before each layout except the first, so no blank line trails the
        // last. The printed number is the one --solve accepts.
        std::printf("%s%zu %s\n%s", i == 0 ? "" : "\n", i + 1, layouts[i].Name,
                    quarrow::LayoutRows(cells).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // The program is named by its name, not by the path it was started by.
    QStringList ours{QStringLiteral("quarrow")};
    // "-1" is a number (a layout that does not exist), not the option "-1":
    // such words go after "--", where the parser takes them as they are.
    static const QRegularExpression negative(QStringLiteral("^-[0-9]+$"));
    QStringList numbers;
    for (int i = 1; i < arguments.size(); ++i) {
        bool takesValue = false;
        if (IsQtOption(arguments[i], takesValue)) {
            i += takesValue ? 1 : 0;
            continue;
        }
        if (negative.match(arguments[i]).hasMatch()) {
            numbers << arguments[i];
            continue;
        }
        ours << arguments[i];
    }
    if (!numbers.isEmpty()) {
        ours << QStringLiteral("--") << numbers;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The 4 x 5 sliding-block puzzle. Without options, opens the puzzle window."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption solve(
        QStringLiteral("solve"),
        QStringLiteral("Print a shortest solution of layout N (default 1, the original), one "
                       "move a line (block, target column, target row), and exit."));
    const QCommandLineOption layouts(
        QStringLiteral("layouts"),
        QStringLiteral("Print every layout: its number and name, then five rows of four cells "
                       "(the block on each, or '.' where it is empty), and exit."));
    parser.addOption(solve);
    parser.addOption(layouts);
    parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("The layout for --solve."),
                                 QStringLiteral("[--solve [N]]"));
    if (!parser.parse(ours)) {
        return Usage(parser.errorText());
    }
    const QStringList rest = parser.positionalArguments();
    if (parser.isSet(help) || parser.isSet(version) || parser.isSet(QStringLiteral("help-all"))) {
        // No window system is touched for these; they print and exit.
        char name[] = "quarrow";
        char* named[] = {name, nullptr};
        int namedCount = 1;
        QCoreApplication app(namedCount, named);
        quarrow::InitApplicationNames();
        parser.process(ours);
        return 0;
    }
    if (parser.isSet(solve) && parser.isSet(layouts)) {
        return Usage(QStringLiteral("--solve and --layouts exclude each other"));
    }
    if (parser.isSet(solve)) {
        if (rest.size() > 1) {
            return Usage(
                QStringLiteral("--solve takes one layout number, not '%1'").arg(rest.join(u' ')));
        }
        const QString text = rest.value(0, QStringLiteral("1"));
        bool ok = false;
        const qulonglong number = text.toULongLong(&ok);
        if (!ok || number < 1 || number > quarrow::Layouts().size()) {
            return Usage(QStringLiteral("no layout '%1': the layouts are 1 to %2")
                             .arg(text)
                             .arg(quarrow::Layouts().size()));
        }
        return PrintSolution(static_cast<std::size_t>(number));
    }
    if (!rest.isEmpty()) {
        return Usage(QStringLiteral("unexpected argument '%1'").arg(rest.front()));
    }
    if (parser.isSet(layouts)) {
        return PrintLayouts();
    }

    QtHandler = qInstallMessageHandler(NoDisplayHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(QtHandler);
    try {
        quarrow::InitApplication(app);
        quarrow::TForm1 form;
        form.show();
        return app.exec();
    } catch (const quarrow::TResourceError& e) {
        std::fprintf(stderr, "quarrow: %s\n", e.what());
        return 1;
    }
}
