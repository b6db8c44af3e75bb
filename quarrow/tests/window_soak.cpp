// SPDX-License-Identifier: GPL-3.0-or-later
// Random events through the real puzzle window under the offscreen platform:
// presses, releases, moves and double clicks with any button, on the board,
// in its margins, outside the window and far off; right clicks that open the
// context menu, whose entries are then clicked or the menu closed; restarts
// and demo starts also through the actions; the win message closed by a
// timer; the keys (undo, redo, hint, Tab walks, arrows, Esc, layouts, the key list). After every
// event the board must be consistent, differ from the one before by at most one block moved one
// cell (or be the start layout), and every win message must show a solved puzzle.
//
//   quarrow_window_soak [--events N] [--seed S]     (default: 20 000 events)
#include "board_invariant.h"
#include "puzzle_window.h"
#include "random_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using namespace quarrow;
using namespace quarrow::proof;

namespace {

long long outsideWarnings = 0;

// QTest warns about every event outside the window, which is half of them here.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QStringLiteral("Mouse event at"))) {
        ++outsideWarnings;
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::abort();
    }
}

[[noreturn]] void Fail(long long event, const std::string& what, const std::string& history) {
    std::fprintf(stderr, "quarrow_window_soak: event %lld: %s\nlast events:%s\n", event,
                 what.c_str(), history.c_str());
    std::exit(1);
}

/// Never 0 on both axes, where QTest would put the window's centre instead.
QPoint RandomPoint(std::mt19937& rng) {
    QPoint p(RandomPixel(rng, FormWidth, 100000), RandomPixel(rng, FormHeight, 100000));
    if (p.isNull()) {
        p.setY(1);
    }
    return p;
}

std::string PointText(QPoint p) {
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    long long events = 20000;
    std::uint32_t seed = 11;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--events") == 0) {
            events = std::atoll(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        }
    }
    qInstallMessageHandler(QuietHandler);
    // Records go to a folder of the run's own, never to the player's settings.
    const QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    InitApplication(app);
    app.setQuitOnLastWindowClosed(false);

    ResetModuleState();
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) {
        std::fprintf(stderr, "quarrow_window_soak: the window never showed\n");
        return 1;
    }
    QWindow* win = form->windowHandle();
    const QPoint home = form->pos();

    // Answers every win message with OK, noting whether the puzzle stood
    // solved while it was up.
    long long winBoxes = 0;
    long long unsolvedBoxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        ++winBoxes;
        if (!form->Puzzle().IsSolved() || !BoardFault(form->Puzzle()).empty()) {
            ++unsolvedBoxes;
        }
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(5);

    std::mt19937 rng(seed);
    long long presses = 0, releases = 0, moves = 0, doubleClicks = 0, menuClicks = 0,
              menuClosed = 0, triggers = 0, demoSteps = 0, keyPresses = 0;
    std::string history;
    TAnchors anchors{};
    if (const std::string fault = BoardFault(form->Puzzle(), &anchors); !fault.empty()) {
        Fail(0, "start layout: " + fault, history);
    }
    const auto start = std::chrono::steady_clock::now();

    for (long long e = 1; e <= events; ++e) {
        const std::uint32_t kind = rng() % 1000;
        std::string what;
        const int cursorBefore = form->ListBox1->currentRow();
        const bool demoBefore = DemoMode;
        int steps = 1; // releases in this event
        if (kind < 8) {
            // A menu entry: through the context menu opened by a right click,
            // or by triggering the action directly.
            QAction* action = rng() % 2 == 0 ? form->menurestar : form->menudemo;
            if (rng() % 5 == 0) {
                action = form->menuabout;
            }
            if (rng() % 2 == 0) {
                const QPoint at(BoardMargin + static_cast<int>(rng() % 200),
                                BoardMargin + static_cast<int>(rng() % 250));
                // The random presses below may leave buttons down with no
                // release; a real mouse releases them before this click.
                for (const Qt::MouseButton held :
                     {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                    if (QGuiApplication::mouseButtons().testFlag(held)) {
                        QTest::mouseRelease(win, held, {}, at);
                        if (QWidget* popup = QApplication::activePopupWidget()) {
                            popup->close();
                        }
                    }
                }
                QTest::mousePress(win, Qt::RightButton, {}, at);
                if (QApplication::activePopupWidget() != nullptr) {
                    Fail(e, "a right press opened the menu before its release", history);
                }
                QTest::mouseRelease(win, Qt::RightButton, {}, at);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr) {
                    Fail(e, "a right click opened no menu", history);
                }
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                ++menuClicks;
                what = "menu click " + action->text().toStdString();
            } else {
                action->trigger();
                ++triggers;
                what = "trigger " + action->text().toStdString();
            }
        } else if (kind < 400) {
            // An aimed click: press in a cell, release one cell over (which may
            // be off the board), as a player would.
            // Half of them at a cell beside an empty one, towards it.
            int x = 0, y = 0, rx = 0, ry = 0;
            if (rng() % 2 != 0 || !AimAtEmptyCell(form->Puzzle(), rng, x, y, rx, ry)) {
                const int c = static_cast<int>(rng() % BoardColumns);
                const int r = static_cast<int>(rng() % BoardRows);
                x = BoardMargin + CellSize * c + static_cast<int>(rng() % CellSize);
                y = BoardMargin + CellSize * r + static_cast<int>(rng() % CellSize);
                static const QPoint step[] = {
                    {CellSize, 0}, {-CellSize, 0}, {0, CellSize}, {0, -CellSize}};
                const QPoint over = QPoint(x, y) + step[rng() % 4];
                rx = over.x();
                ry = over.y();
            }
            const QPoint p(x, y);
            const QPoint to(rx, ry);
            QTest::mousePress(win, Qt::LeftButton, {}, p);
            QTest::mouseRelease(win, Qt::LeftButton, {}, to.isNull() ? QPoint(0, 1) : to);
            ++presses;
            ++releases;
            what = "click " + PointText(p) + " to " + PointText(to);
        } else if (kind < 440) {
            // A key: each moves at most one block one cell or sets out a
            // layout, and none moves a block while the demo runs.
            static const struct {
                Qt::Key Key;
                Qt::KeyboardModifiers Mods;
                const char* Name;
            } keys[] = {
                {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
                {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
                {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
                {Qt::Key_H, Qt::NoModifier, "H"},
                {Qt::Key_F1, Qt::NoModifier, "F1"},
                {Qt::Key_Tab, Qt::NoModifier, "Tab"},
                {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
                {Qt::Key_Left, Qt::NoModifier, "Left"},
                {Qt::Key_Right, Qt::NoModifier, "Right"},
                {Qt::Key_Up, Qt::NoModifier, "Up"},
                {Qt::Key_Down, Qt::NoModifier, "Down"},
                {Qt::Key_Escape, Qt::NoModifier, "Esc"},
                {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
                {Qt::Key_PageUp, Qt::NoModifier, "PageUp"},
                {Qt::Key_N, Qt::NoModifier, "N"},
                {Qt::Key_P, Qt::NoModifier, "P"},
                {Qt::Key_L, Qt::NoModifier, "L"},
                {Qt::Key_Question, Qt::ShiftModifier, "?"},
            };
            const auto& k = keys[rng() % std::size(keys)];
            TAnchors before{};
            BoardFault(form->Puzzle(), &before);
            QTest::keyClick(form.get(), k.Key, k.Mods);
            ++keyPresses;
            what = std::string("key ") + k.Name;
            TAnchors after{};
            BoardFault(form->Puzzle(), &after);
            if (demoBefore && DemoMode && after != before) {
                Fail(e, "a key moved a block during the demo", history + "\n  " + what);
            }
        } else {
            const QPoint p = RandomPoint(rng);
            const Qt::MouseButton button = RandomButton(rng);
            const std::uint32_t mouse = rng() % 100;
            if (mouse < 45) {
                QTest::mousePress(win, button, {}, p);
                ++presses;
                what = "press " + std::to_string(button) + " at " + PointText(p);
            } else if (mouse < 90) {
                QTest::mouseRelease(win, button, {}, p);
                ++releases;
                what = "release " + std::to_string(button) + " at " + PointText(p);
            } else if (mouse < 98) {
                QTest::mouseMove(win, p);
                ++moves;
                what = "move to " + PointText(p);
            } else {
                QTest::mouseDClick(win, button, {}, p);
                ++doubleClicks;
                steps = 2;
                what = "double click " + std::to_string(button) + " at " + PointText(p);
            }
            // A right release opens the menu; this time it is closed unused.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                ++menuClosed;
            }
        }
        if (demoBefore && form->ListBox1->currentRow() > cursorBefore) {
            demoSteps += form->ListBox1->currentRow() - cursorBefore;
        }
        history += "\n  " + what;
        if (history.size() > 2000) {
            history.erase(0, history.find('\n', history.size() - 1000));
        }

        TAnchors now{};
        if (const std::string fault = BoardFault(form->Puzzle(), &now); !fault.empty()) {
            Fail(e, fault, history);
        }
        if (const std::string fault = StepFault(anchors, now, steps); !fault.empty()) {
            Fail(e, fault, history);
        }
        if (unsolvedBoxes != 0) {
            Fail(e, "a win message without the puzzle solved", history);
        }
        if (QApplication::activePopupWidget() != nullptr || !form->isVisible()) {
            Fail(e, "a menu left open or the window closed", history);
        }
        anchors = now;
        // A corner drag moves the window with the pointer; bring it back now and then.
        if (e % 1000 == 0) {
            form->move(home);
        }
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "quarrow_window_soak: %lld events in %.1f s (%.0f events/s): %lld presses, %lld "
        "releases, %lld moves, %lld double clicks, %lld menu clicks, %lld action "
        "triggers, %lld menus closed unused, %lld keys, %lld demo steps, %lld win messages; %lld "
        "events outside the window; board consistent after every event\n",
        events, seconds, events / seconds, presses, releases, moves, doubleClicks, menuClicks,
        triggers, menuClosed, keyPresses, demoSteps, winBoxes, outsideWarnings);
    if (demoSteps == 0 || presses == 0) {
        std::fprintf(stderr, "quarrow_window_soak: too few events to reach the demo\n");
        return 1;
    }
    return 0;
}
