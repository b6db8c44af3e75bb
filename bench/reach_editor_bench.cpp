// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's Reach overlay on the shipped level: from an edit to the
// overlay up to date (wall time, the search runs on a worker), and the
// longest the window's event loop went without returning meanwhile (the
// edit itself included), as wall time and as the window thread's own
// processor time. Runs on Qt's offscreen platform.
#include "main_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Processor time of the calling thread, in milliseconds: what the window's
// thread spends itself, apart from the time the machine gives to others.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_OverlayUpToDateAfterEdit(benchmark::State& State) {
    editor::MainWindow window;
    window.ShowMessage = [](const QString&, const QString&) {};
    window.AskToSave = [](const QString&) { return QMessageBox::Discard; };
    window.resize(1100, 760);
    window.show();
    if (!window.OpenFile(QStringLiteral(PELLORY_LEVEL_MAP))) {
        State.SkipWithError("cannot open the level");
        return;
    }
    editor::ReachOverlay* reach = window.Reach();
    window.ReachAction()->trigger();
    while (reach->Current() == nullptr) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A floor of the meadow goes up out of reach and back, edit by edit.
    leveldoc::LevelDocument& doc = window.Document();
    const int32_t line = 40;
    const leveldoc::Record low = doc.Records()[line];
    leveldoc::Record high = low;
    high.Y1 = high.Y2 = high.TileY = low.Y1 - 280;
    bool up = false;
    // One edit and its search untimed: the first paints lay out text and
    // load what the later ones reuse.
    doc.SetRecord(line, high);
    doc.SetRecord(line, low);
    while (reach->Current() == nullptr) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double longest = 0;
    double editMs = 0;
    double longestCpu = 0;
    double unreached = 0;
    for (auto _ : State) {
        QElapsedTimer wall;
        wall.start();
        QElapsedTimer held;
        held.start();
        double cpu = ThreadMs();
        up = !up;
        doc.SetRecord(line, up ? high : low);
        editMs = std::max(editMs, held.nsecsElapsed() / 1e6);
        longest = std::max(longest, held.nsecsElapsed() / 1e6);
        longestCpu = std::max(longestCpu, ThreadMs() - cpu);
        while (reach->Current() == nullptr) {
            held.restart();
            cpu = ThreadMs();
            QApplication::processEvents();
            longest = std::max(longest, held.nsecsElapsed() / 1e6);
            longestCpu = std::max(longestCpu, ThreadMs() - cpu);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        State.SetIterationTime(wall.nsecsElapsed() / 1e9);
        unreached += static_cast<double>(reach->Unreached().size());
    }
    State.counters["longest_event_ms"] = longest;
    State.counters["edit_ms"] = editMs;
    State.counters["longest_event_cpu_ms"] = longestCpu;
    State.counters["unreached_avg"] = unreached / static_cast<double>(State.iterations());
}
BENCHMARK(BM_OverlayUpToDateAfterEdit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6)
    ->Repetitions(5);

} // namespace
