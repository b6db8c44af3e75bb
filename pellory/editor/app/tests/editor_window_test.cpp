// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's window under QtTest on the offscreen platform: picking as the
// engine picks, drawing and dragging with snapping, the property panel, the
// palette, the problems list, bad maps and unsaved changes.
#include "main_window.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using editor::LevelView;
using editor::MainWindow;
using leveldoc::Record;

namespace {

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
        Send(vp, QEvent::MouseMove, From + (To - From) * i / 3.0, Qt::NoButton, Qt::LeftButton,
             Mods);
    }
    Send(vp, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton, Mods);
}

void Click(LevelView* View, QPointF At, Qt::KeyboardModifiers Mods = {}) {
    Drag(View, At, At, Mods);
}

void WriteMap(const QString& Path, const std::vector<Record>& Records) {
    const std::vector<std::uint8_t> bytes = EncodeMapRecords(Records);
    std::ofstream(Path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

Q_DECLARE_METATYPE(leveldoc::Record)

class EditorWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> Window;
    QStringList Messages;
    QTemporaryDir Dir;

    LevelView* View() { return Window->View(); }
    leveldoc::LevelDocument& Doc() { return Window->Document(); }
    QString Map(const std::vector<Record>& Records, const QString& Name = "level.map") {
        const QString path = Dir.filePath(Name);
        WriteMap(path, Records);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        Window = std::make_unique<MainWindow>();
        Window->ShowMessage = [this](const QString& T, const QString& M) {
            Messages << T + ": " + M;
        };
        Window->AskToSave = [](const QString&) { return QMessageBox::Discard; };
        Window->resize(1000, 700);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Messages.clear();
    }

    void cleanup() { Window.reset(); }

    void pickingMatchesTheEnginesFindLineAt() {
        QVERIFY(Window->OpenFile(PELLORY_LEVEL_MAP));
        CLines engine;
        engine.LoadFromFile(PELLORY_LEVEL_MAP);
        View()->SetZoom(1.0);
        int checked = 0;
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
        QTest::newRow("16 px, flat") << 16 << QPointF(101, 203) << QPointF(150, 205)
                                     << Record{96, 208, 144, 208, 96, 208, 0};
        QTest::newRow("32 px, rising") << 32 << QPointF(100, 240) << QPointF(130, 200)
                                       << Record{96, 256, 128, 192, 96, 192, 4};
        QTest::newRow("1 px, wall")
            << 1 << QPointF(77, 10) << QPointF(77, 90) << Record{77, 10, 77, 90, 45, 10, 17};
    }

    void drawingSnapsToTheGridAndGivesAFloorItsTile() {
        QFETCH(int, grid);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(Record, expected);
        View()->SetGrid(grid);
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
        Click(View(), View()->ToScreen(164, 200));
        QCOMPARE(View()->Current(), 0);
        Drag(View(), View()->ToScreen(164, 200), View()->ToScreen(203, 185));
        QCOMPARE(Doc().Records()[0], (Record{100, 200, 208, 192, 100, 200, 0}));
        // The anchor moves by the pointer's travel, then snaps.
        Drag(View(), View()->ToScreen(100, 200), View()->ToScreen(100, 200) + QPointF(20, 35));
        // The first end point lies on the anchor and is dragged before it.
        QCOMPARE(Doc().Records()[0], (Record{128, 240, 208, 192, 100, 200, 0}));
        QCOMPARE(Doc().HistoryTexts().back(), std::string("Move end of line 0"));
        Window->UndoAction()->trigger();
        Window->UndoAction()->trigger();
        QCOMPARE(Doc().Records()[0], (Record{100, 200, 164, 200, 100, 200, 0}));
        // With the anchor apart from the ends, dragging it moves the tile.
        Record r = Doc().Records()[0];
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
        QVERIFY(!Doc().Lines().GetLine(1)->IsWall);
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
        QCOMPARE(Window->Problems()->count(), 1); // too few lines for the game
        View()->SetSelection({1});
        Window->Field(6)->setValue(30);
        QCOMPARE(Window->Problems()->count(), 2);
        QListWidgetItem* tile = Window->Problems()->item(0);
        QVERIFY(tile->text().contains("tile index 30"));
        View()->SetSelection({});
        QTest::mouseClick(Window->Problems()->viewport(), Qt::LeftButton, {},
                          Window->Problems()->visualItemRect(tile).center());
        QCOMPARE(View()->Selection(), std::set<int32_t>{1});
        Window->UndoAction()->trigger();
        QCOMPARE(Window->Problems()->count(), 1);
    }

    void boxSelectAndDeleteKeepThePlatforms() {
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
        // Three lines before the platforms, two after them: refused, said plainly.
        QTest::keyClick(View(), Qt::Key_Delete);
        QCOMPARE(Doc().Count(), 183);
        QCOMPARE(Messages.size(), 1);
        QVERIFY2(Messages[0].contains("not enough lines after"), qPrintable(Messages[0]));
        // Ctrl+click takes line 0 out of the selection; two can go.
        Click(View(), View()->ToScreen(0, 500), Qt::ControlModifier);
        QCOMPARE(View()->Selection(), (std::set<int32_t>{1, 2}));
        QTest::keyClick(View(), Qt::Key_Delete);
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
                     {Dir.path(), "File access denied"}};
        for (const auto& c : cases) {
            Messages.clear();
            QVERIFY(!Window->OpenFile(c.Path));
            QCOMPARE(Messages.size(), 1);
            QVERIFY2(Messages[0].endsWith(c.Error), qPrintable(Messages[0]));
            QCOMPARE(Doc().Count(), 1);
        }
        // A cut record opens, as in the game, with a note on what saving does.
        const QString cut = Dir.filePath("cut.map");
        WriteMap(cut, {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}});
        QFile::resize(cut, 28 + 10);
        Messages.clear();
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
        QVERIFY(!Window->Problems()->findItems("outside 0..25", Qt::MatchContains).isEmpty());
    }

    void unsavedChangesAreAskedAboutBeforeTheyAreLost() {
        const QString path = Map({{0, 0, 32, 0, 0, 0, 0}});
        QVERIFY(Window->OpenFile(path));
        QVERIFY(Doc().AddLine({1, 1, 2, 2, 0, 0, 0}));
        QVERIFY(Window->windowTitle().startsWith("level.map[*]"));
        QVERIFY(Window->isWindowModified());
        int asked = 0;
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
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        QCOMPARE(MainWindow::GameProgram(), game);

        const QString map = Map({{0, 0, 32, 0, 0, 0, 0}});
        QVERIFY(Window->OpenFile(map));
        QVERIFY(Doc().AddLine({1, 1, 2, 2, 0, 0, 0}));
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
        onDisk.Open(map.toStdString());
        QCOMPARE(onDisk.Count(), 1);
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

    void zoomKeepsThePointUnderThePointer() {
        View()->SetZoom(1.0);
        View()->CenterOn(500, 500);
        const QPointF pointer(123, 77);
        const QPointF before = View()->ToLevel(pointer);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The recent-file list goes to settings of this run's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    EditorWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "editor_window_test.moc"
