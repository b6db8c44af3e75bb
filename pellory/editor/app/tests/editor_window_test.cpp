// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's window under QtTest on the offscreen platform: picking as the
// engine picks, drawing and dragging with snapping, the property panel, the
// palette, the problems list, bad maps and unsaved changes.
#include "main_window.h"
#include "problems_panel.h"
#include "recovery.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fstream>

#include <sys/stat.h>
#include <tuple>

using editor::LevelView;
using editor::MainWindow;
using leveldoc::Record;

namespace {

// Drives a real MainWindow with synthetic mouse and key events and checks what reaches the
// document, the selection and the panels. Before each test init builds a fresh window, empties its
// level and replaces its message and question callbacks, so that these open no dialog that would
// block the run, and the messages shown collect in Messages. Mouse events for the view pass
// through Send straight to its viewport; Drag builds a gesture from them and Click is a drag of no
// length. Maps are written into Dir, which outlives the single tests, and main settles the
// platform and the settings folder before the application starts.
void Send(QWidget* W, QEvent::Type Type, QPointF At, Qt::MouseButton Button,
          Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods = {}) {
    QMouseEvent e(Type, At, W->mapToGlobal(At), Button, Buttons, Mods);
    QApplication::sendEvent(W, &e);
}

/// A left-button drag on the view in three moves, as a hand would.
void Drag(LevelView* View, QPointF From, QPointF To, Qt::KeyboardModifiers Mods = {}) {
    QWidget* vp = View->viewport();
    Send(vp, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton, Mods);
    for (int i = 1; i <= 3; ++i) {
        // In a move event no button changes, so it reports NoButton with the left one held; the
        // last step, i = 3, lands exactly on To.
        Send(vp, QEvent::MouseMove, From + (To - From) * i / 3.0, Qt::NoButton, Qt::LeftButton,
             Mods);
    }
    Send(vp, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton, Mods);
}

void Click(LevelView* View, QPointF At, Qt::KeyboardModifiers Mods = {}) {
    Drag(View, At, At, Mods);
}

// Writes raw records past LevelDocument, so a test can lay down a level the editor itself would
// complain about. The stream is a temporary, closed at the end of the statement, so the file is
// complete on return.
void WriteMap(const QString& Path, const std::vector<Record>& Records) {
    const std::vector<std::uint8_t> bytes = EncodeMapRecords(Records);
    std::ofstream(Path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// Lets the data table below hold a Record in a column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(leveldoc::Record)

class EditorWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> Window;
    QStringList Messages;
    // What Confirm answers. init does not reset it, so a test that depends on it has to set it
    // first.
    bool ConfirmAnswer = false;
    QTemporaryDir Dir;

    LevelView* View() { return Window->View(); }
    leveldoc::LevelDocument& Doc() { return Window->Document(); }
    // Calls without a Name share level.map, so a later one overwrites the file of an earlier one,
    // also across tests.
    QString Map(const std::vector<Record>& Records, const QString& Name = "level.map") {
        const QString path = Dir.filePath(Name);
        WriteMap(path, Records);
        return path;
    }

private Q_SLOTS:
    // Runs once, before the first window exists, because a window restores its layout and recent
    // files from these settings.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The window's layout and recent files go to a scratch folder.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("settings"));
    }

    void init() {
        Window = std::make_unique<MainWindow>();
        Window->ShowMessage = [this](const QString& T, const QString& M) {
            Messages << T + ": " + M;
        };
        Window->AskToSave = [](const QString&) { return QMessageBox::Discard; };
        Window->Confirm = [this](const QString&, const QString& M) {
            Messages << "asked: " + M;
            return ConfirmAnswer;
        };
        // The tests below start from an empty level; the new level a window
        // opens on is tested on its own.
        QVERIFY(Window->Document().Count() == pellory::GameMinimumLines);
        QVERIFY(Window->Document().Check().Problems.empty());
        Window->Document().NewEmpty();
        Window->resize(1000, 700);
        Window->show();
        // Waits until the window is laid out and shown, since the tests turn level points into
        // positions on the viewport.
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Messages.clear();
    }

    // Destroys the window without close(), so edits a test leaves behind raise no question.
    void cleanup() { Window.reset(); }

    // The engine's own hit test on the same file is the yardstick: each click must select the very
    // line that CLines reports for the same rectangle.
    void pickingMatchesTheEnginesFindLineAt() {
        QVERIFY(Window->OpenFile(PELLORY_LEVEL_MAP));
        CLines engine;
        engine.LoadFromFile(PELLORY_LEVEL_MAP);
        View()->SetZoom(1.0);
        int checked = 0;
        // Every 23rd line is a sample of the level; with two ends each, the count checked below
        // needs at least 11 lines to pass 20.
        for (int32_t i = 0; i < engine.LineCount; i += 23) {
            const CLine& L = *engine.GetLine(i);
            for (const QPointF end : {QPointF(L.X1, L.Y1), QPointF(L.X2, L.Y2)}) {
                View()->CenterOn(end.x(), end.y());
                // Nothing selected: a selected line's ends are handles to drag.
                View()->SetSelection({});
                // The pointer a little off the end point, still within reach.
                const QPointF at = View()->ToScreen(end.x(), end.y()) + QPointF(2, -3);
                Click(View(), at);
                const QPointF level = View()->ToLevel(at);
                const int r = LevelView::PickRadius;
                // Rounded outward to whole numbers: the left and top edges go down, the right and
                // bottom ones to the next number, so 106.4 and 106 both become 107.
                engine.SetHitRect({int32_t(std::floor(level.x() - r)),
                                   int32_t(std::floor(level.y() - r)),
                                   int32_t(std::floor(level.x() + r) + 1),
                                   int32_t(std::floor(level.y() + r) + 1)});
                QCOMPARE(View()->Selection(), std::set<int32_t>{engine.HitIndex});
                ++checked;
            }
        }
        QVERIFY(checked > 20);
        // Far from every end point: nothing is picked, the selection clears.
        View()->CenterOn(-5000, -5000);
        Click(View(), QPointF(100, 100));
        QVERIFY(View()->Selection().empty());
    }

    void drawingSnapsToTheGridAndGivesAFloorItsTile_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<Record>("expected");
        // Both ends go to the nearest grid point: 101 / 16 = 6.3 gives 96, 203 / 16 = 12.7 gives
        // 208. The flat line gets tile 0, anchored at its left end.
        QTest::newRow("16 px, flat") << 16 << QPointF(101, 203) << QPointF(150, 205)
                                     << Record{96, 208, 144, 208, 96, 208, 0};
        // 240 / 32 = 7.5 is rounded up to 256. The rising line gets tile 4, anchored at the left
        // end's x and the smaller y of the two ends, 192.
        QTest::newRow("32 px, rising") << 32 << QPointF(100, 240) << QPointF(130, 200)
                                       << Record{96, 256, 128, 192, 96, 192, 4};
        // Equal x values make a wall: tile 17, anchored 32 to the left of it, 77 - 32 = 45.
        QTest::newRow("1 px, wall")
            << 1 << QPointF(77, 10) << QPointF(77, 90) << Record{77, 10, 77, 90, 45, 10, 17};
    }

    void drawingSnapsToTheGridAndGivesAFloorItsTile() {
        QFETCH(int, grid);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(Record, expected);
        View()->SetGrid(grid);
        // Drawn at zoom 2, so that a mix-up of screen and level units would give wrong
        // coordinates.
        View()->SetZoom(2.0);
        View()->CenterOn(100, 100);
        View()->SetTool(LevelView::Tool::Draw);
        Drag(View(), View()->ToScreen(from.x(), from.y()), View()->ToScreen(to.x(), to.y()));
        QCOMPARE(Doc().Count(), 1);
        QCOMPARE(Doc().Records()[0], expected);
        QCOMPARE(View()->Selection(), std::set<int32_t>{0});
        QCOMPARE(Window->UndoAction()->text(), QStringLiteral("&Undo Add line 0"));
        Window->UndoAction()->trigger();
        QCOMPARE(Doc().Count(), 0);
        // A click without a drag draws nothing.
        Click(View(), View()->ToScreen(from.x(), from.y()));
        QCOMPARE(Doc().Count(), 0);
    }

    void draggingAnEndPointOrTheTileAnchorSnapsAndUndoes() {
        QVERIFY(Window->OpenFile(Map({{100, 200, 164, 200, 100, 200, 0}})));
        View()->SetGrid(16);
        View()->SetZoom(1.0);
        View()->CenterOn(130, 200);
        // Only a selected line has handles, so it is picked first; the drag then takes its right
        // end from (164, 200) to (203, 185), which snaps to (208, 192).
        Click(View(), View()->ToScreen(164, 200));
        QCOMPARE(View()->Current(), 0);
        Drag(View(), View()->ToScreen(164, 200), View()->ToScreen(203, 185));
        QCOMPARE(Doc().Records()[0], (Record{100, 200, 208, 192, 100, 200, 0}));
        // The anchor moves by the pointer's travel, then snaps.
        Drag(View(), View()->ToScreen(100, 200), View()->ToScreen(100, 200) + QPointF(20, 35));
        // The first end point lies on the anchor and is dragged before it.
        QCOMPARE(Doc().Records()[0], (Record{128, 240, 208, 192, 100, 200, 0}));
        // The start at (100, 200) plus (20, 35) is (120, 235): 7.5 and 14.7 grid steps, snapped to
        // 8 and 15, hence (128, 240).
        QCOMPARE(Doc().HistoryTexts().back(), std::string("Move end of line 0"));
        Window->UndoAction()->trigger();
        Window->UndoAction()->trigger();
        QCOMPARE(Doc().Records()[0], (Record{100, 200, 164, 200, 100, 200, 0}));
        // With the anchor apart from the ends, dragging it moves the tile.
        Record r = Doc().Records()[0];
        // Moves the anchor 40 below the end point, so the next drag cannot catch the end. (100,
        // 240) plus (37, 9) is (137, 249), which snaps to (144, 256).
        r.TileY = 240;
        QVERIFY(Doc().SetRecord(0, r));
        Drag(View(), View()->ToScreen(100, 240), View()->ToScreen(100, 240) + QPointF(37, 9));
        QCOMPARE(Doc().Records()[0].TileX, 144);
        QCOMPARE(Doc().Records()[0].TileY, 256);
        QCOMPARE(Doc().Records()[0].X1, 100);
    }

    void thePropertyPanelShowsAndEditsTheSevenFields() {
        QVERIFY(Window->OpenFile(Map({{1, 2, 3, 4, 5, 6, 7}, {10, 20, 10, 60, 0, 0, 17}})));
        View()->SetSelection({1});
        const int expected[7] = {10, 20, 10, 60, 0, 0, 17};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(Window->Field(i)->value(), expected[i]);
            QVERIFY(Window->Field(i)->isEnabled());
        }
        Window->Field(2)->setValue(-40); // X2: the wall becomes a floor
        QCOMPARE(Doc().Records()[1].X2, -40);
        QVERIFY(!Doc().Line(1).IsWall);
        QCOMPARE(Doc().UndoText(), std::string("Set X2 of line 1"));
        QVERIFY(Window->isWindowModified());
        Window->UndoAction()->trigger();
        QCOMPARE(Window->Field(2)->value(), 10); // the panel follows the undo
        QVERIFY(!Window->isWindowModified());
        View()->SetSelection({});
        QVERIFY(!Window->Field(0)->isEnabled());
    }

    void thePaletteSetsTheTileOfTheSelectedLines() {
        QVERIFY(Window->OpenFile(
            Map({{0, 0, 32, 0, 0, 0, 0}, {32, 0, 64, 0, 32, 0, 0}, {64, 0, 96, 0, 64, 0, 0}})));
        // One entry for each tile index from 0 to 25, so an item's row is its tile index.
        QCOMPARE(Window->Palette()->count(), 26);
        View()->SetSelection({0, 2});
        QListWidget* palette = Window->Palette();
        QListWidgetItem* item = palette->item(21);
        QTest::mouseClick(palette->viewport(), Qt::LeftButton, {},
                          palette->visualItemRect(item).center());
        QCOMPARE(Doc().Records()[0].TileIndex, 21);
        QCOMPARE(Doc().Records()[1].TileIndex, 0);
        QCOMPARE(Doc().Records()[2].TileIndex, 21);
        QCOMPARE(Doc().UndoText(), std::string("Tile 21 on 2 lines"));
    }

    void theProblemsListIsLiveAndLeadsToItsLine() {
        QVERIFY(Window->OpenFile(Map({{0, 0, 32, 0, 0, 0, 0}, {40, 0, 72, 0, 0, 0, 0}})));
        QCOMPARE(Window->Problems()->Count(), 1); // too few lines for the game
        View()->SetSelection({1});
        Window->Field(6)->setValue(30);
        QCOMPARE(Window->Problems()->Count(), 2);
        QVERIFY(Window->Problems()->Text(0).contains("tile index 30"));
        View()->SetSelection({});
        QTest::mouseClick(Window->Problems()->viewport(), Qt::LeftButton, {},
                          Window->Problems()->RowRect(0).center());
        QCOMPARE(View()->Selection(), std::set<int32_t>{1});
        Window->UndoAction()->trigger();
        QCOMPARE(Window->Problems()->Count(), 1);
    }

    void boxSelectAndDeleteKeepThePlatforms() {
        // Line i runs from 40i to 40i + 32 and carries its own number in TileX, which shows later
        // which line ended up where.
        std::vector<Record> records;
        for (int i = 0; i < 183; ++i) {
            records.push_back({i * 40, 500, i * 40 + 32, 500, i, 500, 0});
        }
        QVERIFY(Window->OpenFile(Map(records)));
        View()->SetZoom(1.0);
        View()->CenterOn(100, 500);
        // Lines 1 and 2 have an end point in the box, line 0 its right end.
        Drag(View(), View()->ToScreen(20, 480), View()->ToScreen(110, 520));
        QCOMPARE(View()->Selection(), (std::set<int32_t>{0, 1, 2}));
        // Three lines before the platforms, two after them: both move in
        // front of them and a filler line takes the third place, said in
        // the status bar.
        QTest::keyClick(View(), Qt::Key_Delete);
        QCOMPARE(Doc().Count(), 181);
        QCOMPARE(Doc().Records()[178], pmap::Filler());
        QCOMPARE(Doc().Records()[180].TileX, 180);
        QVERIFY(Messages.isEmpty());
        QVERIFY2(Window->statusBar()->currentMessage().contains("1 filler line"),
                 qPrintable(Window->statusBar()->currentMessage()));
        Window->UndoAction()->trigger();
        QCOMPARE(Doc().Count(), 183);
        // Ctrl+click takes line 0 out of the selection; two can go.
        View()->SetSelection({0, 1, 2});
        Click(View(), View()->ToScreen(0, 500), Qt::ControlModifier);
        QCOMPARE(View()->Selection(), (std::set<int32_t>{1, 2}));
        QTest::keyClick(View(), Qt::Key_Delete);
        // One more line stays now: 177 and 2 fill places 0 to 178 exactly, and no filler is
        // needed.
        QCOMPARE(Doc().Count(), 181);
        QCOMPARE(Doc().Records()[179].TileX, 179);
        QCOMPARE(Doc().Records()[180].TileX, 180);
        QVERIFY(View()->Selection().empty());
    }

    void badMapsShowTheGamesErrorAndKeepTheLevel() {
        QVERIFY(Window->OpenFile(Map({{0, 0, 32, 0, 0, 0, 0}})));
        const QString huge = Dir.filePath("huge.map");
        WriteMap(huge, std::vector<Record>(2002));
        struct {
            QString Path;
            const char* Error;
        } cases[] = {{Dir.filePath("missing.map"), "File not found"},
                     {huge, "Range check error"},
                     {Dir.path(), "is a folder, not a map file"}};
        for (const auto& c : cases) {
            Messages.clear();
            QVERIFY(!Window->OpenFile(c.Path));
            QCOMPARE(Messages.size(), 1);
            QVERIFY2(Messages[0].contains(c.Error), qPrintable(Messages[0]));
            QCOMPARE(Doc().Count(), 1);
        }
        // A cut record is not a level; asked, it opens read-only as the game
        // reads it.
        const QString cut = Dir.filePath("cut.map");
        WriteMap(cut, {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}});
        QFile::resize(cut, 28 + 10);
        Messages.clear();
        ConfirmAnswer = true;
        QVERIFY(Window->OpenFile(cut));
        QCOMPARE(Doc().Count(), 2);
        QCOMPARE(Doc().Records()[1], (Record{8, 9, 10, 0, 0, 0, 0}));
        QCOMPARE(Messages.size(), 1);
        QVERIFY2(Messages[0].contains("38 bytes"), qPrintable(Messages[0]));

        // Coordinates at the ends of the plane open and paint at any zoom.
        QVERIFY(Window->OpenFile(
            Map({{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, -1},
                 {INT32_MAX, 0, INT32_MAX, INT32_MIN, INT32_MIN, 0, 26}})));
        for (const double zoom : {0.25, 1.0, 8.0}) {
            View()->SetZoom(zoom);
            for (const QPointF at :
                 {QPointF(0, 0), QPointF(INT32_MAX, INT32_MAX), QPointF(INT32_MIN, INT32_MIN)}) {
                View()->CenterOn(at.x(), at.y());
                QVERIFY(!View()->viewport()->grab().isNull());
            }
        }
        View()->SetSelection({0, 1});
        QVERIFY(!Window->Problems()->Texts().filter("outside 0..25").isEmpty());
    }

    void groundWallsAndPickingAsInADrawingProgram() {
        View()->SetZoom(0.25);
        View()->CenterOn(1000, 1000);
        // One ground drag of 2000 px: a chain of 63 tile-wide floors with
        // their tiles and a layer of earth, one undo step.
        Window->EarthDepthBox()->setValue(56);
        Window->GroundTool()->trigger();
        Drag(View(), View()->ToScreen(0, 1000), View()->ToScreen(2000, 1000));
        // 2000 / 32 = 62.5, so 63 floors are needed and the last ends at 63 * 32 = 2016. As many
        // earth lines come before them, which puts the first floor at index 63.
        QCOMPARE(Doc().Count(), 126);
        QCOMPARE(Doc().HistoryTexts().size(), std::size_t{1});
        QCOMPARE(Doc().Records()[63], (Record{0, 1000, 32, 1000, 0, 1000, 0}));
        QCOMPARE(Doc().Records()[125].X2, 2016);
        // A wall drawn at its left end goes before it, so the game links them.
        Window->WallTool()->trigger();
        Drag(View(), View()->ToScreen(0, 800), View()->ToScreen(0, 1000));
        QVERIFY(Doc().Line(63).IsWall);
        QCOMPARE(Doc().Line(Doc().Count() - 7).LeftJoinWall, 63);
        QCOMPARE(Doc().Check().Problems.size(), std::size_t{1}); // only the level's size

        // Picking anywhere along a line; again at the same place, the next.
        Doc().NewEmpty();
        View()->SetZoom(1.0);
        View()->CenterOn(50, 50);
        // Two diagonals crossing at (50, 50), so a click there touches both and the later one is
        // taken first.
        QVERIFY(Doc().AddLine({0, 0, 100, 100, 0, 0, 0}));
        QVERIFY(Doc().AddLine({0, 100, 100, 0, 0, 0, 0}));
        View()->SetTool(LevelView::Tool::Select);
        Click(View(), View()->ToScreen(50, 50));
        QCOMPARE(View()->Selection(), std::set<int32_t>{1});
        Click(View(), View()->ToScreen(50, 50));
        QCOMPARE(View()->Selection(), std::set<int32_t>{0});
        // Dragging the selection moves it, snapped, in one step.
        Drag(View(), View()->ToScreen(25, 25), View()->ToScreen(57, 41));
        // The pointer travelled by (32, 16), which is added to both ends and to the tile's anchor
        // alike.
        QCOMPARE(Doc().Records()[0], (Record{32, 16, 132, 116, 32, 16, 0}));
        QCOMPARE(Doc().UndoText(), std::string("Move line 0"));
        // Duplicate, copy and paste, cut.
        QTest::keySequence(Window.get(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QCOMPARE(Doc().Count(), 3);
        QCOMPARE(View()->Selection(), std::set<int32_t>{2});
        QTest::keySequence(Window.get(), QKeySequence::Cut);
        QCOMPARE(Doc().Count(), 2);
        QTest::keySequence(Window.get(), QKeySequence::Paste);
        QCOMPARE(Doc().Count(), 3);
        // Zoom to fit: every end point in view.
        QVERIFY(Doc().AddLine({-3000, 4000, -2900, 4000, -3000, 4000, 0}));
        View()->ZoomToFit(false);
        for (const Record& r : Doc().Records()) {
            const QPointF a = View()->ToScreen(r.X1, r.Y1);
            QVERIFY(View()->viewport()->rect().contains(a.toPoint()));
        }
    }

    // A wall pasted onto a floor's end goes before that floor: Delete then
    // removes the pasted wall, not the floor that moved to make room, and so
    // does Delete after the paste was dragged.
    void deleteAfterPasteRemovesExactlyThePaste_data() {
        QTest::addColumn<bool>("moveFirst");
        QTest::newRow("paste, delete") << false;
        QTest::newRow("paste, move, delete") << true;
    }

    void deleteAfterPasteRemovesExactlyThePaste() {
        QFETCH(bool, moveFirst);
        const auto sorted = [](std::vector<Record> R) {
            std::sort(R.begin(), R.end(), [](const Record& A, const Record& B) {
                return std::tie(A.X1, A.Y1, A.X2, A.Y2, A.TileX, A.TileY, A.TileIndex) <
                       std::tie(B.X1, B.Y1, B.X2, B.Y2, B.TileX, B.TileY, B.TileIndex);
            });
            return R;
        };
        const auto selected = [this, &sorted] {
            std::vector<Record> out;
            for (const int32_t p : Doc().Selection()) {
                out.push_back(Doc().Records()[static_cast<std::size_t>(p)]);
            }
            return sorted(out);
        };
        Doc().New();
        View()->SetGrid(32);
        View()->SetZoom(1.0);
        View()->CenterOn(448, 1248);
        Window->WallTool()->trigger();
        Drag(View(), View()->ToScreen(448, 1216), View()->ToScreen(448, 1280));
        // Both faces of the blocks stop the walker: the W tool lays a wall
        // line on each.
        const std::vector<Record> wall = pmap::FreeStandingWall({448, 1216}, {448, 1280});
        QCOMPARE(selected(), sorted(wall));
        const std::vector<Record> drawn = Doc().Records();
        // S, a box around the wall's top, from face to face (its blocks'
        // points are there too).
        QTest::keyClick(Window.get(), Qt::Key_S);
        QCOMPARE(View()->CurrentTool(), LevelView::Tool::Select);
        View()->SetSelection({});
        Drag(View(), View()->ToScreen(404, 1204), View()->ToScreen(460, 1228));
        QCOMPARE(selected(), sorted(wall));
        QTest::keySequence(Window.get(), QKeySequence::Copy);
        QTest::keySequence(Window.get(), QKeySequence::Paste);
        QVERIFY2(Window->statusBar()->currentMessage().contains("before the floor"),
                 qPrintable(Window->statusBar()->currentMessage()));
        std::vector<Record> pasted;
        for (const Record& r : wall) {
            pasted.push_back(leveldoc::Shifted(r, 32, 32));
        }
        QCOMPARE(selected(), sorted(pasted));
        if (moveFirst) {
            // Dragged by its foot, a grid step right.
            Drag(View(), View()->ToScreen(480, 1300), View()->ToScreen(512, 1300));
            for (Record& r : pasted) {
                r = leveldoc::Shifted(r, 32, 0);
            }
            QCOMPARE(selected(), sorted(pasted));
        }
        QTest::keySequence(Window.get(), QKeySequence::Delete);
        QVERIFY(Doc().Selection().empty());
        QCOMPARE(sorted(Doc().Records()), sorted(drawn));
        QVERIFY(Doc().Check().Problems.empty());
    }

    // Shift+F5 with the pointer snapped onto a floor: the game gets a start
    // the walker stands on, not the floor's own line, which it falls through.
    void playFromHereStandsOnTheFloorUnderThePointer() {
        QTemporaryDir bin;
        const QString game = bin.filePath("pellory");
        {
            QFile script(game);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n");
        }
        QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        Doc().New();
        QCOMPARE(Window->PlayStartFor({600, 1280}), QPoint(600, 1279));
        QCOMPARE(Window->PlayStartFor({600, 1100}), QPoint(600, 1279)); // above it
        QCOMPARE(Window->PlayStartFor({-900, 300}), QPoint(-900, 300)); // no floor: falls
        QSignalSpy ended(Window->Game(), &QProcess::finished);
        QVERIFY(Window->PlayFromHere({600, 1280}));
        QVERIFY(ended.wait(20000));
        QFile args(bin.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readLine().trimmed(), QByteArray("--journey-level"));
        // A journey level: its copy's description starts there instead.
        const QString map = QString::fromUtf8(args.readLine().trimmed());
        QCOMPARE(journey::ReadDescriptionFile(journey::DescriptionPathFor(map.toStdString())).Start,
                 (journey::Spot{600, 1279}));
        args.close();

        // A plain map: the game's own start option.
        QVERIFY(Doc().DeleteSpot({leveldoc::SpotKind::Exit, 0}));
        QVERIFY(Doc().DeleteSpot({leveldoc::SpotKind::Start, 0}));
        QVERIFY(Window->PlayFromHere({600, 1280}));
        QVERIFY(ended.wait(20000));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readLine().trimmed(), QByteArray("--start"));
        QCOMPARE(args.readLine().trimmed(), QByteArray("600,1279"));
    }

    // What the settings hold is read, not trusted: a window geometry that is
    // garbage or off every screen gives the default window, and a flood of
    // recent files gives the few the menu shows.
    void settingsAreReadWithinBounds() {
        Window.reset();
        QByteArray offScreen;
        {
            MainWindow w;
            w.move(-40000, -40000);
            w.resize(120, 90);
            offScreen = w.saveGeometry();
        }
        QStringList flood;
        for (int i = 0; i < 5000; ++i) {
            flood << QStringLiteral("/nowhere/level-%1.map").arg(i);
        }
        for (const QByteArray& geometry :
             {QByteArray("garbage, not a geometry"), QByteArray(64, '\x01'), offScreen}) {
            {
                QSettings settings;
                settings.setValue("window/geometry", geometry);
                settings.setValue("window/state", QByteArray("garbage"));
                settings.setValue("recentFiles", flood);
            }
            Window = std::make_unique<MainWindow>();
            Window->show();
            QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
            QCOMPARE(Window->size(), QSize(1100, 760));
            const QRect screen = Window->screen()->availableGeometry();
            QVERIFY2(screen.intersects(Window->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2").arg(Window->x()).arg(Window->y())));
            QCOMPARE(Window->RecentMenu()->actions().size(), 8);
            // The flood is cut on reading.
            QCOMPARE(QSettings().value("recentFiles").toStringList().size(), 8);
        }
    }

    // Typing the earth depth, then G: the tool changes, it is no text for the
    // field; Enter gives the keys back to the view.
    void toolKeysWorkWhereverTheFocusIs() {
        QSpinBox* earth = Window->EarthDepthBox();
        earth->setFocus();
        QTRY_VERIFY(earth->hasFocus());
        earth->selectAll();
        QTest::keyClicks(earth, "64");
        QTest::keyClick(earth, Qt::Key_G);
        QCOMPARE(View()->CurrentTool(), LevelView::Tool::Ground);
        QTest::keyClick(earth, Qt::Key_Return);
        QCOMPARE(View()->EarthDepth(), 64);
        QTRY_VERIFY(View()->hasFocus());
        QTest::keyClick(View(), Qt::Key_W);
        QCOMPARE(View()->CurrentTool(), LevelView::Tool::Wall);
        QVERIFY(Doc().AddLine({0, 0, 32, 0, 0, 0, 0})); // selected: its fields take the focus
        Window->Field(0)->setFocus();
        QTRY_VERIFY(Window->Field(0)->hasFocus());
        QTest::keyClick(Window->Field(0), Qt::Key_S);
        QCOMPARE(View()->CurrentTool(), LevelView::Tool::Select);
    }

    // Ctrl+0 and Ctrl++ keep the level point under the pointer in place.
    void keyboardZoomIsAroundThePointerOverTheView() {
        View()->SetZoom(0.5);
        View()->CenterOn(1000, 1000);
        const QPoint at(60, 50);
        QCursor::setPos(View()->viewport()->mapToGlobal(at));
        QTRY_COMPARE(View()->viewport()->mapFromGlobal(QCursor::pos()), at);
        const QPointF under = View()->ToLevel(at);
        QTest::keySequence(Window.get(), QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(View()->Zoom(), 1.0);
        QCOMPARE(View()->ToLevel(at), under);
        QTest::keySequence(Window.get(), QKeySequence::ZoomIn);
        QCOMPARE(View()->Zoom(), 2.0);
        QCOMPARE(View()->ToLevel(at), under);
        // Off the view: around its middle.
        QCursor::setPos(Window->mapToGlobal(QPoint(-50, -50)));
        const QPointF middle(View()->viewport()->width() / 2.0, View()->viewport()->height() / 2.0);
        const QPointF centre = View()->ToLevel(middle);
        QTest::keySequence(Window.get(), QKeySequence::ZoomOut);
        QCOMPARE(View()->ToLevel(middle), centre);
    }

    // Filler kept for the platforms is not fitted, picked or counted, and the
    // Properties panel says what it is.
    void fillerStaysOutOfTheWay() {
        Doc().New();
        std::set<int32_t> ground;
        for (int32_t i = 1; i < 20; ++i) {
            ground.insert(i);
        }
        QVERIFY(Doc().DeleteLines(ground));
        QVERIFY(Doc().FillerCount() > 0);
        View()->ZoomToFit(false);
        const QPointF filler = View()->ToScreen(-1024, -1024);
        QVERIFY2(!View()->viewport()->rect().contains(filler.toPoint()),
                 "the fit leaves the filler out");
        QVERIFY(View()->ToLevel(QPointF(0, 0)).x() > -600);
        QTest::keySequence(Window.get(), QKeySequence::SelectAll);
        for (const int32_t p : Doc().Selection()) {
            QVERIFY(!leveldoc::IsFiller(Doc().Records()[static_cast<std::size_t>(p)]));
        }
        int32_t first = -1;
        for (int32_t i = 0; i < Doc().Count() && first < 0; ++i) {
            first = leveldoc::IsFiller(Doc().Records()[static_cast<std::size_t>(i)]) ? i : -1;
        }
        View()->SetSelection({first});
        bool said = false;
        for (const QLabel* l : Window->findChildren<QLabel*>()) {
            said = said || l->text().contains(QStringLiteral("Line %1: filler").arg(first));
        }
        QVERIFY(said);
        bool counted = false;
        for (const QLabel* l : Window->statusBar()->findChildren<QLabel*>()) {
            counted = counted ||
                      l->text().contains(QStringLiteral("(%1 filler)").arg(Doc().FillerCount()));
        }
        QVERIFY(counted);
    }

    // SIGTERM with unsaved changes keeps them; the next start offers them
    // back as unsaved changes to the same file, once.
    void aSignalKeepsUnsavedChangesForTheNextStart() {
        // The user's data folder, here a scratch one.
        QStandardPaths::setTestModeEnabled(false);
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", Dir.filePath("data").toLocal8Bit());
        auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", data);
            QStandardPaths::setTestModeEnabled(true);
        });
        QVERIFY(editor::KeptLevels().empty());
        const QString map = Map(pmap::StarterLevel(), "kept.map");
        QVERIFY(Window->OpenFile(map));
        QVERIFY(Doc().AddLines(pmap::GroundChain({2000, 1280}, {2320, 1280}), "Draw ground"));
        const std::vector<Record> edited = Doc().Records();
        int ended = -1;
        Window->Quit = [&ended](int Code) { ended = Code; };
        ::raise(SIGTERM);
        QTRY_COMPARE(ended, 128 + SIGTERM);
        QVERIFY(!Window->isVisible());
        QCOMPARE(editor::KeptLevels().size(), std::size_t{1});

        init();
        ConfirmAnswer = true;
        QVERIFY(Window->OfferKeptLevels());
        QCOMPARE(Messages.size(), 1);
        QVERIFY2(Messages[0].contains("kept.map had unsaved changes"), qPrintable(Messages[0]));
        QCOMPARE(Doc().Records(), edited);
        QVERIFY(Doc().Modified());
        QCOMPARE(QString::fromStdString(Doc().FilePath()), map);
        QVERIFY(editor::KeptLevels().empty());
        QVERIFY(!Window->OfferKeptLevels()); // offered once

        // Nothing unsaved: nothing kept.
        QVERIFY(Window->Save());
        ended = -1;
        Window->Quit = [&ended](int Code) { ended = Code; };
        ::raise(SIGHUP);
        QTRY_COMPARE(ended, 128 + SIGHUP);
        QVERIFY(editor::KeptLevels().empty());
    }

    // A 64 px wall drawn with D carries one block at its top: the note says
    // so and names the Wall tool.
    void theLineToolSaysWhatALineCarries() {
        View()->SetGrid(32);
        View()->SetZoom(1.0);
        View()->CenterOn(200, 300);
        QTest::keyClick(Window.get(), Qt::Key_D);
        QCOMPARE(View()->CurrentTool(), LevelView::Tool::Draw);
        QSignalSpy note(View(), &LevelView::EditNote);
        Drag(View(), View()->ToScreen(192, 256), View()->ToScreen(192, 320));
        QCOMPARE(Doc().Count(), 1);
        QCOMPARE(note.count(), 1);
        const QString said = note.at(0).at(0).toString();
        QVERIFY2(said.contains("A wall 64 px high") && said.contains("Wall tool (W)"),
                 qPrintable(said));
        QCOMPARE(Window->statusBar()->currentMessage(), said);
    }

    void aSharedEndPointMovesTheWholeChain() {
        QVERIFY(Doc().AddLines(pmap::GroundChain({0, 200}, {96, 200}), "Draw ground"));
        View()->SetZoom(1.0);
        View()->CenterOn(50, 200);
        View()->SetGrid(8);
        View()->SetSelection({0});
        Drag(View(), View()->ToScreen(32, 200), View()->ToScreen(32, 184));
        QCOMPARE(Doc().Records()[0].Y2, 184);
        QCOMPARE(Doc().Records()[1].Y1, 184);
        QCOMPARE(Doc().HistoryTexts().size(), std::size_t{2});
    }

    void mendsFoundWhenTried() {
        // The new level a window opens on says it has no problems.
        Doc().New();
        QCOMPARE(Window->Problems()->Count(), 1);
        QVERIFY(Window->Problems()->Text(0).contains("No problems"));

        // Open with unsaved changes asks once.
        QVERIFY(Doc().AddLine({0, 0, 32, 0, 0, 0, 0}));
        const QString other = Map({{0, 0, 32, 0, 0, 0, 0}}, "other.map");
        int asked = 0;
        Window->AskToSave = [&asked](const QString&) {
            ++asked;
            return QMessageBox::Discard;
        };
        Window->ChooseFile = [&other](bool, const QString&) { return other; };
        QTest::keySequence(Window.get(), QKeySequence::Open);
        QCOMPARE(asked, 1);
        QCOMPARE(Doc().Count(), 1);

        // Ctrl+Shift+S saves as, and a name without an ending gets ".map".
        Window->ChooseFile = [this](bool Save, const QString&) {
            return Save ? Dir.filePath("named") : QString();
        };
        QTest::keySequence(Window.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QVERIFY(QFile::exists(Dir.filePath("named.map")));

        // A file that is not a level says so, and why, before it opens; it
        // opens read-only when asked, and is not overwritten without asking.
        const QString cut = Dir.filePath("notes.map");
        {
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("some notes, not a map\n");
        }
        Messages.clear();
        ConfirmAnswer = false;
        const std::vector<Record> before = Doc().Records();
        QVERIFY(!Window->OpenFile(cut));
        QCOMPARE(Messages.size(), 1);
        QVERIFY2(Messages[0].contains("is not a Pellory level: its size, 22 bytes, is not a "
                                      "whole number of 28-byte records"),
                 qPrintable(Messages[0]));
        QCOMPARE(Doc().Records(), before);
        ConfirmAnswer = true;
        QVERIFY(Window->OpenFile(cut));
        QVERIFY(Window->windowTitle().contains("(read-only)"));
        QVERIFY(Doc().AddLine({0, 0, 32, 0, 0, 0, 0}));
        Messages.clear();
        // Save asks for another file (here named.map) and leaves the notes.
        QVERIFY(Window->Save());
        QVERIFY(Messages.isEmpty());
        QFile f(cut);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("some notes, not a map\n"));
        f.close();
        // Saving over it on purpose asks first.
        QVERIFY(Window->OpenFile(cut));
        QVERIFY(Doc().AddLine({0, 0, 32, 0, 0, 0, 0}));
        Messages.clear();
        ConfirmAnswer = false;
        QVERIFY(!Window->SaveTo(cut));
        QCOMPARE(Messages.size(), 1);
        QVERIFY(Messages[0].startsWith("asked: "));
        QVERIFY(Doc().Modified());
        ConfirmAnswer = true;
        QVERIFY(Window->SaveTo(cut));
        QVERIFY(!Doc().Modified());
        QVERIFY(!Window->windowTitle().contains("(read-only)"));

        // A named pipe is neither opened nor saved to, and says what it is.
        const QString pipe = Dir.filePath("pipe.map");
        QVERIFY(::mkfifo(pipe.toLocal8Bit().constData(), 0600) == 0);
        Record moved = Doc().Records()[0];
        moved.Y1 += 8;
        QVERIFY(Doc().SetRecord(0, moved));
        Messages.clear();
        QVERIFY(!Window->SaveTo(pipe));
        QVERIFY(!Window->OpenFile(pipe));
        QCOMPARE(Messages.size(), 2);
        for (const QString& m : Messages) {
            QVERIFY2(m.contains("is a named pipe"), qPrintable(m));
        }
        QVERIFY(Doc().Modified());
        QVERIFY(Window->SaveTo(cut));

        // A folder is named as such when saving.
        Messages.clear();
        QVERIFY(!Window->SaveTo(Dir.path()));
        QVERIFY2(Messages.value(0).contains("is a folder"), qPrintable(Messages.value(0)));

        // No stale values: nothing or several lines selected show no fields
        // and no tile.
        View()->SetSelection({0});
        QVERIFY(Window->Palette()->currentRow() == 0);
        View()->SetSelection({});
        QVERIFY(Window->Field(0)->text().isEmpty());
        QCOMPARE(Window->Palette()->currentRow(), -1);
        QVERIFY(Doc().AddLine({5, 6, 7, 8, 9, 10, 21}));
        View()->SetSelection({0, 2});
        QVERIFY(Window->Field(0)->text().isEmpty());
        QCOMPARE(Window->Palette()->currentRow(), -1);

        // A spin box's steps are one undo entry.
        View()->SetSelection({2});
        const std::size_t entries = Doc().HistoryTexts().size();
        for (int i = 0; i < 4; ++i) {
            Window->Field(0)->stepUp();
        }
        QCOMPARE(Doc().Records()[2].X1, 9);
        QCOMPARE(Doc().HistoryTexts().size(), entries + 1);
    }

    void aWallAfterItsFloorIsReportedWithAFix() {
        Doc().New();
        // Drawn by hand in the wrong order: the floor first, then its wall.
        QVERIFY(Doc().AddLine({4000, 1280, 4032, 1280, 4000, 1280, 0}));
        QVERIFY(Doc().AddLine({4000, 1200, 4000, 1280, 3968, 1248, 17}));
        QCOMPARE(Window->Problems()->Count(), 1);
        QVERIFY(Window->Problems()->Text(0).contains("links to nothing it touches"));
        QVERIFY(Window->ApplyFix(0));
        QCOMPARE(Doc().Line(181).IsWall, true);
        QCOMPARE(Doc().Line(182).LeftJoinWall, 181);
        QVERIFY(Window->Problems()->Text(0).contains("No problems"));
        QVERIFY(!Window->ApplyFix(0));
    }

    void theDocksComeBackWhereTheyWere() {
        auto* problems = Window->findChild<QDockWidget*>("problemsDock");
        QVERIFY(problems && problems->isVisible());
        problems->hide();
        QVERIFY(Window->close());
        // The new window is built before the assignment destroys the old one, so it can only find
        // what close() has already stored.
        Window = std::make_unique<MainWindow>();
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        QVERIFY(!Window->findChild<QDockWidget*>("problemsDock")->isVisible());
        // Shown and closed again, because the settings are shared by the tests that follow.
        Window->findChild<QDockWidget*>("problemsDock")->show();
        Window->AskToSave = [](const QString&) { return QMessageBox::Discard; };
        QVERIFY(Window->close());
    }

    void unsavedChangesAreAskedAboutBeforeTheyAreLost() {
        const QString path = Map({{0, 0, 32, 0, 0, 0, 0}});
        QVERIFY(Window->OpenFile(path));
        QVERIFY(Doc().AddLine({1, 1, 2, 2, 0, 0, 0}));
        QVERIFY(Window->windowTitle().startsWith("level.map[*]"));
        QVERIFY(Window->isWindowModified());
        int asked = 0;
        // Cancel must stop both ways of losing the edits, opening another map and closing the
        // window, so the question is counted twice.
        Window->AskToSave = [&asked](const QString&) {
            ++asked;
            return QMessageBox::Cancel;
        };
        QVERIFY(!Window->OpenFile(path));
        QVERIFY(!Window->close());
        QCOMPARE(asked, 2);
        QCOMPARE(Doc().Count(), 2);
        Window->AskToSave = [&asked](const QString&) {
            ++asked;
            return QMessageBox::Save;
        };
        QVERIFY(Window->close());
        QCOMPARE(asked, 3);
        // A separate document reads the file, so the count comes from the disk and not from the
        // window's memory.
        leveldoc::LevelDocument reread;
        reread.Open(path.toStdString());
        QCOMPARE(reread.Count(), 2);
    }

    void aFailedSaveSaysWhyAndKeepsTheEdits() {
        QVERIFY(Window->OpenFile(Map({{0, 0, 32, 0, 0, 0, 0}})));
        QVERIFY(Doc().AddLine({1, 1, 2, 2, 0, 0, 0}));
        QVERIFY(!Window->SaveTo(Dir.filePath("no/such/dir.map")));
        QCOMPARE(Messages.size(), 1);
        QVERIFY2(Messages[0].contains("File not found"), qPrintable(Messages[0]));
        QVERIFY(Window->isWindowModified());
        QCOMPARE(Doc().Count(), 2);
    }

    void playTestStartsTheGameOnTheUnsavedLevelAndNoticesItsEnd() {
        // A stand-in game on the search path keeps its arguments and the map.
        QTemporaryDir bin;
        const QString game = bin.filePath("pellory");
        {
            QFile script(game);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n"
                         "printf '%s\\n' \"$#\" \"$PWD\" > \"$(dirname \"$0\")/args\"\n"
                         "cp \"$1\" \"$(dirname \"$0\")/played.map\"\n");
        }
        QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Put in front of the search path, so this script is found before an installed game;
        // GameProgram looks beside the test program first.
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        QCOMPARE(MainWindow::GameProgram(), game);

        // A level the game cannot play is not started: the editor says why.
        const QString map = Map({{0, 0, 32, 0, 0, 0, 0}});
        QVERIFY(Window->OpenFile(map));
        QVERIFY(!Window->PlayTest());
        QCOMPARE(Messages.size(), 1);
        QVERIFY2(Messages[0].contains("only 1 line:"), qPrintable(Messages[0]));
        // The script writes args when it runs, so its absence shows that nothing was started.
        QVERIFY(!QFile::exists(bin.filePath("args")));
        Messages.clear();

        std::vector<Record> level = pmap::StarterLevel();
        level.front() = {0, 0, 32, 0, 0, 0, 0};
        QVERIFY(Window->OpenFile(Map(level)));
        QVERIFY(Doc().AddLine({1, 1, 2, 2, 0, 0, 0}));
        // Set up before the start, so that the end of a very short run cannot be missed.
        QSignalSpy ended(Window->Game(), &QProcess::finished);
        QVERIFY(Window->PlayTest());
        QVERIFY(!Window->PlayAction()->isEnabled());
        QVERIFY(ended.wait(20000));
        QVERIFY(Window->PlayAction()->isEnabled());
        qputenv("PATH", path);

        // The game got one argument, the unsaved level in a scratch file.
        QFile args(bin.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readLine().trimmed(), QByteArray("1"));
        leveldoc::LevelDocument played;
        played.Open(bin.filePath("played.map").toStdString());
        QCOMPARE(played.Records(), Doc().Records());
        // The level's own file and modified mark are untouched.
        leveldoc::LevelDocument onDisk;
        onDisk.Open(Dir.filePath("level.map").toStdString());
        // Still 181 lines; the one added in the editor went only into the played copy, which has
        // 182.
        QCOMPARE(onDisk.Count(), 181);
        QVERIFY(Doc().Modified());
        QVERIFY(Messages.isEmpty());
    }

    void recentFilesListTheNewestFirstAndOpen() {
        const QString a = Map({{0, 0, 1, 1, 0, 0, 0}}, "a.map");
        const QString b = Map({{0, 0, 1, 1, 0, 0, 0}, {2, 2, 3, 3, 0, 0, 0}}, "b.map");
        QVERIFY(Window->OpenFile(a));
        QVERIFY(Window->OpenFile(b));
        QVERIFY(Window->OpenFile(a));
        const QList<QAction*> entries = Window->RecentMenu()->actions();
        QVERIFY(entries.size() >= 2);
        QVERIFY(entries[0]->text().startsWith("a.map"));
        QVERIFY(entries[1]->text().startsWith("b.map"));
        // A new window reads the same list.
        MainWindow other;
        QVERIFY(other.RecentMenu()->actions()[0]->text().startsWith("a.map"));
        other.RecentMenu()->actions()[1]->trigger();
        QCOMPARE(other.Document().Count(), 2);
    }

    // Esc while dragging drops the drag: the level, its history and the view
    // frame stay as they were, and the release that follows does nothing.
    void escapeDropsTheDragInHand_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        const int select = int(LevelView::Tool::Select);
        QTest::newRow("end point") << select << QPointF(164, 200) << QPointF(230, 150);
        QTest::newRow("tile anchor") << select << QPointF(100, 240) << QPointF(150, 300);
        QTest::newRow("selection") << select << QPointF(132, 200) << QPointF(180, 260);
        QTest::newRow("box") << select << QPointF(300, 300) << QPointF(90, 190);
        QTest::newRow("line") << int(LevelView::Tool::Draw) << QPointF(0, 0) << QPointF(64, 0);
        QTest::newRow("ground") << int(LevelView::Tool::Ground) << QPointF(0, 0) << QPointF(128, 0);
        QTest::newRow("wall") << int(LevelView::Tool::Wall) << QPointF(0, 0) << QPointF(0, 96);
    }

    void escapeDropsTheDragInHand() {
        QFETCH(int, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        const Record line{100, 200, 164, 200, 100, 240, 0};
        QVERIFY(Window->OpenFile(Map({line})));
        View()->SetZoom(1.0);
        View()->CenterOn(130, 200);
        View()->SetSelection({0});
        View()->SetTool(static_cast<LevelView::Tool>(tool));
        const std::size_t history = Doc().HistoryTexts().size();
        QWidget* vp = View()->viewport();
        const QPointF a = View()->ToScreen(from.x(), from.y());
        const QPointF b = View()->ToScreen(to.x(), to.y());
        Send(vp, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        Send(vp, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        Send(vp, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        vp->repaint(); // the drag as it shows, drawn without fault
        QTest::keyClick(View(), Qt::Key_Escape);
        Send(vp, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(Doc().Count(), 1);
        QCOMPARE(Doc().Records()[0], line);
        QCOMPARE(Doc().HistoryTexts().size(), history);
        // The box's press let go of the selection; no box selected anything.
        QCOMPARE(View()->Selection(), QTest::currentDataTag() == QByteArray("box")
                                          ? std::set<int32_t>{}
                                          : std::set<int32_t>{0});
    }

    // The view frame is dragged by its label, and Esc puts it back; the middle
    // button pans the view whatever the tool.
    void theViewFrameDragsByItsLabelAndTheMiddleButtonPans() {
        View()->SetZoom(1.0);
        const QPoint frame(0, 0);
        View()->SetViewFrame(frame);
        View()->CenterOn(200, 100);
        QWidget* vp = View()->viewport();
        const QPointF label = View()->ToScreen(frame.x(), frame.y()) + QPointF(30, -9);
        Drag(View(), label, label + QPointF(40, 25));
        QCOMPARE(View()->ViewFrame(), QPoint(40, 25));
        Send(vp, QEvent::MouseButtonPress, label + QPointF(40, 25), Qt::LeftButton, Qt::LeftButton);
        Send(vp, QEvent::MouseMove, label + QPointF(90, 75), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(View()->ViewFrame(), QPoint(90, 75));
        QTest::keyClick(View(), Qt::Key_Escape);
        QCOMPARE(View()->ViewFrame(), QPoint(40, 25));
        Send(vp, QEvent::MouseButtonRelease, label + QPointF(90, 75), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(View()->ViewFrame(), QPoint(40, 25));

        View()->SetTool(LevelView::Tool::Ground);
        View()->SetZoom(2.0);
        const QPointF at(300, 200);
        const QPointF under = View()->ToLevel(at);
        Send(vp, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
        QCOMPARE(vp->cursor().shape(), Qt::ClosedHandCursor);
        Send(vp, QEvent::MouseMove, at + QPointF(-30, 10), Qt::NoButton, Qt::MiddleButton);
        Send(vp, QEvent::MouseMove, at + QPointF(-60, 20), Qt::NoButton, Qt::MiddleButton);
        Send(vp, QEvent::MouseButtonRelease, at + QPointF(-60, 20), Qt::MiddleButton, Qt::NoButton);
        // The level point that was under the pointer went with it.
        QCOMPARE(View()->ToLevel(at + QPointF(-60, 20)), under);
        QCOMPARE(vp->cursor().shape(), Qt::CrossCursor);
        QCOMPARE(Doc().Count(), 0);
        // The cursor the view had comes back, one a journey mode set too,
        // and after Esc as after a release.
        vp->setCursor(Qt::PointingHandCursor);
        Send(vp, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
        QTest::keyClick(View(), Qt::Key_Escape);
        QCOMPARE(vp->cursor().shape(), Qt::PointingHandCursor);
    }

    void zoomKeepsThePointUnderThePointer() {
        View()->SetZoom(1.0);
        View()->CenterOn(500, 500);
        const QPointF pointer(123, 77);
        const QPointF before = View()->ToLevel(pointer);
        // Each step is compared with the first position, so small errors would add up and show.
        for (const double z : {8.0, 0.25, 3.0}) {
            View()->SetZoom(z, pointer);
            const QPointF after = View()->ToLevel(pointer);
            QVERIFY(std::abs(after.x() - before.x()) < 1e-6);
            QVERIFY(std::abs(after.y() - before.y()) < 1e-6);
        }
        View()->SetZoom(100.0);
        QCOMPARE(View()->Zoom(), LevelView::MaxZoom);
        View()->SetZoom(0.001);
        QCOMPARE(View()->Zoom(), LevelView::MinZoom);
    }
};

int main(int argc, char** argv) {
    // A platform chosen from outside is kept; otherwise offscreen is used, which needs no display.
    // It has to be set before QApplication, which reads it when built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The recent-file list goes to settings of this run's own.
    QTemporaryDir config;
    // Also set before QApplication; config is declared before it and so outlives it.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    EditorWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "editor_window_test.moc"
