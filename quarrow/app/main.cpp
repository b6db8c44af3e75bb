// SPDX-License-Identifier: GPL-3.0-or-later
// Quarrow: the sliding-block puzzle. Without options it opens the window;
// --solve, --help and --version answer on standard output and open none.
#include "puzzle_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool WantsConsoleOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"--solve", "--help", "-h", "--help-all", "--version", "-v"}) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

void SetUpParser(QCommandLineParser& parser, QCommandLineOption& solve) {
    parser.setApplicationDescription(QStringLiteral(
        "The 4 x 5 sliding-block puzzle. Without options, opens the puzzle window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(solve);
}

// One line a move, "block column row", from the start layout.
int PrintSolution() {
    struct TStartBoard : quarrow::TPuzzleBoard {
        void DrawBoard() override {}
        void ShowWinMessage() override {}
    } board;
    board.ResetBoard();
    const quarrow::TSolution solution = quarrow::Solve(board.Board);
    if (solution.Status != quarrow::TSolution::TStatus::Found) {
        std::fprintf(stderr, "quarrow: the start layout has no solution\n");
        return 1;
    }
    for (const quarrow::TScriptLine& move : solution.Moves) {
        std::printf("%s\n", quarrow::FormatScriptLine(move).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCommandLineOption solve(
        QStringLiteral("solve"),
        QStringLiteral("Print a shortest solution from the start layout, one move a line "
                       "(block, target column, target row), and exit."));
    if (WantsConsoleOnly(argc, argv)) {
        // No window system is touched for these.
        QCoreApplication app(argc, argv);
        quarrow::InitApplicationNames();
        QCommandLineParser parser;
        SetUpParser(parser, solve);
        parser.process(app); // --help and --version print and exit here
        return PrintSolution();
    }

    QApplication app(argc, argv);
    try {
        quarrow::InitApplication(app);
        QCommandLineParser parser;
        SetUpParser(parser, solve);
        parser.process(app); // an unknown option is an error
        quarrow::TForm1 form;
        form.show();
        return app.exec();
    } catch (const quarrow::TResourceError& e) {
        std::fprintf(stderr, "quarrow: %s\n", e.what());
        return 1;
    }
}
