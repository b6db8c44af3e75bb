// SPDX-License-Identifier: GPL-3.0-or-later
// The journey's tools in the editor's window (offscreen): placing, dragging
// and deleting spots with the pointer, the name field, undo of each, the
// Reach overlay's check marking a spot reached or not and Problems saying
// why, and a save writing the map and its description.
#include "main_window.h"
#include "problems_panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using editor::LevelView;
using editor::MainWindow;
using leveldoc::SpotKind;

namespace {

void Send(QWidget* W, QEvent::Type Type, QPointF At, Qt::MouseButton Button,
          Qt::MouseButtons Buttons) {
    QMouseEvent e(Type, At, W->mapToGlobal(At), Button, Buttons, {});
    QApplication::sendEvent(W, &e);
}

void Drag(LevelView* View, QPointF From, QPointF To) {
    QWidget* vp = View->viewport();
    Send(vp, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i) {
        Send(vp, QEvent::MouseMove, From + (To - From) * i / 3.0, Qt::NoButton, Qt::LeftButton);
    }
    Send(vp, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class JourneyToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> Window;
    QStringList Messages;
    QTemporaryDir Dir;

    LevelView* View() { return Window->View(); }
    leveldoc::LevelDocument& Doc() { return Window->Document(); }
    QPointF At(int X, int Y) { return View()->ToScreen(X, Y); }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("settings"));
    }

    void init() {
        Window = std::make_unique<MainWindow>();
        Window->ShowMessage = [this](const QString& T, const QString& M) {
            Messages << T + ": " + M;
        };
        Window->AskToSave = [](const QString&) { return QMessageBox::Discard; };
        Window->resize(1000, 700);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        View()->SetZoom(1.0);
        View()->SetGrid(8);
        View()->CenterOn(600, 1200);
        Messages.clear();
    }

    void cleanup() { Window.reset(); }

    void spotsArePlacedDraggedDeletedAndEachIsUndone() {
        QVERIFY(Doc().Spots() && Doc().Spots()->Exit);
        Window->SpotTool(SpotKind::Fruit)->trigger();
        Drag(View(), At(403, 1238), At(403, 1238));
        QCOMPARE(Doc().Spots()->Fruit, (std::vector<journey::Spot>{{400, 1240}}));
        Window->SpotTool(SpotKind::Exit)->trigger();
        Drag(View(), At(801, 1280), At(801, 1280));
        QCOMPARE(*Doc().Spots()->Exit, (journey::Spot{800, 1280}));
        QCOMPARE(QString::fromStdString(Doc().UndoText()), QString("Move the exit"));

        // Select and Move: a drag on the fruit moves it, a plain click on the
        // ground still picks lines.
        QTest::keyClick(Window.get(), Qt::Key_S);
        QCOMPARE(Window->Journey()->CurrentMode(), editor::JourneyTools::Mode::None);
        Drag(View(), At(410, 1250), At(442, 1218));
        QCOMPARE(Doc().Spots()->Fruit, (std::vector<journey::Spot>{{432, 1208}}));
        QCOMPARE(Window->Journey()->Selected(), (leveldoc::SpotRef{SpotKind::Fruit, 0}));
        const std::vector<leveldoc::Record> lines = Doc().Records();
        QTest::keySequence(Window.get(), QKeySequence::Delete);
        QVERIFY(Doc().Spots()->Fruit.empty());
        QVERIFY(Doc().Records() == lines); // the spot went, not a line

        Window->UndoAction()->trigger(); // the delete
        QCOMPARE(Doc().Spots()->Fruit.size(), std::size_t{1});
        Window->UndoAction()->trigger(); // the drag
        QCOMPARE(Doc().Spots()->Fruit, (std::vector<journey::Spot>{{400, 1240}}));
        Window->UndoAction()->trigger(); // the exit's move
        Window->UndoAction()->trigger(); // the fruit
        QVERIFY(Doc().Spots()->Fruit.empty());
        QCOMPARE(Doc().Spots()->Exit->X, 1600);
        QVERIFY(!Doc().CanUndo());
    }

    void theNameFieldRenamesInOneStep() {
        QLineEdit* name = Window->Journey()->NameField();
        QCOMPARE(name->text(), QString("New level"));
        name->setFocus();
        name->selectAll();
        // The tools' letters are text here, not tool keys.
        QTest::keyClicks(name, "Cliff Fort X");
        QCOMPARE(QString::fromStdString(Doc().Spots()->Name), QString("Cliff Fort X"));
        QCOMPARE(Window->Journey()->CurrentMode(), editor::JourneyTools::Mode::None);
        QCOMPARE(Doc().HistoryTexts().size(), std::size_t{1});
        Window->UndoAction()->trigger();
        QCOMPARE(name->text(), QString("New level"));
        // A name the format cannot hold is refused and marked, not taken.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(QString::fromStdString(Doc().Spots()->Name), QString("New level"));
        QVERIFY(name->toolTip().contains("may not be empty"));
    }

    void theReachOverlayMarksSpotsAndProblemsSayWhy() {
        // A fruit on the ground and one high above it.
        QVERIFY(Doc().PlaceSpot(SpotKind::Fruit, {400, 1240}));
        QVERIFY(Doc().PlaceSpot(SpotKind::Fruit, {400, 600}));
        Window->ReachAction()->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(Window->Reach()->Finish() != nullptr, 60000);
        const journey::FinishReport& f = *Window->Reach()->Finish();
        QVERIFY(f.ExitReached);
        QCOMPARE(f.FruitReached, (std::vector<bool>{true, false}));
        const QStringList problems = Window->Problems()->Texts();
        QVERIFY2(problems.filter("fruit 400,600: cannot be collected").size() == 1,
                 qPrintable(problems.join('\n')));
        // Live: the fruit moved down to the ground, the check runs again.
        QVERIFY(Doc().MoveSpot({SpotKind::Fruit, 1}, {700, 1240}));
        QVERIFY(Window->Reach()->Finish() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(Window->Reach()->Finish() != nullptr, 60000);
        QVERIFY(Window->Reach()->Finish()->Finishable());
        QVERIFY(Window->Problems()->Texts().filter("fruit").isEmpty());
    }

    void saveWritesTheMapAndItsDescription() {
        QVERIFY(Doc().PlaceSpot(SpotKind::Checkpoint, {900, 1280}));
        const QString map = Dir.filePath("made.map");
        QVERIFY(Window->SaveTo(map));
        const journey::JourneyEntry level = journey::ReadJourneyLevel(map.toStdString());
        QCOMPARE(QString::fromStdString(level.Error), QString());
        QCOMPARE(level.Level->Checkpoints, (std::vector<journey::Spot>{{900, 1280}}));
        // Opened again, the spots come back with the map.
        Doc().NewEmpty();
        QVERIFY(Window->OpenFile(map));
        QCOMPARE(Doc().Spots()->Checkpoints, level.Level->Checkpoints);
        QVERIFY(Messages.isEmpty());
    }
};

QTEST_MAIN(JourneyToolsTest)
#include "journey_tools_test.moc"
