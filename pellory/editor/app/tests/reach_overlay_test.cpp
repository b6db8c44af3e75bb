// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's Reach overlay under QtTest on the offscreen platform: turned
// on, it searches in the background; an edit that lifts a ledge out of
// reach changes the overlay and Problems; a stale result is never shown;
// an unreached floor is explained; play from here passes the point to the
// game, and playing the way there hands it the shown route.
#include "main_window.h"
#include "problems_panel.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

using editor::MainWindow;
using leveldoc::Record;

namespace {

// Around the game's start (160, 1206): a ground at 1280 between two tall
// walls, a ledge 100 px up (a jump rises 128 px) and a step above it.
std::vector<Record> SmallLevel() {
    return {{0, 1280, 800, 1280, 0, 1280, 0},
            {20, 900, 20, 1280, 0, 900, 16},
            {780, 900, 780, 1280, 760, 900, 16},
            {650, 1180, 750, 1180, 650, 1180, 0},
            {500, 1080, 600, 1080, 500, 1080, 0}};
}

// The same level made long enough for the game to play it: filler up to its
// platforms, and the two platforms as short floors far off to the left.
std::vector<Record> PlayableSmallLevel() {
    std::vector<Record> level = SmallLevel();
    while (level.size() < static_cast<std::size_t>(pellory::Lift.LineIndex)) {
        level.push_back(pmap::Filler());
    }
    level.push_back({-3000, 1280, -2900, 1280, -3000, 1280, 0});
    level.push_back({-2800, 1280, -2700, 1280, -2800, 1280, 0});
    return level;
}

void OpenPlayable(MainWindow& Window, const QTemporaryDir& Dir) {
    const QString map = Dir.filePath("small.map");
    QFile file(map);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes = EncodeMapRecords(PlayableSmallLevel());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    QVERIFY(Window.OpenFile(map));
}

bool Lists(const editor::ProblemsPanel* Problems, const QString& Text) {
    for (int i = 0; i < Problems->Count(); ++i) {
        if (Problems->Text(i).contains(Text)) {
            return true;
        }
    }
    return false;
}

} // namespace

class ReachOverlayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> Window;
    QTemporaryDir Dir;

    leveldoc::LevelDocument& Doc() { return Window->Document(); }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The window's layout and recent files go to this run's own folder,
        // not the test mode's one shared by every test program.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("settings"));
    }

    void init() {
        Window = std::make_unique<MainWindow>();
        Window->ShowMessage = [](const QString&, const QString&) {};
        Window->AskToSave = [](const QString&) { return QMessageBox::Discard; };
        Window->resize(1000, 700);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        CLines lines;
        for (const Record& r : SmallLevel()) {
            lines.AddLine({r.X1, r.Y1}, {r.X2, r.Y2});
        }
        const QString map = Dir.filePath("small.map");
        lines.SaveToFile(map.toStdString());
        QVERIFY(Window->OpenFile(map));
    }

    void cleanup() { Window.reset(); }

    void theOverlayFollowsEditsAndListsUnreachedFloors() {
        editor::ReachOverlay* reach = Window->Reach();
        QVERIFY(!reach->Enabled());
        QVERIFY(Window->ReachAction()->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_R));
        Window->ReachAction()->trigger();
        QVERIFY(reach->Enabled());
        QVERIFY(reach->Busy());
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        QVERIFY(reach->Unreached().empty());
        QVERIFY(!Lists(Window->Problems(), "not reached by the search"));

        // Selecting the step shows the way there: the route replayed ends on it.
        Window->View()->SetSelection({4});
        QCOMPARE(reach->RouteLine(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(!reach->RoutePath().empty(), 30000);
        // (The first frame on a floor catches the foot up to 8 px above it.)
        QVERIFY(reach->RoutePath().back().Y >= 1072 && reach->RoutePath().back().Y <= 1080);
        QVERIFY(reach->RoutePath().back().X >= 500 && reach->RoutePath().back().X <= 600);
        QCOMPARE(reach->RoutePath().size(), reach->RouteKeys().size() + 1);
        Window->View()->viewport()->repaint();

        // Lift the step 200 px: out of reach. The old result is dropped at
        // once, and the new one marks it.
        Record step = Doc().Records()[4];
        step.Y1 = step.Y2 = step.TileY = 880;
        QVERIFY(Doc().SetRecord(4, step).Done);
        QVERIFY(reach->Current() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        QCOMPARE(reach->Unreached(), std::vector<int32_t>{4});
        QVERIFY(reach->RoutePath().empty()); // no way to an unreached floor
        QVERIFY(Lists(Window->Problems(),
                      "line 4 (500,880)-(600,880): not reached by the search (it tried "));
        Window->View()->viewport()->repaint(); // draws the marks without fault

        // Two edits in a row: only the last one's search is shown.
        const uint64_t before = reach->Revision();
        Doc().Undo();
        Doc().Redo();
        Doc().Undo();
        QCOMPARE(reach->Revision(), before + 3);
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        QVERIFY(reach->Unreached().empty());
        QVERIFY(!Lists(Window->Problems(), "not reached by the search"));

        // Off: nothing shown, nothing listed.
        Window->ReachAction()->trigger();
        QVERIFY(!reach->Enabled());
        QVERIFY(reach->Current() == nullptr);
    }

    // The step put 20 px above the top of a jump from the ledge: selecting
    // it, or pointing at it, explains it with the ledge's best jump and an
    // advice that, applied, makes it reached.
    void anUnreachedFloorIsExplainedWithItsArcAndAWorkingAdvice() {
        editor::ReachOverlay* reach = Window->Reach();
        Window->ReachAction()->trigger();
        Record step = Doc().Records()[4];
        step.Y1 = step.Y2 = step.TileY = 1180 - CEngine::JumpRiseTicks * CEngine::JumpStep - 20;
        QVERIFY(Doc().SetRecord(4, step).Done);
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        QCOMPARE(reach->Unreached(), std::vector<int32_t>{4});

        Window->View()->SetSelection({4});
        QTRY_VERIFY_WITH_TIMEOUT(reach->Why().has_value(), 60000);
        const reach::WhyNot why = *reach->Why();
        QCOMPARE(why.Line, 4);
        QCOMPARE(why.From, 3); // the ledge
        // The ledge ends 50 px short of the step: its best jump passes under
        // the step a little after its top.
        QVERIFY2(why.ShortY >= 20 && why.ShortY <= 32, why.Text.c_str());
        QVERIFY(why.Arc.size() > 10);
        QVERIFY(why.Advice.has_value());
        QVERIFY(QString::fromStdString(why.Text).contains(
            QString("%1 px below this floor").arg(why.ShortY)));
        // The Problems entry carries it, and the status bar says it.
        bool told = false;
        for (int i = 0; i < Window->Problems()->Count(); ++i) {
            told |= Window->Problems()->ToolTip(i).contains("lower this floor by");
        }
        QVERIFY(told);
        Window->View()->viewport()->repaint(); // the arc and the text, drawn without fault

        // Off the selection it goes; pointing at the floor brings it back.
        Window->View()->SetSelection({});
        QTRY_VERIFY(!reach->Why().has_value());
        reach->PointAt(QPoint(550, step.Y1));
        QTRY_VERIFY_WITH_TIMEOUT(reach->Why().has_value() && reach->Why()->Line == 4, 60000);
        QVERIFY(reach->Jumps().empty()); // no jumps from a floor not reached

        // The advice, applied: the search reaches the floor.
        step.Y1 = step.Y2 = step.TileY = step.Y1 + why.Advice->DY;
        step.X1 += why.Advice->DX;
        step.X2 += why.Advice->DX;
        step.TileX += why.Advice->DX;
        QVERIFY(Doc().SetRecord(4, step).Done);
        QVERIFY(!reach->Why().has_value()); // it belonged to the old level
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        QVERIFY(reach->Unreached().empty());
    }

    // The elevator's shaft at the far left end of the plane, the walker on
    // the ground: the search measures the distance between them without
    // overflow (the sanitized editor used to stop on Ctrl+R).
    void aShaftAtTheEndOfThePlaneIsSearched() {
        std::vector<Record> level = PlayableSmallLevel();
        level[static_cast<std::size_t>(pellory::Elevator.LineIndex)] = {
            INT32_MIN, 1280, INT32_MIN + 100, 1280, INT32_MIN, 1280, 0};
        const QString map = Dir.filePath("far-shaft.map");
        QFile file(map);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const std::vector<std::uint8_t> bytes = EncodeMapRecords(level);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        QVERIFY(Window->OpenFile(map));
        editor::ReachOverlay* reach = Window->Reach();
        Window->ReachAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        QVERIFY(reach->Current()->Stood[0]);
    }

    void pointingAtAFloorShowsWhereOneJumpLands() {
        editor::ReachOverlay* reach = Window->Reach();
        Window->ReachAction()->trigger();
        reach->PointAt(QPoint(600, 1281)); // a pixel off the ground
        QTRY_VERIFY_WITH_TIMEOUT(!reach->Jumps().empty(), 30000);
        QCOMPARE(reach->Jumps().size(), std::size_t{3});
        // Jumping right from below the ledge lands on it.
        QCOMPARE(reach->Jumps()[2].Line, 3);
        reach->PointAt(QPoint(300, 600)); // no floor there
        QTRY_VERIFY(reach->Jumps().empty());
    }

    void playFromHereStartsTheGameAtThePoint() {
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
        OpenPlayable(*Window, Dir);
        QSignalSpy ended(Window->Game(), &QProcess::finished);
        QVERIFY(Window->PlayTestFrom(QPoint(700, 1170)));
        QVERIFY(ended.wait(20000));
        qputenv("PATH", path);
        QFile args(bin.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readLine().trimmed(), QByteArray("--start"));
        QCOMPARE(args.readLine().trimmed(), QByteArray("700,1170"));
        QVERIFY(args.readLine().trimmed().endsWith("small.map"));
    }

    void playTheWayThereHandsTheGameTheShownRoute() {
        // A stand-in game keeps its arguments and a copy of the keys file.
        QTemporaryDir bin;
        const QString game = bin.filePath("pellory");
        {
            QFile script(game);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$@\" > \"$d/args\"\n"
                         "cp \"$2\" \"$d/keys\"\n");
        }
        QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        OpenPlayable(*Window, Dir);

        // No route shown: the entry is off, and asking anyway says why.
        QString told;
        Window->ShowMessage = [&](const QString&, const QString& Text) { told = Text; };
        QVERIFY(!Window->PlayWayAction()->isEnabled());
        QVERIFY(!Window->PlayTheWayThere());
        QVERIFY(told.contains("No way"));
        QCOMPARE(Window->Game()->state(), QProcess::NotRunning);

        editor::ReachOverlay* reach = Window->Reach();
        Window->ReachAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        Window->View()->SetSelection({4});
        QVERIFY(!reach->RouteKeys().empty());
        QVERIFY(Window->PlayWayAction()->isEnabled());
        QVERIFY(Window->PlayWayAction()->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F5));

        QSignalSpy ended(Window->Game(), &QProcess::finished);
        Window->PlayWayAction()->trigger();
        QVERIFY(ended.wait(20000));
        QFile args(bin.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readLine().trimmed(), QByteArray("--replay"));
        const QString keysFile = QString::fromLocal8Bit(args.readLine().trimmed());
        QVERIFY(args.readLine().trimmed().endsWith("small.map"));
        QVERIFY(args.atEnd());
        // The game got the route's keys, one byte a frame.
        QFile keys(bin.filePath("keys"));
        QVERIFY(keys.open(QIODevice::ReadOnly));
        const QByteArray got = keys.readAll();
        QCOMPARE(std::vector<uint8_t>(got.begin(), got.end()),
                 pellory::EncodeFrameKeys(reach->RouteKeys()));
        // The file outlives the game, and goes with the editor.
        QVERIFY(QFile::exists(keysFile));
        Window.reset();
        QVERIFY(!QFile::exists(keysFile));
    }

    void anEditThatPutsTheFloorOutOfReachTurnsTheEntryOff() {
        editor::ReachOverlay* reach = Window->Reach();
        Window->ReachAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        Window->View()->SetSelection({4});
        QVERIFY(Window->PlayWayAction()->isEnabled());
        Record step = Doc().Records()[4];
        step.Y1 = step.Y2 = step.TileY = 880;
        QVERIFY(Doc().SetRecord(4, step).Done);
        QVERIFY(!Window->PlayWayAction()->isEnabled()); // the old way is gone at once
        QTRY_VERIFY_WITH_TIMEOUT(reach->Current() != nullptr, 60000);
        QVERIFY(!Window->PlayWayAction()->isEnabled());
        QVERIFY(!Window->PlayTheWayThere());
    }
};

QTEST_MAIN(ReachOverlayTest)
#include "reach_overlay_test.moc"
