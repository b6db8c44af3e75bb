// SPDX-License-Identifier: GPL-3.0-or-later
// Level editor: opening a 2001-line map up to its first paint, and one
// repaint of the view while panning with all 2001 lines and tiles in view.
// Runs on Qt's offscreen platform; the paint goes into the window's real
// backing store.
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

/// 2001 lines with their tiles in 3100 x 1600 px (all in view at 25 % in a
/// 1100 x 760 window): rows of 32 px floors of the ground tiles, a wall
/// with a block every seventh line.
std::string WriteCrowdedMap(const QTemporaryDir& Dir) {
    const std::string path = Dir.filePath(QStringLiteral("crowded.map")).toStdString();
    std::vector<MapRecord> records;
    for (int32_t i = 0; i < CLines::LineCapacity; ++i) {
        const int32_t x = (i % 70) * 44;
        const int32_t y = 50 + (i / 70) * 52;
        records.push_back(i % 7 == 0 ? MapRecord{x + 32, y - 40, x + 32, y, x, y - 40, 17}
                                     : MapRecord{x, y, x + 32, y, x, y, i % 16});
    }
    const std::vector<std::uint8_t> bytes = EncodeMapRecords(records);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

constexpr double CenterX = 1556;
constexpr double CenterY = 820;

struct Rig {
    QTemporaryDir Dir;
    std::string Map = WriteCrowdedMap(Dir);
    editor::MainWindow Window;
    Rig() {
        Window.ShowMessage = [](const QString&, const QString& M) {
            std::fprintf(stderr, "%s\n", qPrintable(M));
        };
        Window.resize(1100, 760);
        Window.show();
        QApplication::processEvents();
    }
};

void BM_OpenToFirstPaint(benchmark::State& State) {
    Rig rig;
    for (auto _ : State) {
        if (!rig.Window.OpenFile(QString::fromStdString(rig.Map))) {
            State.SkipWithError("open failed");
            break;
        }
        rig.Window.View()->viewport()->repaint();
    }
    State.counters["lines"] = rig.Window.Document().Count();
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_RepaintWhilePanning(benchmark::State& State) {
    Rig rig;
    rig.Window.OpenFile(QString::fromStdString(rig.Map));
    editor::LevelView* view = rig.Window.View();
    view->SetZoom(0.25);
    view->CenterOn(CenterX, CenterY);
    QApplication::processEvents();
    // Every line and every tile must be in the picture, or this measures less.
    const QPointF topLeft = view->ToLevel(QPointF(0, 0));
    const QPointF bottomRight =
        view->ToLevel(QPointF(view->viewport()->width() - 4, view->viewport()->height()));
    for (const leveldoc::Record& r : rig.Window.Document().Records()) {
        if (std::min({r.X1, r.X2, r.TileX}) < topLeft.x() + 2 ||
            std::max({r.X1, r.X2, r.TileX + 32}) > bottomRight.x() - 2 ||
            std::min({r.Y1, r.Y2, r.TileY}) < topLeft.y() + 2 ||
            std::max({r.Y1, r.Y2, r.TileY + 64}) > bottomRight.y() - 2) {
            State.SkipWithError("not every line is in view");
            return;
        }
    }
    int step = 0;
    for (auto _ : State) {
        // A pixel of pan each way, so every paint draws a new position.
        view->CenterOn(CenterX + (step++ % 2) * 4, CenterY);
        view->viewport()->repaint();
    }
    State.counters["lines"] = rig.Window.Document().Count();
}
BENCHMARK(BM_RepaintWhilePanning)->Unit(benchmark::kMillisecond);

void SendMouse(QWidget* W, QEvent::Type Type, QPointF At, Qt::MouseButtons Buttons) {
    QMouseEvent e(Type, At, W->mapToGlobal(At),
                  Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, {});
    QApplication::sendEvent(W, &e);
}

// One pointer move of a ground drag across 2,000 px on the full level: the
// end point's snap search, the chain's preview with its tiles, the repaint.
void BM_GroundDragPointerMove(benchmark::State& State) {
    Rig rig;
    rig.Window.OpenFile(QString::fromStdString(rig.Map));
    editor::LevelView* view = rig.Window.View();
    view->SetZoom(0.25);
    view->CenterOn(CenterX, CenterY);
    view->SetTool(editor::LevelView::Tool::Ground);
    QApplication::processEvents();
    QWidget* vp = view->viewport();
    const QPointF from = view->ToScreen(500, 900);
    SendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    int step = 0;
    for (auto _ : State) {
        // Out and back along 2,000 px, 50 px a move.
        const int k = step++ % 80;
        const double dx = (k < 40 ? k : 80 - k) * 50.0;
        SendMouse(vp, QEvent::MouseMove, view->ToScreen(500 + dx, 900), Qt::LeftButton);
        vp->repaint();
    }
    SendMouse(vp, QEvent::MouseButtonRelease, from, Qt::NoButton);
    State.counters["lines"] = rig.Window.Document().Count();
}
BENCHMARK(BM_GroundDragPointerMove)->Unit(benchmark::kMillisecond);

// File > New (the level that plays) up to the first paint of it.
void BM_NewToFirstPaint(benchmark::State& State) {
    Rig rig;
    rig.Window.OpenFile(QString::fromStdString(rig.Map));
    QAction* fileNew = nullptr;
    for (QAction* a : rig.Window.findChildren<QAction*>()) {
        if (a->shortcut() == QKeySequence(QKeySequence::New)) {
            fileNew = a;
        }
    }
    if (!fileNew) {
        State.SkipWithError("no File > New");
        return;
    }
    for (auto _ : State) {
        fileNew->trigger();
        rig.Window.View()->viewport()->repaint();
    }
    State.counters["lines"] = rig.Window.Document().Count();
}
BENCHMARK(BM_NewToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
