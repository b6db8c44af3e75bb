// SPDX-License-Identifier: GPL-3.0-or-later
// Quarrow's drawing: every paint, move attempt and reset rebuilds the whole
// 230 × 280 picture from BITBACK, decoded once into the window's atlas (the
// way it was before, decoding the resource at every draw, runs beside it).
// And the solver behind the hint and --solve: from the start layout, from
// every stored layout and from a position a random walk reached.
#include "puzzle_window.h"
#include "quarrow/layouts.h"
#include "quarrow/solver.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

void SolveFrom(benchmark::State& state, const quarrow::TCells& cells) {
    std::size_t moves = 0;
    std::size_t positions = 0;
    for (auto _ : state) {
        const quarrow::TSolution s = quarrow::Solve(cells);
        moves = s.Moves.size();
        positions = s.PositionsSeen;
        benchmark::DoNotOptimize(moves);
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["positions"] = static_cast<double>(positions);
}

void BM_SolveStart(benchmark::State& state) {
    quarrow::TPuzzleBoard board;
    board.ResetBoard();
    SolveFrom(state, board.Board);
}
BENCHMARK(BM_SolveStart)->Unit(benchmark::kMillisecond);

// Every stored layout from its start, as a switch to it and the first hint
// solve it: argument N is layout N + 1.
void BM_SolveLayout(benchmark::State& state) {
    quarrow::TPuzzleBoard board;
    board.SetLayout(static_cast<std::size_t>(state.range(0)));
    board.ResetBoard();
    state.SetLabel(quarrow::Layouts()[board.Layout()].Name);
    SolveFrom(state, board.Board);
}
BENCHMARK(BM_SolveLayout)
    ->DenseRange(0, static_cast<int>(quarrow::Layouts().size()) - 1)
    ->Unit(benchmark::kMillisecond);

// 400 random single-cell moves from the start (fixed seed), through the
// rules' own keyboard path; a win along the way would reset, which this seed
// does not reach.
void BM_SolveRandomReachable(benchmark::State& state) {
    quarrow::TPuzzleBoard board;
    board.ResetBoard();
    std::mt19937 rng(2024);
    for (int made = 0; made < 400;) {
        const std::int32_t block = static_cast<std::int32_t>(rng() % 10);
        static const int dc[] = {-1, 1, 0, 0};
        static const int dr[] = {0, 0, -1, 1};
        const std::size_t d = rng() % 4;
        made += board.SlideBlock(block, dc[d], dr[d]) ? 1 : 0;
    }
    SolveFrom(state, board.Board);
}
BENCHMARK(BM_SolveRandomReachable)->Unit(benchmark::kMillisecond);

quarrow::TForm1* Form = nullptr;

// The real call after a move: repaints the shown window at once, which
// brings the picture up to date from the atlas (the cells the move changed)
// and copies it to the window's backing store. Each draw shows a board one
// move from the last one (block 7 to and fro), as a move's draw does.
void BM_DrawBoard(benchmark::State& state) {
    quarrow::TCells boards[2];
    quarrow::TPuzzleBoard moves;
    moves.ResetBoard();
    std::copy(&moves.Board[0][0], &moves.Board[0][0] + 20, &boards[0][0][0]);
    moves.SlideBlock(7, 1, 0);
    std::copy(&moves.Board[0][0], &moves.Board[0][0] + 20, &boards[1][0][0]);
    std::size_t i = 0;
    for (auto _ : state) {
        i ^= 1;
        std::copy(&boards[i][0][0], &boards[i][0][0] + 20, &Form->Puzzle().Board[0][0]);
        Form->DrawBoard();
    }
}
BENCHMARK(BM_DrawBoard)->Unit(benchmark::kMicrosecond);

// A repaint with nothing moved (an expose, an overlay coming or going).
void BM_DrawBoardUnchanged(benchmark::State& state) {
    Form->Puzzle().ResetBoard();
    for (auto _ : state) {
        Form->DrawBoard();
    }
}
BENCHMARK(BM_DrawBoardUnchanged)->Unit(benchmark::kMicrosecond);

// Composing alone, without the window.
void BM_ComposeBoard(benchmark::State& state) {
    for (auto _ : state) {
        QImage picture = Form->ComposeBoard();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ComposeBoard)->Unit(benchmark::kMicrosecond);

// The composition as every draw made it before the atlas: the resource
// decoded, then the background and the blocks drawn with QPainter.
void BM_ComposeBoardDecodingEachTime(benchmark::State& state) {
    const quarrow::TPuzzleBoard& board = Form->Puzzle();
    for (auto _ : state) {
        const QImage back(quarrow::BitbackResource);
        QImage picture(quarrow::FormWidth, quarrow::FormHeight, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), back, quarrow::BackgroundSourceRect);
        for (int c = 0; c < quarrow::BoardColumns; ++c) {
            for (int r = 0; r < quarrow::BoardRows; ++r) {
                const std::int32_t n = board.Board[c][r];
                if (quarrow::IsBlockNumber(n)) {
                    painter.drawImage(QPoint(quarrow::CellSize * c + quarrow::BoardMargin,
                                             quarrow::CellSize * r + quarrow::BoardMargin),
                                      back, quarrow::BlockSourceRect(n));
                }
            }
        }
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ComposeBoardDecodingEachTime)->Unit(benchmark::kMicrosecond);

// The resource decode that every draw started with before the atlas.
void BM_DecodeBitback(benchmark::State& state) {
    for (auto _ : state) {
        QImage back(QStringLiteral(":/quarrow/BITBACK.bmp"));
        benchmark::DoNotOptimize(back.constBits());
    }
}
BENCHMARK(BM_DecodeBitback)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    quarrow::InitApplication(app);
    quarrow::TForm1 form;
    form.show();
    QApplication::processEvents();
    Form = &form;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
