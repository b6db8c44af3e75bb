// SPDX-License-Identifier: GPL-3.0-or-later
// Random events against the puzzle's rules, as the window turns them into
// calls: presses and releases anywhere (on the board, in the margins, outside
// the window, far off), with the left button and others, restarts, demo starts
// and demo steps. After every event the board must be consistent and differ
// from the one before by at most one block moved one cell (or be the start
// layout); every win message must come with the puzzle solved.
//
//   quarrow_board_soak [--events N] [--seed S]     (default: a million events)
//
// Presses, releases and the demo go through the rules' own event logic
// (`PressAt`, `ReleaseAt`, `StartDemo`), which the window's handlers call; the
// window soak drives those handlers with fewer events.
#include "board_invariant.h"
#include "puzzle_window.h"
#include "random_events.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

using namespace quarrow;
using namespace quarrow::proof;

namespace {

[[noreturn]] void Fail(long long event, const std::string& what, const std::string& history) {
    std::fprintf(stderr, "quarrow_board_soak: event %lld: %s\nlast events:%s\n", event,
                 what.c_str(), history.c_str());
    std::exit(1);
}

class TSoakView : public TBoardView {
public:
    void DrawBoard() override { ++Draws; }
    void ShowWinMessage() override {
        ++Wins;
        SolvedAtWin = SolvedAtWin && Of->IsSolved() && BoardFault(*Of).empty();
    }
    const TPuzzleBoard* Of = nullptr;
    long long Draws = 0;
    long long Wins = 0;
    bool SolvedAtWin = true;
};

class TSoakBoard : public TSoakView, public TPuzzleBoard {
public:
    TSoakBoard() : TPuzzleBoard(static_cast<TSoakView*>(this)) { Of = this; }
};

/// The board as one number per cell, to count the layouts seen.
std::string Key(const TPuzzleBoard& b) {
    std::string k;
    for (const auto& column : b.Board) {
        for (const std::int32_t v : column) {
            k += static_cast<char>(v == CellEmpty ? 'e' : v == CellCovered ? 'c' : '0' + v);
        }
    }
    return k;
}

} // namespace

int main(int argc, char** argv) {
    long long events = 1000000;
    std::uint32_t seed = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--events") == 0) {
            events = std::atoll(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        }
    }

    std::vector<std::string> script;
    {
        std::ifstream in(QUARROW_DEMO_SCRIPT);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) {
                script.push_back(line);
            }
        }
    }
    if (script.size() != 122) {
        std::fprintf(stderr, "quarrow_board_soak: demo script has %zu lines\n", script.size());
        return 1;
    }

    ResetModuleState();
    // On the heap, so that a step outside the object meets the sanitizer's red zone.
    auto board = std::make_unique<TSoakBoard>();
    TSoakBoard& b = *board;
    b.DemoScript = script;
    b.ResetBoard();

    std::mt19937 rng(seed);
    long long presses = 0, releases = 0, restarts = 0, demos = 0, demoSteps = 0, moves = 0;
    long long demoWins = 0;
    std::unordered_set<std::string> layouts;
    std::string history; // the last few events, for a failure report
    TAnchors anchors{};
    if (const std::string fault = BoardFault(b, &anchors); !fault.empty()) {
        Fail(0, "start layout: " + fault, history);
    }
    const auto start = std::chrono::steady_clock::now();

    const auto toButton = [](Qt::MouseButton button) {
        return button == Qt::LeftButton ? TButton::Left : TButton::Other;
    };
    const auto press = [&](Qt::MouseButton button, int x, int y) {
        ++presses;
        b.PressAt(toButton(button), PixelToCell(x), PixelToCell(y));
    };
    const auto release = [&](Qt::MouseButton button, int x, int y) {
        ++releases;
        const std::string beforeKey = Key(b);
        const bool demo = DemoMode;
        const int cursor = b.DemoCursor();
        const long long winsBefore = b.Wins;
        b.ReleaseAt(toButton(button), PixelToCell(x), PixelToCell(y));
        if (button != Qt::LeftButton) {
            return;
        }
        if (demo) {
            if (cursor >= 0 && cursor < static_cast<int>(script.size())) {
                ++demoSteps;
                const bool last = cursor == static_cast<int>(script.size()) - 1;
                demoWins += last && b.Wins > winsBefore ? 1 : 0;
            }
        } else {
            moves += Key(b) != beforeKey ? 1 : 0;
        }
    };

    for (long long e = 1; e <= events; ++e) {
        const std::uint32_t kind = rng() % 1000;
        std::string what;
        const long long winsBefore = b.Wins;
        if (kind < 3) { // menu: restart (menurestarClick)
            b.ResetBoard();
            ++restarts;
            what = "restart";
        } else if (kind < 7) { // menu: demo (menudemoClick)
            b.StartDemo();
            ++demos;
            what = "demo";
        } else if (kind < 400) {
            // An aimed click: press in a cell, release one cell over (which may
            // be off the board), as a player would.
            // Half of them at a cell beside an empty one, towards it.
            int x = 0, y = 0, rx = 0, ry = 0;
            if (rng() % 2 != 0 || !AimAtEmptyCell(b, rng, x, y, rx, ry)) {
                const int c = static_cast<int>(rng() % BoardColumns);
                const int r = static_cast<int>(rng() % BoardRows);
                x = BoardMargin + CellSize * c + static_cast<int>(rng() % CellSize);
                y = BoardMargin + CellSize * r + static_cast<int>(rng() % CellSize);
                static const int dx[] = {1, -1, 0, 0};
                static const int dy[] = {0, 0, 1, -1};
                const std::size_t d = rng() % 4;
                rx = x + CellSize * dx[d];
                ry = y + CellSize * dy[d];
            }
            press(Qt::LeftButton, x, y);
            release(Qt::LeftButton, rx, ry);
            what = "click " + std::to_string(x) + "," + std::to_string(y) + " to " +
                   std::to_string(rx) + "," + std::to_string(ry);
        } else {
            const bool isPress = kind < 700;
            const Qt::MouseButton button = RandomButton(rng);
            const int x = RandomPixel(rng, FormWidth, 1000000);
            const int y = RandomPixel(rng, FormHeight, 1000000);
            what = std::string(isPress ? "press " : "release ") +
                   (button == Qt::LeftButton ? "left" : "other") + " at " + std::to_string(x) +
                   "," + std::to_string(y);
            if (isPress) {
                press(button, x, y);
            } else {
                release(button, x, y);
            }
        }
        history += "\n  " + what;
        if (history.size() > 2000) {
            history.erase(0, history.find('\n', history.size() - 1000));
        }

        TAnchors now{};
        if (const std::string fault = BoardFault(b, &now); !fault.empty()) {
            Fail(e, fault, history);
        }
        if (const std::string fault = StepFault(anchors, now); !fault.empty()) {
            Fail(e, fault, history);
        }
        if (!b.SolvedAtWin) {
            Fail(e, "a win message without the puzzle solved", history);
        }
        if (b.Wins > winsBefore && (DemoMode || now != StartAnchors())) {
            Fail(e, "after a win the board is not back at the start", history);
        }
        anchors = now;
        if (layouts.size() < 5000000) {
            layouts.insert(Key(b));
        }
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("quarrow_board_soak: %lld events in %.1f s (%.0f events/s): %lld presses, %lld "
                "releases, %lld restarts, %lld demos started, %lld demo steps, %lld demo wins, "
                "%lld blocks moved by hand, %lld wins in all; %zu layouts seen; board consistent "
                "after every event\n",
                events, seconds, events / seconds, presses, releases, restarts, demos, demoSteps,
                demoWins, moves, b.Wins, layouts.size());
    if (demoWins == 0 || moves == 0) {
        std::fprintf(stderr, "quarrow_board_soak: too few events to finish a demo\n");
        return 1;
    }
    return 0;
}
