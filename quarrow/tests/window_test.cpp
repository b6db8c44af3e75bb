// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle window under the offscreen platform: mouse events go through the
// real window (QTest on its QWindow), pictures are read back from its paint.
#include "puzzle_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace quarrow;

namespace {

// Board notation shared by the tests: five rows split by " / ", four cells in each. A number is
// the block whose top-left cell (its anchor) lies there, "#" a cell covered by a block anchored
// elsewhere, "." an empty cell. Here block 1 is anchored at column 1, row 0 and covers two columns
// and two rows. Block 0 is a real block, so 0 must not be read as empty.
const char* const StartLayout = "2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . . 0";

// Walks row by row although Board is indexed column first, so the text reads like the screen. Load
// is its inverse for pictures with the right number of cells, which lets a test compare a whole
// board as one string and get a readable failure.
QString Picture(const TPuzzleBoard& b) {
    QStringList rows;
    for (int r = 0; r < BoardRows; ++r) {
        QStringList cells;
        for (int c = 0; c < BoardColumns; ++c) {
            const std::int32_t v = b.Board[c][r];
            // The two special values are tested before the number is printed, because they are
            // stored in the same integer cell as block numbers and would otherwise appear as plain
            // numbers.
            cells << (v == CellCovered ? QStringLiteral("#")
                      : v == CellEmpty ? QStringLiteral(".")
                                       : QString::number(v));
        }
        rows << cells.join(u' ');
    }
    return rows.join(QStringLiteral(" / "));
}

// Overwrites the cells directly instead of playing moves, so a test can start close to a win or on
// an unsolvable board. The picture is taken as written: nothing here checks that the "#" cells
// match the size of the blocks.
void Load(TPuzzleBoard& b, const QString& picture) {
    // Removing the slashes leaves two spaces in a row between board rows; SkipEmptyParts drops the
    // empty token that would otherwise shift the cells after it.
    const QStringList tokens = QString(picture).remove(u'/').split(u' ', Qt::SkipEmptyParts);
    // A wrong cell count marks the test failed and returns before a cell is written. The return
    // leaves Load alone, not the test that called it.
    QCOMPARE(tokens.size(), BoardColumns * BoardRows);
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        // Tokens come in row order, so the column is the remainder and the row the quotient: token
        // 11 of the start layout, "5", goes to column 3, row 2. A token that is no number would
        // become 0 through toInt, which is block 0.
        b.Board[i % BoardColumns][i / BoardColumns] = t == u"#"   ? CellCovered
                                                      : t == u"." ? CellEmpty
                                                                  : t.toInt();
    }
}

// The picture the window must show for a board, built pixel by pixel from the
// committed bitmap file rather than through the code under test.
QImage ExpectedPicture(const QString& board) {
    // The file is read from its path on disk, not from the resource that the window uses. RGB32 on
    // both sides of a comparison keeps a difference of pixel format from counting as a difference
    // of picture.
    const QImage back =
        QImage(QStringLiteral(QUARROW_BITBACK_FILE)).convertToFormat(QImage::Format_RGB32);
    QImage out(FormWidth, FormHeight, QImage::Format_RGB32);
    for (int y = 0; y < FormHeight; ++y) {
        for (int x = 0; x < FormWidth; ++x) {
            // The bitmap holds the block pictures and the empty board side by side; the board's
            // background begins at x = 200 and is as wide as the window, 200 + 230 = 430.
            out.setPixel(x, y, back.pixel(200 + x, y));
        }
    }
    const QStringList cells = QString(board).remove(u'/').split(u' ', Qt::SkipEmptyParts);
    for (int i = 0; i < cells.size(); ++i) {
        bool number = false;
        // toInt yields 0 for "#" and "." as well, and 0 is also a block, so the flag decides
        // whether to draw and not the value. The rectangle computed for such a cell is thrown
        // away.
        const QRect src = BlockSourceRect(cells[i].toInt(&number));
        if (!number) {
            continue;
        }
        const int c = i % BoardColumns;
        const int r = i / BoardColumns;
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                // A cell is 50 pixels wide and the board starts 15 pixels in, so block 5 at column
                // 3, row 2 is copied to (165, 115). A block larger than one cell is drawn whole
                // from its anchor; its covered cells add nothing.
                out.setPixel(15 + 50 * c + x, 15 + 50 * r + y,
                             back.pixel(src.x() + x, src.y() + y));
            }
        }
    }
    return out;
}
// Goes through the text form, so a live board and a picture noted earlier, such as
// TSeenBox::BoardWhileShown, are drawn by the same code.
QImage ExpectedPicture(const TPuzzleBoard& b) {
    return ExpectedPicture(Picture(b));
}

// First differing pixel, for a readable failure.
QString FirstDifference(const QImage& actual, const QImage& expected) {
    // Sizes are compared first because the loops below run over the expected picture and would
    // read outside a smaller actual one.
    if (actual.size() != expected.size()) {
        return QStringLiteral("size %1x%2").arg(actual.width()).arg(actual.height());
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return QStringLiteral("pixel (%1, %2): %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
            }
        }
    }
    // An empty string means the pictures are equal. Tests therefore compare the result with
    // QString(), and a failure prints the pixel and both colours in hexadecimal instead of just
    // "not equal".
    return {};
}

// What the window's paint event draws right now.
QImage Shown(TForm1& form) {
    // grab() has the widget paint itself into a pixmap, so overlays, hints and outlines are
    // included and no screen capture is needed. The conversion makes the result comparable with
    // ExpectedPicture pixel by pixel.
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What TBoxCloser saw of a message box. Count starts at 0, so a test can tell that no box came up;
// when several boxes are closed, the other fields describe the latest one.
struct TSeenBox {
    int Count = 0;
    QString Title;
    QString Text;
    int Buttons = 0;
    bool OkOnly = false;
    QString BoardWhileShown;
    QImage PictureWhileShown;
};

// Answers the next modal message box with OK, after noting what it showed
// and what the window painted meanwhile.
class TBoxCloser : public QObject {
public:
    // Must be created before the click or key that wins: that call does not return until the modal
    // box is gone, and the timer fires inside the box's own event loop. Form and Seen are held by
    // reference and have to outlive the closer.
    TBoxCloser(TForm1& form, TSeenBox& seen) : Form(form), Seen(seen) {
        // Passing this as context ties the connection to the closer, so polling stops when it goes
        // out of scope at the end of a test or of SolveByClicks.
        connect(&Timer, &QTimer::timeout, this, [this] { Poll(); });
        Timer.start(10);
    }

private:
    void Poll() {
        // Between polls there is usually no modal widget, or one that is no message box; the cast
        // then gives null and the timer simply tries again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        ++Seen.Count;
        Seen.Title = box->windowTitle();
        Seen.Text = box->text();
        Seen.Buttons = static_cast<int>(box->buttons().size());
        Seen.OkOnly = box->standardButtons() == QMessageBox::Ok;
        // Board and picture have to be noted before the OK click. Once the box is answered the
        // game sets out the start layout again, and the solved position would be lost.
        Seen.BoardWhileShown = Picture(Form.Puzzle());
        Seen.PictureWhileShown = Shown(Form);
        box->button(QMessageBox::Ok)->click();
    }
    TForm1& Form;
    TSeenBox& Seen;
    QTimer Timer;
};

} // namespace

// Every test gets a fresh window from init() and loses it in cleanup(), and the same holds for
// each row of a data-driven test. Mouse input goes to the native window, key input to the form,
// and results are read from the puzzle, from the painted picture and from the module-wide SelCol,
// SelRow and DemoMode. Because those globals and the settings outlive a window, init() has to
// reset them.
class TestForm : public QObject {
    Q_OBJECT

private:
    // Owned here so that a test can destroy the window and build another to imitate the next
    // program start. Such tests call reset() first: a plain assignment would construct the new
    // window while the old one still exists.
    std::unique_ptr<TForm1> Form;

    // The native handle exists once the window has been shown. A test that builds a new form must
    // show it before it uses the mouse helpers below.
    QWindow* Win() { return Form->windowHandle(); }
    // QTest replaces a (0, 0) position by the window's centre; no test uses it.
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(Win(), b, {}, p); }
    // The position may lie outside the window, with negative coordinates too; several tests rely
    // on that to imitate a release after the pointer has left.
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(Win(), b, {}, p);
    }
    void Move(QPoint p) { QTest::mouseMove(Win(), p); }
    // Press and release are separate because the press selects a block and the release position
    // picks the direction. With two equal points it is a click in place, which can still move a
    // block larger than one cell.
    void Click(QPoint press, QPoint release) {
        Press(press);
        Release(release);
    }
    // Centre of one cell, not of a whole block: column 3, row 4 gives (190, 240). For a block of
    // several cells the choice of cell matters, since the press and release are judged from the
    // anchor.
    static QPoint CellCentre(int c, int r) { return {15 + 50 * c + 25, 15 + 50 * r + 25}; }

private Q_SLOTS:
    // Order matters: the window reads its remembered layout when it is constructed, so module
    // state, settings and unsaved records are cleared before that.
    void init() {
        ResetModuleState();
        QSettings().clear(); // no records left from another test
        // Records that could not be written are kept in memory beyond the life of a window, so
        // clearing the settings alone would let them leak into the next test.
        TRecords::ForgetUnsaved();
        Form = std::make_unique<TForm1>();
        Form->show();
        // Input is sent to the native window, so the test must wait until it is really shown; on a
        // timeout the test fails here rather than at some later click.
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }
    void cleanup() { Form.reset(); }

    void windowIsSmallBorderlessOnTopAndCentred() {
        // Four cells of 50 plus two margins of 15 make 230, five cells plus the margins make 280.
        // Equal minimum and maximum sizes keep the window from being resized, which would break
        // the fixed pixel positions used throughout.
        QCOMPARE(Form->size(), QSize(230, 280));
        QCOMPARE(Form->minimumSize(), QSize(230, 280));
        QCOMPARE(Form->maximumSize(), QSize(230, 280));
        QVERIFY(Form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // virtualGeometry spans all screens of the desktop, so the window is centred on the whole
        // of it. Its origin need not be (0, 0), hence the added desk.x() and desk.y().
        const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
        QCOMPARE(Form->pos(),
                 QPoint(desk.x() + (desk.width() - 230) / 2, desk.y() + (desk.height() - 280) / 2));
        QCOMPARE(Form->windowTitle(), QStringLiteral("Quarrow★☆★Kelvane☆★☆"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Quarrow★☆★Kelvane☆★☆"));
        QCOMPARE(Win()->title(), QStringLiteral("Quarrow★☆★Kelvane☆★☆"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Kelvane"));
        QVERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(!QApplication::windowIcon().pixmap(64, 64).isNull());
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
    }

    void scriptIsStoredInTheHiddenList() {
        QVERIFY(!Form->ListBox1->isVisible());
        QVERIFY(Form->ListBox1->isHidden());
        // Each line is a block, then the column and row of the anchor it moves to: "7 1 4" puts
        // block 7 on column 1, row 4. The last line brings block 1 to column 1, row 3, the winning
        // place. The list's current row serves as the demo's position in the script.
        QCOMPARE(Form->ListBox1->count(), 122);
        QCOMPARE(Form->ListBox1->item(0)->text(), QStringLiteral("7 1 4"));
        QCOMPARE(Form->ListBox1->item(121)->text(), QStringLiteral("1 1 3"));
    }

    void pixelToCellTruncatesTowardZero_data() {
        QTest::addColumn<int>("pixel");
        QTest::addColumn<int>("cell");
        // The values fit (pixel - 15) / 50 with integer division, and sit on both sides of each
        // step. Pixel -34 gives -49 / 50 = 0 but -35 gives -1, so the near margin counts as column
        // or row 0. The far margin does not get that: 215 gives 4, which is off the board
        // horizontally.
        const int table[][2] = {{-85, -2}, {-84, -1}, {-35, -1}, {-34, 0}, {0, 0},
                                {14, 0},   {15, 0},   {64, 0},   {65, 1},  {114, 1},
                                {115, 2},  {164, 2},  {165, 3},  {214, 3}, {215, 4},
                                {229, 4},  {264, 4},  {265, 5},  {279, 5}};
        for (const auto& row : table) {
            QTest::addRow("%d", row[0]) << row[0] << row[1];
        }
    }
    void pixelToCellTruncatesTowardZero() {
        QFETCH(int, pixel);
        QFETCH(int, cell);
        QCOMPARE(PixelToCell(pixel), cell);
    }

    void pressSelectsTheCellUnderThePointer_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("selection");
        QTest::newRow("left margin, block 7") << QPoint(3, 240) << QPoint(0, 4);
        QTest::newRow("top margin") << QPoint(150, 2) << QPoint(1, 0);
        // A press on a covered cell selects the anchor of the covering block. (110, 110) is cell
        // (1, 1), which belongs to block 1, so the selection becomes (1, 0); (140, 120) is cell
        // (2, 2), the right half of block 6 at (1, 2).
        QTest::newRow("lower-right of the big block") << QPoint(110, 110) << QPoint(1, 0);
        QTest::newRow("right half of the wide block") << QPoint(140, 120) << QPoint(1, 2);
        QTest::newRow("last board pixel") << QPoint(214, 264) << QPoint(3, 4);
        // Presses past the board keep their raw cell, here column 4, which does not exist. The
        // selection may thus point off the board, and code that uses it has to allow for that.
        QTest::newRow("right margin") << QPoint(215, 100) << QPoint(4, 1);
        QTest::newRow("bottom margin") << QPoint(100, 265) << QPoint(1, 5);
        QTest::newRow("bottom-right corner") << QPoint(229, 279) << QPoint(4, 5);
    }
    void pressSelectsTheCellUnderThePointer() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, selection);
        Press(press);
        QCOMPARE(QPoint(SelCol, SelRow), selection);
        Release(press);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        // Summing the four direction flags checks them in one comparison: 0 means that none is
        // left set after the release. Tests that run in the demo expect 4, every direction open.
        QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                     Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                 0);
    }

    void releaseMovesTheSelectedBlock_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QString>("after");
        const QString seven = QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0");
        const QString zero = QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . 0 .");
        QTest::newRow("block 7 onto the next cell")
            << CellCentre(0, 4) << CellCentre(1, 4) << seven;
        QTest::newRow("release on the anchor")
            << CellCentre(0, 4) << QPoint(20, 220) << QString::fromLatin1(StartLayout);
        QTest::newRow("press in the left margin") << QPoint(5, 240) << CellCentre(1, 4) << seven;
        // Distance does not matter, just the direction from the anchor: x = 900 works out to
        // column 17, yet block 7 moves a single cell to the right.
        QTest::newRow("release far outside, right")
            << CellCentre(0, 4) << QPoint(900, 240) << seven;
        QTest::newRow("release far outside, left") << CellCentre(3, 4) << QPoint(-400, 240) << zero;
        // The release lies to the left and below. Block 0 is already in the bottom row and cannot
        // go down, so the step to the left is the one that counts.
        QTest::newRow("release outside, below-left")
            << CellCentre(3, 4) << QPoint(-60, 300) << zero;
        // On its way up-left the held pointer passes x < 15, y < 15: that
        // is a drag by the corner, and its release moves nothing.
        QTest::newRow("release outside, above-left")
            << CellCentre(3, 4) << QPoint(-60, -60) << QString::fromLatin1(StartLayout);
        QTest::newRow("right margin press does nothing")
            << QPoint(220, 240) << QPoint(-400, 240) << QString::fromLatin1(StartLayout);
        QTest::newRow("bottom margin press does nothing")
            << QPoint(190, 270) << QPoint(-400, 240) << QString::fromLatin1(StartLayout);
        QTest::newRow("empty cell press does nothing")
            << CellCentre(1, 4) << CellCentre(0, 4) << QString::fromLatin1(StartLayout);
    }
    void releaseMovesTheSelectedBlock() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QString, after);
        Click(press, release);
        QCOMPARE(Picture(Form->Puzzle()), after);
        // The flags are set by the press and cleared by the release. When the release lies in the
        // drag corner it is swallowed, the flags from the press remain, and this check would not
        // hold.
        if (release.x() >= DragCorner || release.y() >= DragCorner) {
            // Cleared by the release (a drag's release never comes through).
            QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                         Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                     0);
        }
        const QImage shown = Shown(*Form);
        QCOMPARE(FirstDifference(shown, ExpectedPicture(Form->Puzzle())), QString());
    }

    void rightButtonNeverSelectsOrMoves() {
        // The selection and flag are planted so that a mistake would show: the right button acts
        // at column 0, to the left of block 0, and would push that block left if it were treated
        // like the left button.
        SelCol = 3;
        SelRow = 4; // block 0, which could move left
        Form->Puzzle().CanMoveLeft = 1;
        Press(CellCentre(0, 4), Qt::RightButton);
        QCOMPARE(QPoint(SelCol, SelRow), QPoint(3, 4));
        Release(CellCentre(0, 4), Qt::RightButton);
        // A right release opens the menu. Left open, the popup would take the mouse input that
        // follows.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(QPoint(SelCol, SelRow), QPoint(3, 4));
        QCOMPARE(Form->Puzzle().CanMoveLeft, 1);
    }

    void rightClickOpensTheMenuAtThePointerOnTheRelease() {
        // The press opens nothing (the platform's own context-menu event on a
        // press included), so the pointer's drift until the release cannot
        // pick an entry; the release opens the menu where it happens.
        const QPoint local(100, 150);
        Press(local, Qt::RightButton);
        // Some platforms send their own context-menu event at the press. It is delivered by hand
        // here because QTest's mouse events do not stand in for it, and the form must ignore it
        // when its reason is Mouse.
        QContextMenuEvent onPress(QContextMenuEvent::Mouse, local, Form->mapToGlobal(local));
        QCoreApplication::sendEvent(Form.get(), &onPress);
        QVERIFY(!Form->PopupMenu1->isVisible());
        // The release is moved to (130, 190) so that the check of the menu position can tell the
        // release point from the press point.
        const QPoint released = local + QPoint(30, 40);
        Move(released);
        Release(released, Qt::RightButton);
        QTRY_VERIFY(Form->PopupMenu1->isVisible());
        QCOMPARE(Form->PopupMenu1->pos(), Form->mapToGlobal(released));
        Form->PopupMenu1->close();
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QVERIFY(Form->isVisible());
        // The keyboard's menu key still opens it at once.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, local, Form->mapToGlobal(local));
        QCoreApplication::sendEvent(Form.get(), &key);
        QTRY_VERIFY(Form->PopupMenu1->isVisible());
        Form->PopupMenu1->close();
    }

    void doubleClickActsAsTwoClicks() {
        // Block 4's lower half, with the cell below it free: the first click
        // moves it down; the second press then lands on its new anchor.
        Click(CellCentre(0, 4), CellCentre(1, 4));
        // QTest sends press, release, press, release. The first pair takes block 4 from row 2 to
        // row 3. The second press at the same pixel now hits its anchor, hence the selection (0,
        // 3), and the block stays because the bottom edge is below it.
        QTest::mouseDClick(Win(), Qt::LeftButton, {}, CellCentre(0, 3));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / . 6 # 5 / 4 8 9 # / # 7 . 0"));
        QCOMPARE(QPoint(SelCol, SelRow), QPoint(0, 3));
    }

    void cornerDragMovesTheWindowAndSwallowsItsRelease() {
        // Block 0 may move left; a release in the corner would move it.
        const QPoint start = Form->pos();
        // The press opens the left direction for block 0, so a release in the corner that got
        // through to the game would visibly move it.
        Press(CellCentre(3, 4));
        QCOMPARE(Form->Puzzle().CanMoveLeft, 1);
        Move(QPoint(100, 100));
        QCOMPARE(Form->pos(), start);
        Move(QPoint(5, 5)); // into the corner: the drag begins
        Move(QPoint(25, 15));
        // The window follows the pointer from where the drag began: (25, 15) less (5, 5) is a
        // shift of (20, 10). The check retries because a move may take a moment to arrive.
        QTRY_COMPARE(Form->pos(), start + QPoint(20, 10));
        Release(QPoint(5, 5));
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        // The next press and release are ordinary ones.
        Move(QPoint(60, 60));
        // With no button held the pointer no longer pulls the window, which shows that the release
        // ended the drag even though the game did not see it.
        QCOMPARE(Form->pos(), start + QPoint(20, 10));
        Click(CellCentre(3, 4), CellCentre(2, 4));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . 0 ."));
    }

    void cornerDragDuringTheDemoPlaysNoLine() {
        Form->menudemoClick();
        Press(QPoint(5, 5));
        Move(QPoint(8, 9));
        Release(QPoint(8, 9));
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(Form->ListBox1->currentRow(), 0);
        Click(CellCentre(2, 2), CellCentre(2, 2));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0"));
    }

    void menuHasTheCaptionsInOrder() {
        const QList<QAction*> actions = Form->PopupMenu1->actions();
        QCOMPARE(actions.size(), 6);
        // Compares the action objects themselves, so a reordered menu fails even if two captions
        // happen to be alike. Positions 1 and 4 are the separators, with empty texts.
        const QList<QAction*> named = {Form->menuabout, Form->N1, Form->menurestar,
                                       Form->menudemo,  Form->N4, Form->menuClose};
        QCOMPARE(actions, named);
        const QStringList captions = {
            QStringLiteral("★K☆K★"),    QString(), QStringLiteral("开始游戏"),
            QStringLiteral("开始演示"), QString(), QStringLiteral("结束游戏")};
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->isSeparator(), i == 1 || i == 4);
            QCOMPARE(actions[i]->text(), captions[i]);
            QVERIFY(actions[i]->isEnabled());
            QVERIFY(actions[i]->isVisible());
            QVERIFY(actions[i]->shortcut().isEmpty());
        }
    }

    void aboutEntryDoesNothing() {
        // A move is made first so that the board differs from the start layout; otherwise an entry
        // that restarted the game by mistake would go unnoticed.
        Click(CellCentre(0, 4), CellCentre(1, 4));
        const QString before = Picture(Form->Puzzle());
        // Block 8 is walled in once block 7 stands below it, so the press selects it but opens no
        // direction. That is why the flags are expected to be 0 although no release has followed.
        Press(CellCentre(1, 3));
        Form->menuabout->trigger();
        QCOMPARE(Picture(Form->Puzzle()), before);
        QCOMPARE(QPoint(SelCol, SelRow), QPoint(1, 3));
        QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                     Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                 0);
        QVERIFY(Form->isVisible());
    }

    void restartEndsTheDemoInTheStartLayout() {
        Form->menudemo->trigger();
        // Two clicks play two script lines, so there is a demo under way and a changed board for
        // the restart to undo.
        Click(CellCentre(2, 2), CellCentre(2, 2));
        Click(CellCentre(2, 2), CellCentre(2, 2));
        QVERIFY(Picture(Form->Puzzle()) != QString::fromLatin1(StartLayout));
        Form->menurestar->trigger();
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QVERIFY(!DemoMode);
        QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                     Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                 0);
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        // Presses work by hand again.
        Click(CellCentre(0, 4), CellCentre(1, 4));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0"));
    }

    void demoDiscardsAHalfPlayedGameAndIgnoresPresses() {
        Click(CellCentre(3, 4), CellCentre(2, 4));
        // Leaves the selection at (4, 1), off the board. Starting the demo does not touch it, so
        // the check further down can show that presses in the demo select nothing.
        Press(QPoint(220, 100)); // right margin: selection off the board
        Form->menudemo->trigger();
        QVERIFY(DemoMode);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(Form->ListBox1->currentRow(), 0);
        // The demo opens every direction, because its moves come from the script and not from a
        // press that would have worked out the free sides.
        QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                     Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                 4);
        // Presses neither select nor move; right releases play nothing.
        Press(CellCentre(1, 3));
        QCOMPARE(QPoint(SelCol, SelRow), QPoint(4, 1));
        Release(CellCentre(1, 3), Qt::RightButton);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        // The first left release, wherever it is, moves block 7 onto (1, 4).
        Release(QPoint(-300, 900));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0"));
        // After a played line the selection is the cell the block came from, (0, 4), not the one
        // it moved to, and the script position has advanced by one.
        QCOMPARE(QPoint(SelCol, SelRow), QPoint(0, 4));
        QCOMPARE(Form->ListBox1->currentRow(), 1);
        QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                     Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                 4);
    }

    void demoPlaysToTheWinAndResets() {
        Form->menudemo->trigger();
        // Anywhere in or around the window, but never through the drag corner.
        const QPoint spots[] = {CellCentre(2, 2), QPoint(3, 200), QPoint(-50, 100),
                                QPoint(228, 278), QPoint(100, -30)};
        // The script has 122 lines, so 121 rounds stop one short of the win. Press and release use
        // different spots: round 4 presses at (100, -30) and releases at (3, 200). None of the
        // spots has both x and y below 15, so no round turns into a drag and loses its line.
        for (int i = 0; i < 121; ++i) {
            Press(spots[i % 5]);
            Release(spots[(i + 2) % 5]);
        }
        // Block 1 stands at column 0, row 3 with both cells to its right free, so the last line
        // moves it to column 1 and wins.
        QCOMPARE(Form->Puzzle().Board[0][3], 1);
        QCOMPARE(Form->Puzzle().Board[2][3], CellEmpty);
        QCOMPARE(Form->Puzzle().Board[2][4], CellEmpty);
        QVERIFY(DemoMode);

        TSeenBox seen;
        // Created just before the winning click, which blocks in the modal box until this closer
        // answers it.
        TBoxCloser closer(*Form, seen);
        Click(CellCentre(1, 1), CellCentre(1, 1));
        QCOMPARE(seen.Count, 1);
        QCOMPARE(seen.BoardWhileShown,
                 QStringLiteral("4 2 3 5 / # # # # / 9 8 6 # / . 1 # 0 / . # # 7"));
        QCOMPARE(FirstDifference(seen.PictureWhileShown, ExpectedPicture(seen.BoardWhileShown)),
                 QString());

        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QVERIFY(!DemoMode);
        QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                     Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                 0);
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        QCOMPARE(TRecords::Best(0).Unaided, 0);
        QCOMPARE(TRecords::Best(0).Helped, 0); // the demo's win is no record of the player's
        // Played out: a further release plays nothing, and presses are ordinary.
        QVERIFY(Form->ListBox1->currentRow() < 0 || Form->ListBox1->currentRow() >= 122);
        Click(CellCentre(0, 4), CellCentre(1, 4));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0"));
    }

    void winMessageIsModalWithOneOkAndTheTitle() {
        Load(Form->Puzzle(), QStringLiteral("2 6 # 3 / # 7 8 # / 4 1 # 5 / # # # # / 9 . . 0"));
        TSeenBox seen;
        TBoxCloser closer(*Form, seen);
        // Press and release share a cell, yet block 1 moves: its anchor is (1, 2), and the clicked
        // cell (2, 3) lies one to the right and one down. The right side is closed by block 5 and
        // the cells below are free, so it goes down onto the winning place.
        Click(CellCentre(2, 3), CellCentre(2, 3)); // lower-right quarter: down
        QCOMPARE(seen.Count, 1);
        QCOMPARE(seen.Title, QStringLiteral("Quarrow★☆★Kelvane☆★☆"));
        QCOMPARE(seen.Text, QStringLiteral("  终于走出来啦！  一身大汗咧！"));
        QCOMPARE(seen.Buttons, 1);
        QVERIFY(seen.OkOnly);
        QCOMPARE(seen.BoardWhileShown,
                 QStringLiteral("2 6 # 3 / # 7 8 # / 4 . . 5 / # 1 # # / 9 # # 0"));
        QCOMPARE(FirstDifference(seen.PictureWhileShown, ExpectedPicture(seen.BoardWhileShown)),
                 QString());
        // Answering the box sets out the start layout, so the loaded position must be gone from
        // both the board and the picture.
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
    }

    void drawBoardComposesBackgroundAndBlocks_data() {
        QTest::addColumn<QString>("board");
        QTest::newRow("start") << QString::fromLatin1(StartLayout);
        QTest::newRow("solved") << QStringLiteral(
            "4 2 3 5 / # # # # / 9 8 6 # / . 1 # 0 / . # # 7");
        QTest::newRow("empty cells and edges")
            << QStringLiteral("8 . 2 3 / . 7 # # / 4 1 # 5 / # # # # / 9 6 # 0");
    }
    void drawBoardComposesBackgroundAndBlocks() {
        QFETCH(QString, board);
        Load(Form->Puzzle(), board);
        const QImage expected = ExpectedPicture(Form->Puzzle());
        // Checked twice: ComposeBoard gives the bare board picture, Shown what the paint event
        // draws. With no hint, outline or overlay active the two have to agree with the same
        // reference.
        QCOMPARE(FirstDifference(Form->ComposeBoard(), expected), QString());
        QCOMPARE(FirstDifference(Shown(*Form), expected), QString());
        // The four small blocks share one picture.
        const QImage shown = Shown(*Form);
        QCOMPARE(shown.copy(15, 15, 50, 50), expected.copy(15, 15, 50, 50));
    }

    // The atlas decodes BITBACK once and copies rows, and the window's picture
    // copies again only the cells a move changed; before, every draw decoded
    // the resource and composed with QPainter. All ways, and the pixel-by-
    // pixel reference, on every layout, along a random walk and on cells that
    // are no board (blocks reaching past the picture's edge).
    void atlasDrawsWhatDecodingEachTimeDrew() {
        // The earlier way of drawing, kept as a reference: load the bitmap anew and compose with
        // QPainter. Source composition copies pixels without blending, and the painter clips
        // blocks that reach past the edge.
        const auto asBefore = [](const TCells& cells) {
            const QImage back(BitbackResource);
            QImage picture(FormWidth, FormHeight, QImage::Format_RGB32);
            picture.fill(Qt::black);
            QPainter painter(&picture);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(0, 0), back, BackgroundSourceRect);
            for (int c = 0; c < BoardColumns; ++c) {
                for (int r = 0; r < BoardRows; ++r) {
                    if (IsBlockNumber(cells[c][r])) {
                        painter.drawImage(QPoint(50 * c + 15, 50 * r + 15), back,
                                          BlockSourceRect(cells[c][r]));
                    }
                }
            }
            return picture;
        };
        const TPictureAtlas atlas;
        // reused and kept live across all checks on purpose. Pixels left over from the previous
        // board, or a changed cell that was not redrawn, would show as a difference on the next
        // one.
        QImage reused;
        TBoardPicture kept;
        // Runs the three drawing paths on one set of cells: composing into an existing image,
        // composing a new one, and updating the kept picture. The verify macros return from the
        // lambda alone, so a failure is recorded and the caller goes on; the text passed in names
        // the board.
        const auto check = [&](const TCells& cells, const QString& what) {
            const QImage before = asBefore(cells);
            atlas.Compose(cells, reused);
            QVERIFY2(reused == before, qPrintable(what + u' ' + FirstDifference(reused, before)));
            QCOMPARE(atlas.Compose(cells), before);
            const QImage& updated = kept.Update(atlas, cells);
            QVERIFY2(updated == before, qPrintable(what + QStringLiteral(" kept: ") +
                                                   FirstDifference(updated, before)));
        };
        TPuzzleBoard board;
        for (std::size_t i = 0; i < Layouts().size(); ++i) {
            board.SetLayout(i);
            board.ResetBoard();
            check(board.Board, QStringLiteral("layout %1").arg(i + 1));
            QCOMPARE(FirstDifference(atlas.Compose(board.Board), ExpectedPicture(board)),
                     QString());
        }
        board.SetLayout(0);
        board.ResetBoard();
        std::uint32_t seed = 7;
        for (int step = 0; step < 300; ++step) {
            // A fixed start and wrapping 32-bit arithmetic give the same walk on every run. The
            // first step works out as block 7 with both offsets -1. Block numbers cover 0 to 9 and
            // offsets -1 to 1, and the pictures are compared after each attempt, whether or not
            // the board changed.
            seed = seed * 1103515245u + 12345u;
            board.SlideBlock(static_cast<std::int32_t>((seed >> 8) % 10),
                             static_cast<int>((seed >> 16) % 3) - 1,
                             static_cast<int>((seed >> 20) % 3) - 1);
            check(board.Board, QStringLiteral("step %1").arg(step));
        }
        TCells edges{};
        for (auto& column : edges) {
            for (auto& cell : column) {
                cell = CellEmpty;
            }
        }
        // Block 1 is two cells wide and high, so from the last cell it reaches past the right and
        // bottom edges; block 6 passes the right edge and block 2 the bottom. 88 and -7 are
        // numbers that no block in these layouts has.
        edges[3][4] = 1;
        edges[3][0] = 6;
        edges[0][4] = 2;
        edges[2][4] = 88;
        edges[1][1] = -7;
        check(edges, QStringLiteral("edges"));
        // From no board back to one, and the window's own paint after moves.
        board.ResetBoard();
        check(board.Board, QStringLiteral("start again"));
        Click(CellCentre(0, 4), CellCentre(1, 4));
        Click(CellCentre(1, 4), CellCentre(1, 3));
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
    }

    void bitbackIsA24BitBitmapOfTheRightSize() {
        QFile file(QStringLiteral(":/quarrow/BITBACK.bmp"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The two fixed headers of a bitmap file, 14 and 40 bytes, have to be there before the
        // fields below are read by offset.
        QVERIFY(bytes.size() >= 54);
        // Bitmap headers store numbers with the low byte first, whatever the machine. Each byte
        // passes through quint8 because char may be signed: the width 430 is the bytes 174 and 1,
        // and 174 would otherwise turn negative and fill the upper bits.
        auto le32 = [&](int at) {
            return static_cast<quint32>(static_cast<quint8>(bytes[at])) |
                   static_cast<quint32>(static_cast<quint8>(bytes[at + 1])) << 8 |
                   static_cast<quint32>(static_cast<quint8>(bytes[at + 2])) << 16 |
                   static_cast<quint32>(static_cast<quint8>(bytes[at + 3])) << 24;
        };
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        QCOMPARE(le32(18), 430u);
        QCOMPARE(le32(22), 280u);
        QCOMPARE(static_cast<int>(static_cast<quint8>(bytes[28])), 24);
        QCOMPARE(le32(30), 0u); // uncompressed
        // The board's exit: the bottom edge is open below columns 1 and 2 and
        // framed below columns 0 and 3.
        const QImage back(QStringLiteral(":/quarrow/BITBACK.bmp"));
        // The background starts at x = 200, so these are window columns 75 and 40, below board
        // columns 1 and 0. Row 277 lies in the bottom margin, which begins at 265. The comparison
        // with x = 155 covers board column 2.
        const QRgb openBelow1 = back.pixel(200 + 75, 277);
        const QRgb frameBelow0 = back.pixel(200 + 40, 277);
        QVERIFY(openBelow1 != frameBelow0);
        QCOMPARE(back.pixel(200 + 75, 277), back.pixel(200 + 155, 277));
    }

    void chineseTextsRenderAsGlyphs() {
        QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
        // With no CJK font every character falls back to the same empty box.
        auto render = [&](const QString& text) {
            QImage image(40, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(Form->PopupMenu1->font());
            painter.setPen(Qt::black);
            painter.drawText(image.rect(), Qt::AlignCenter, text);
            return image;
        };
        const QImage zhong = render(QStringLiteral("终"));
        const QImage yu = render(QStringLiteral("于"));
        // U+E000 is a private-use character with no standard glyph, so it stands for the fallback
        // box. Two different characters that differ from each other and from it must have been
        // drawn as real glyphs.
        const QImage box = render(QString(QChar(0xE000)));
        QVERIFY(zhong != yu);
        QVERIFY(zhong != box);
        QVERIFY(yu != box);
    }

    void undoAndRedoKeysReplayTheMoves() {
        const QString seven = QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0");
        Click(CellCentre(0, 4), CellCentre(1, 4));
        QCOMPARE(Picture(Form->Puzzle()), seven);
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        // Ctrl+Shift+Z and Ctrl+Y both redo. After each key the painted picture is compared as
        // well as the board, so a move that was replayed without a repaint would fail.
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Picture(Form->Puzzle()), seven);
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(Form.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Picture(Form->Puzzle()), seven);
        // Z alone, or with Alt, is no undo.
        QTest::keyClick(Form.get(), Qt::Key_Z);
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(Picture(Form->Puzzle()), seven);
        // A restart clears the history; the demo blocks the keys.
        Form->menurestar->trigger();
        QTest::keyClick(Form.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        Form->menudemo->trigger();
        Click(CellCentre(2, 2), CellCentre(2, 2));
        QCOMPARE(Picture(Form->Puzzle()), seven);
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Picture(Form->Puzzle()), seven);
        // Still 1: the refused undo neither took the played move back nor moved the script
        // position.
        QCOMPARE(Form->ListBox1->currentRow(), 1);
    }

    void hintOutlinesTheNextBlockAndCountsUntilTheNextPressOrKey() {
        Click(CellCentre(0, 4), CellCentre(1, 4)); // one move made
        const QImage plain = Shown(*Form);
        QTest::keyClick(Form.get(), Qt::Key_H);
        QVERIFY(Form->HintShown());
        // From here the shortest way is the start's 116 less this move, or
        // back by one: the solver is checked against a search of its own in
        // the rules' tests; here the window must show its first move.
        const TSolution s = Solve(Form->Puzzle().Board);
        QCOMPARE(s.Status, TSolution::TStatus::Found);
        QCOMPARE(Form->HintText(), QStringLiteral("已走 1 步，最少还需 %1 步").arg(s.Moves.size()));
        std::int32_t c = 0;
        std::int32_t r = 0;
        QVERIFY(Form->Puzzle().FindAnchor(s.Moves.front().Block, c, r));
        const QImage hinted = Shown(*Form);
        // The outline lies on the block's edge; the rest of the board outside
        // the block, the arrow and the band is as before.
        const QRect block(15 + 50 * c, 15 + 50 * r, 50 * BlockSize(s.Moves.front().Block).Width,
                          50 * BlockSize(s.Moves.front().Block).Height);
        QVERIFY(hinted.pixel(block.left() + 3, block.center().y()) !=
                plain.pixel(block.left() + 3, block.center().y()));
        QVERIFY(hinted.pixel(block.center().x(), block.top() + 3) !=
                plain.pixel(block.center().x(), block.top() + 3));
        // The arrow runs from the block's centre toward its target.
        const QPoint arrow =
            block.center() + QPoint(s.Moves.front().Column - c, s.Moves.front().Row - r) * 30;
        QVERIFY(hinted.pixel(arrow) != plain.pixel(arrow));
        QVERIFY(hinted.copy(0, 256, 230, 24) != plain.copy(0, 256, 230, 24));
        // Both sides look at window pixel (115, 17), near the top of the board. It must be
        // unchanged unless the hinted block covers it, that is, unless the block is in the top row
        // (top edge 15) and spans x = 115. The right-hand side states just that condition.
        QCOMPARE(hinted.copy(15, 15, 200, 30).pixel(100, 2) == plain.pixel(115, 17),
                 block.top() > 20 || block.left() > 115 || block.right() < 115);
        // Any key ends it; so does a press (F1 shows it too).
        QTest::keyClick(Form.get(), Qt::Key_Shift);
        QVERIFY(!Form->HintShown());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        QTest::keyClick(Form.get(), Qt::Key_F1);
        QVERIFY(Form->HintShown());
        // A press in the right margin selects no block, so it shows that the press itself ends the
        // hint and not a move that follows.
        Press(QPoint(220, 100));
        QVERIFY(!Form->HintShown());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
    }

    void hintSaysSoOnASolvedOrUnsolvableBoard() {
        Load(Form->Puzzle(), QStringLiteral("4 2 3 5 / # # # # / 9 8 6 # / . 1 # 0 / . # # 7"));
        QTest::keyClick(Form.get(), Qt::Key_H);
        QCOMPARE(Form->HintText(), QStringLiteral("已经解开"));
        Load(Form->Puzzle(), QStringLiteral("6 # 9 7 / 1 # 0 5 / # # 4 # / 2 . # 3 / # . 8 #"));
        // Asking again while a hint is up works out a new one for the board as it now stands; the
        // key does not merely switch the old text off.
        QTest::keyClick(Form.get(), Qt::Key_H);
        QCOMPARE(Form->HintText(), QStringLiteral("此局无解"));
        QVERIFY(Shown(*Form).copy(0, 256, 230, 24) !=
                ExpectedPicture(Form->Puzzle()).copy(0, 256, 230, 24));
    }

    void keyboardPlayWalksOutlinesAndMovesLikeTheMouse() {
        QCOMPARE(Form->KeyBlock(), -1);
        QTest::keyClick(Form.get(), Qt::Key_Tab);
        // The walk follows the anchors in reading order, 2 1 3 4 6 5 8 9 7 0, and wraps at both
        // ends. Stepping back from 2 therefore reaches 0, and once more reaches 7. KeyBlock() is
        // -1 while no block is held.
        QCOMPARE(Form->KeyBlock(), 2);
        // The outline shows on block 2's edge, and only while a block is held.
        QVERIFY(Shown(*Form).pixel(17, 60) != ExpectedPicture(Form->Puzzle()).pixel(17, 60));
        QTest::keyClick(Form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Form->KeyBlock(), 0);
        QTest::keyClick(Form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Form->KeyBlock(), 7);
        QTest::keyClick(Form.get(), Qt::Key_Up);   // block 4 is in the way
        QTest::keyClick(Form.get(), Qt::Key_Left); // the board's edge
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QTest::keyClick(Form.get(), Qt::Key_Right);
        const QString seven = QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0");
        QCOMPARE(Picture(Form->Puzzle()), seven);
        // Blocked attempts must not enter the history: of the three arrow keys pressed, the one
        // that moved the block counts.
        QCOMPARE(Form->Puzzle().History().MovesMade(), 1U);
        QCOMPARE(Form->Puzzle().CanMoveRight + Form->Puzzle().CanMoveUp +
                     Form->Puzzle().CanMoveLeft + Form->Puzzle().CanMoveDown,
                 0);
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        QCOMPARE(Form->KeyBlock(), -1);
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        // Once Esc has let go of the block, an arrow key has nothing to move even though the cell
        // beside block 7 is free.
        QTest::keyClick(Form.get(), Qt::Key_Right);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));

        // A keyboard move that wins shows the win box and resets, as a click's would.
        Load(Form->Puzzle(), QStringLiteral("2 6 # 3 / # 7 8 # / 4 1 # 5 / # # # # / 9 . . 0"));
        TSeenBox seen;
        TBoxCloser closer(*Form, seen);
        // The bound keeps a broken walk from looping for ever; ten blocks fit into twelve presses.
        // In this layout block 1 is the seventh in reading order.
        for (int i = 0; i < 12 && Form->KeyBlock() != 1; ++i) {
            QTest::keyClick(Form.get(), Qt::Key_Tab);
        }
        QCOMPARE(Form->KeyBlock(), 1);
        QTest::keyClick(Form.get(), Qt::Key_Down);
        QCOMPARE(seen.Count, 1);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        // The win starts a new game, so the moves of the one just finished can no longer be
        // undone.
        QVERIFY(!Form->Puzzle().History().CanUndo());
    }

    void keysAreListedOnlyWhenAsked() {
        // No tooltip over the board: it covered the hint and half the board.
        QVERIFY(Form->toolTip().isEmpty());
        const QString keys = KeyHelpText();
        for (const char* key : {"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Y", "H", "F1", "Tab", "Shift+Tab",
                                "Esc", "PageDown", "PageUp", "N", "P", "?"}) {
            QVERIFY2(keys.contains(QLatin1String(key)), key);
        }
        QTest::keyClick(Form.get(), Qt::Key_Question, Qt::ShiftModifier);
        QVERIFY(Form->KeyListShown());
        QVERIFY(Shown(*Form) != ExpectedPicture(Form->Puzzle()));
        QTest::keyClick(Form.get(), Qt::Key_Shift); // any key ends it
        QVERIFY(!Form->KeyListShown());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        // Without Shift this time: on some keyboards the question mark needs no modifier, so the
        // key must work both ways.
        QTest::keyClick(Form.get(), Qt::Key_Question);
        Press(QPoint(220, 100)); // and so does a press
        QVERIFY(!Form->KeyListShown());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
    }

    void layoutKeysSwitchAndTheOverlayNamesTheLayout() {
        const auto layouts = Layouts();
        // Until a layout is picked, no overlay: the start picture is as ever.
        QCOMPARE(Form->OverlayText(), QString());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        // Indexes count from 0 but the overlay counts from 1, so layout 1 is announced as "2/" and
        // the total. FillLayout reports trouble as text, and an empty string means the cells were
        // filled in. No record is expected, because init() cleared them and this test solves
        // nothing.
        const auto expectLayout = [&](std::size_t i) {
            TCells cells{};
            QCOMPARE(FillLayout(layouts[i].Cells, cells), std::string());
            QCOMPARE(Form->Puzzle().Layout(), i);
            QCOMPARE(LayoutRows(Form->Puzzle().Board), LayoutRows(cells));
            const QString overlay = Form->OverlayText();
            QVERIFY2(overlay.startsWith(QStringLiteral("%1/%2  %3")
                                            .arg(i + 1)
                                            .arg(layouts.size())
                                            .arg(QString::fromUtf8(layouts[i].Name))),
                     qPrintable(overlay));
            QVERIFY2(overlay.contains(QStringLiteral("最少 %1 步").arg(layouts[i].Shortest)),
                     qPrintable(overlay));
            QVERIFY2(overlay.contains(QStringLiteral("纪录 —")), qPrintable(overlay));
        };
        QTest::keyClick(Form.get(), Qt::Key_PageDown);
        expectLayout(1);
        // The overlay lies across the top of the board, the rest is the board.
        const QImage shown = Shown(*Form);
        const QImage plain = ExpectedPicture(Form->Puzzle());
        // The overlay is looked for in the top 20 pixel rows, while the rows from 40 down must
        // match the plain board. The rows between are left unchecked, so the exact height of the
        // band is not fixed here.
        QVERIFY(shown.copy(0, 0, 230, 20) != plain.copy(0, 0, 230, 20));
        QCOMPARE(shown.copy(0, 40, 230, 240), plain.copy(0, 40, 230, 240));
        QTest::keyClick(Form.get(), Qt::Key_N);
        expectLayout(2);
        QTest::keyClick(Form.get(), Qt::Key_P);
        QTest::keyClick(Form.get(), Qt::Key_PageUp);
        expectLayout(0);
        QTest::keyClick(Form.get(), Qt::Key_PageUp); // wraps round
        expectLayout(layouts.size() - 1);
        QTest::keyClick(Form.get(), Qt::Key_N, Qt::ControlModifier); // not a layout key
        expectLayout(layouts.size() - 1);

        // "开始游戏" sets out the layout being played again.
        QTest::keyClick(Form.get(), Qt::Key_PageUp);
        const std::size_t here = Form->Puzzle().Layout();
        const QString fresh = Picture(Form->Puzzle());
        // Any layout can be current here, so the solver supplies a move that is surely legal
        // instead of one written out by hand.
        const TSolution s = Solve(Form->Puzzle().Board);
        std::int32_t c = 0;
        std::int32_t r = 0;
        QVERIFY(Form->Puzzle().FindAnchor(s.Moves.front().Block, c, r));
        Click(CellCentre(c, r), CellCentre(s.Moves.front().Column, s.Moves.front().Row));
        QVERIFY(Picture(Form->Puzzle()) != fresh);
        Form->menurestar->trigger();
        QCOMPARE(Picture(Form->Puzzle()), fresh);
        expectLayout(here);

        // "开始演示" plays the original layout's script, with no overlay.
        Form->menudemo->trigger();
        QVERIFY(DemoMode);
        QCOMPARE(Form->Puzzle().Layout(), std::size_t{0});
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(Form->OverlayText(), QString());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        Click(CellCentre(2, 2), CellCentre(2, 2));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0"));
    }

    // Plays a shortest solution of the layout by mouse clicks, the last one
    // answering the win box; returns the number of moves.
    int SolveByClicks(TSeenBox& seen, int extraMoves = 0) {
        const TSolution s = Solve(Form->Puzzle().Board);
        if (s.Status != TSolution::TStatus::Found) {
            return -1;
        }
        int made = 0;
        // Whatever positive number is passed, exactly two moves are added, so callers pass 2. The
        // block ends up where it began, which keeps the solution worked out above valid.
        if (extraMoves > 0) {
            // Out and back: two moves more than the shortest.
            const TScriptLine& first = s.Moves.front();
            std::int32_t c = 0;
            std::int32_t r = 0;
            Form->Puzzle().FindAnchor(first.Block, c, r);
            Click(CellCentre(c, r), CellCentre(first.Column, first.Row));
            Click(CellCentre(first.Column, first.Row), CellCentre(c, r));
            made += 2;
        }
        // The closer must be in place before the last click of the loop, which brings up the win
        // box and returns when that has been answered.
        TBoxCloser closer(*Form, seen);
        for (const TScriptLine& move : s.Moves) {
            std::int32_t c = 0;
            std::int32_t r = 0;
            // The anchor is looked up afresh for each move, because earlier moves may have shifted
            // the same block. The solution gives the anchor's target cell, so clicking from anchor
            // to target asks for exactly that step.
            Form->Puzzle().FindAnchor(move.Block, c, r);
            Click(CellCentre(c, r), CellCentre(move.Column, move.Row));
            ++made;
        }
        return made;
    }

    void recordIsKeptOnlyAfterASolveAndReadAtTheNextStart() {
        // The tests' settings live in a folder of their own.
        QVERIFY2(QSettings().fileName().startsWith(QDir::tempPath()),
                 qPrintable(QSettings().fileName()));
        QTest::keyClick(Form.get(), Qt::Key_PageDown);
        const std::size_t easy = Form->Puzzle().Layout();
        const int shortest = Layouts()[easy].Shortest;
        // Moves that do not solve keep nothing.
        const TSolution s = Solve(Form->Puzzle().Board);
        std::int32_t c = 0;
        std::int32_t r = 0;
        Form->Puzzle().FindAnchor(s.Moves.front().Block, c, r);
        Click(CellCentre(c, r), CellCentre(s.Moves.front().Column, s.Moves.front().Row));
        QCOMPARE(TRecords::Best(easy).Unaided, 0);
        // Checks the stored keys as well as Best(), so a record written too early would be found
        // even if Best() refused to report it.
        QVERIFY(QSettings().allKeys().filter(QStringLiteral("records")).isEmpty());
        Form->menurestar->trigger();

        TSeenBox seen;
        // Two moves above the minimum on purpose, which leaves room for the better solve further
        // down.
        QCOMPARE(SolveByClicks(seen, 2), shortest + 2);
        QCOMPARE(seen.Count, 1);
        QCOMPARE(seen.Text, WinMessageText());
        QCOMPARE(TRecords::Best(easy).Unaided, shortest + 2);
        QCOMPARE(Form->RecordNote(), QString()); // a first solve beats nothing
        QVERIFY(Form->OverlayText().contains(QStringLiteral("纪录 %1 步").arg(shortest + 2)));
        QTest::keyClick(Form.get(), Qt::Key_H);
        QVERIFY2(Form->HintText().contains(QStringLiteral("纪录 %1 步").arg(shortest + 2)),
                 qPrintable(Form->HintText()));

        // The next start reads it; a better solve replaces it, and is
        // acknowledged after the (unchanged) win box.
        Form.reset();
        Form = std::make_unique<TForm1>();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->ChooseLayout(easy);
        QVERIFY(Form->OverlayText().contains(QStringLiteral("纪录 %1 步").arg(shortest + 2)));
        TSeenBox better;
        QCOMPARE(SolveByClicks(better), shortest);
        QCOMPARE(better.Count, 1);
        QCOMPARE(better.Text, WinMessageText());
        QCOMPARE(TRecords::Best(easy).Unaided, shortest);
        QCOMPARE(Form->RecordNote(),
                 QStringLiteral("新纪录：%1 步（原 %2 步）").arg(shortest).arg(shortest + 2));
        QVERIFY(Shown(*Form).copy(0, 256, 230, 24) !=
                ExpectedPicture(Form->Puzzle()).copy(0, 256, 230, 24));
        // A worse solve leaves it.
        TSeenBox worse;
        // The worse solve leaves the record alone and also clears the note about the previous one,
        // which would otherwise seem to praise this game.
        QCOMPARE(SolveByClicks(worse, 2), shortest + 2);
        QCOMPARE(TRecords::Best(easy).Unaided, shortest);
        QCOMPARE(Form->RecordNote(), QString());
        // Each layout has its own.
        QCOMPARE(TRecords::Best(0).Unaided, 0);
        QCOMPARE(TRecords::Best(0).Helped, 0);
    }

    void demoSaysForAMomentThatAKeyDoesNothing_data() {
        // Key and modifiers travel as plain int, a type QTest can store in its table without
        // registration; press() below turns them back into Qt types.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        QTest::newRow("Left") << int(Qt::Key_Left) << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0;
    }
    void demoSaysForAMomentThatAKeyDoesNothing() {
        QFETCH(int, key);
        QFETCH(int, mods);
        const auto press = [&] {
            QTest::keyClick(Form.get(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        };
        // Outside the demo the key is no note.
        press();
        QCOMPARE(Form->DemoNote(), QString());
        // Lets go of a block that Tab may just have picked up, so the demo starts from the same
        // state for every row.
        QTest::keyClick(Form.get(), Qt::Key_Escape);
        Form->menudemo->trigger();
        // The demo starts on the start picture, as ever.
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        Click(CellCentre(2, 2), CellCentre(2, 2));
        const QString board = Picture(Form->Puzzle());
        press();
        QCOMPARE(Picture(Form->Puzzle()), board);
        QVERIFY(DemoMode);
        QVERIFY2(Form->DemoNote().startsWith(QStringLiteral("演示中")),
                 qPrintable(Form->DemoNote()));
        // In the top band's place; the rest of the board as it is.
        const QRect band = TForm1::TopBand();
        const QImage shown = Shown(*Form);
        const QImage plain = ExpectedPicture(Form->Puzzle());
        QVERIFY(shown.copy(band) != plain.copy(band));
        // The region runs from the first pixel row below the band to the window's bottom edge;
        // bottom() is the band's last row, hence the 1 in both the start and the height.
        QCOMPARE(shown.copy(0, band.bottom() + 1, 230, 280 - band.bottom() - 1),
                 plain.copy(0, band.bottom() + 1, 230, 280 - band.bottom() - 1));
        // Briefly: it goes by itself, and the demo plays on.
        QTRY_COMPARE_WITH_TIMEOUT(Form->DemoNote(), QString(), DemoNoteMilliseconds * 3);
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        press();
        QVERIFY(!Form->DemoNote().isEmpty());
        Click(CellCentre(2, 2), CellCentre(2, 2)); // a press ends it too
        QCOMPARE(Form->DemoNote(), QString());
        // Two clicks have played two lines, one before the note and one that ended it. The refused
        // keys and the waiting did not advance the script.
        QCOMPARE(Form->ListBox1->currentRow(), 2);
    }

    void keysTheDemoLetThroughSayNothing() {
        Form->menudemo->trigger();
        QTest::keyClick(Form.get(), Qt::Key_Question);
        QVERIFY(Form->KeyListShown());
        QCOMPARE(Form->DemoNote(), QString());
        QTest::keyClick(Form.get(), Qt::Key_H);
        QVERIFY(Form->HintShown());
        QCOMPARE(Form->DemoNote(), QString());
        // A layout key ends the demo, as a restart does.
        QTest::keyClick(Form.get(), Qt::Key_N);
        QVERIFY(!DemoMode);
        QCOMPARE(Form->Puzzle().Layout(), std::size_t{1});
        QCOMPARE(Form->DemoNote(), QString());
    }

    void topBandLeavesTheDragCornerFreeAndShowsTheMoveCursorThere() {
        QTest::keyClick(Form.get(), Qt::Key_PageDown);
        const QImage shown = Shown(*Form);
        const QImage plain = ExpectedPicture(Form->Puzzle());
        QVERIFY(shown.copy(TForm1::TopBand()) != plain.copy(TForm1::TopBand()));
        // Pixels in the corner must stay those of the plain board, and the rectangles may not
        // overlap. The corner is where the window is grabbed, so text there would hide it.
        QCOMPARE(shown.copy(0, 0, DragCorner, DragCorner),
                 plain.copy(0, 0, DragCorner, DragCorner));
        QVERIFY(!TForm1::TopBand().intersects(QRect(0, 0, DragCorner, DragCorner)));
        QCOMPARE(Form->cursor().shape(), Qt::ArrowCursor);
        Move(QPoint(7, 7));
        QCOMPARE(Form->cursor().shape(), Qt::SizeAllCursor);
        Move(QPoint(15, 7)); // the corner is x < 15 and y < 15
        QCOMPARE(Form->cursor().shape(), Qt::ArrowCursor);
        Move(QPoint(14, 14));
        QCOMPARE(Form->cursor().shape(), Qt::SizeAllCursor);
        Move(QPoint(100, 100));
        QCOMPARE(Form->cursor().shape(), Qt::ArrowCursor);
        // Where a drag starts is as before: a held move reaching the corner.
        const QPoint start = Form->pos();
        Press(QPoint(30, 30));
        // y = 10 is inside the corner's range but x = 40 is not; both have to be below 15 for a
        // drag to begin.
        Move(QPoint(40, 10)); // above the board but not in the corner
        QCOMPARE(Form->pos(), start);
        Move(QPoint(10, 10));
        // The drag began at (10, 10), so this position shifts the window by (10, 20), counted from
        // there and not from the press at (30, 30).
        Move(QPoint(20, 30));
        QTRY_COMPARE(Form->pos(), start + QPoint(10, 20));
        Release(QPoint(20, 30));
    }

    void layoutPlayedLastIsOneKeyAwayAtTheNextStart() {
        QVERIFY(KeyHelpText().contains(QStringLiteral("<td>L</td>")));
        // A first run: nothing remembered, L does nothing.
        QCOMPARE(Form->LastLayout(), std::nullopt);
        QTest::keyClick(Form.get(), Qt::Key_L);
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(Form->OverlayText(), QString());
        // Three steps from layout 0 lead to index 3, which the overlay shows as "4/".
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(Form.get(), Qt::Key_PageDown);
        }
        const QString third = Picture(Form->Puzzle());
        // The next start is the original's start picture until a layout key.
        Form.reset();
        Form = std::make_unique<TForm1>();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QCOMPARE(Form->LastLayout(), std::optional<std::size_t>(3));
        // A remembered layout is merely offered. The new window opens on the ordinary start
        // picture without overlay, and L is what fetches the layout.
        QCOMPARE(Picture(Form->Puzzle()), QString::fromLatin1(StartLayout));
        QCOMPARE(Form->OverlayText(), QString());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        QTest::keyClick(Form.get(), Qt::Key_L);
        QCOMPARE(Form->Puzzle().Layout(), std::size_t{3});
        QCOMPARE(Picture(Form->Puzzle()), third);
        QVERIFY(Form->OverlayText().startsWith(QStringLiteral("4/")));
        // The key is kept by the layout's cells; one that names no layout
        // (a table changed, a file edited) is none.
        QSettings().setValue(LastLayoutKey, QStringLiteral("no such layout"));
        Form.reset();
        Form = std::make_unique<TForm1>();
        QCOMPARE(Form->LastLayout(), std::nullopt);
    }

    void recordsTellSolvesWithHelpFromSolvesWithout() {
        QTest::keyClick(Form.get(), Qt::Key_PageDown);
        const std::size_t easy = Form->Puzzle().Layout();
        const int shortest = Layouts()[easy].Shortest;
        QVERIFY(Form->OverlayText().endsWith(QStringLiteral("纪录 —  用帮助 —")));
        // A hint is help.
        QTest::keyClick(Form.get(), Qt::Key_H);
        TSeenBox seen;
        QCOMPARE(SolveByClicks(seen, 2), shortest + 2);
        QCOMPARE(TRecords::Best(easy).Helped, shortest + 2);
        QCOMPARE(TRecords::Best(easy).Unaided, 0);
        QVERIFY2(
            Form->OverlayText().endsWith(QStringLiteral("纪录 —  用帮助 %1 步").arg(shortest + 2)),
            qPrintable(Form->OverlayText()));
        // So is a move taken back, even when the solve is then the shortest.
        const TSolution s = Solve(Form->Puzzle().Board);
        std::int32_t c = 0;
        std::int32_t r = 0;
        Form->Puzzle().FindAnchor(s.Moves.front().Block, c, r);
        Click(CellCentre(c, r), CellCentre(s.Moves.front().Column, s.Moves.front().Row));
        // The undo brings the board back to the layout, so the solve that follows takes the fewest
        // moves, but the game has already been marked as helped.
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        TSeenBox again;
        QCOMPARE(SolveByClicks(again), shortest);
        QCOMPARE(TRecords::Best(easy).Helped, shortest);
        QCOMPARE(TRecords::Best(easy).Unaided, 0);
        QCOMPARE(
            Form->RecordNote(),
            QStringLiteral("新纪录（用帮助）：%1 步（原 %2 步）").arg(shortest).arg(shortest + 2));
        // Without help it is the other record; the band shows both.
        TSeenBox plain;
        // The win before this began a new game and so dropped the help mark. The result, two moves
        // more than the helped record, is kept because the two records are independent.
        QCOMPARE(SolveByClicks(plain, 2), shortest + 2);
        QCOMPARE(TRecords::Best(easy).Unaided, shortest + 2);
        QCOMPARE(TRecords::Best(easy).Helped, shortest);
        QVERIFY2(Form->OverlayText().endsWith(
                     QStringLiteral("纪录 %1 步  用帮助 %2 步").arg(shortest + 2).arg(shortest)),
                 qPrintable(Form->OverlayText()));
    }

    void impossibleRecordsFromTheSettingsCountAsNone() {
        const std::size_t easy = 1;
        const int shortest = Layouts()[easy].Shortest;
        const QString cells = QString::fromLatin1(Layouts()[easy].Cells);
        // One below the proven minimum, zero, a negative number and text that is no number: none
        // can be the length of a real solve. Both records are tested, and they are filed under the
        // layout's cells, not its index.
        for (const QVariant& bad :
             {QVariant(shortest - 1), QVariant(0), QVariant(-5), QVariant(QStringLiteral("ten"))}) {
            QSettings().setValue(QStringLiteral("records-unaided/") + cells, bad);
            QSettings().setValue(QStringLiteral("records/") + cells, bad);
            QCOMPARE(TRecords::Best(easy).Unaided, 0);
            QCOMPARE(TRecords::Best(easy).Helped, 0);
        }
        // And a real solve replaces it.
        Form->ChooseLayout(easy);
        TSeenBox seen;
        QCOMPARE(SolveByClicks(seen, 2), shortest + 2);
        QCOMPARE(TRecords::Best(easy).Unaided, shortest + 2);
        QCOMPARE(QSettings().value(QStringLiteral("records-unaided/") + cells).toInt(),
                 shortest + 2);
        // A record of the fewest moves itself is possible.
        QSettings().setValue(QStringLiteral("records/") + cells, shortest);
        QCOMPARE(TRecords::Best(easy).Helped, shortest);
    }

    // Runs as an unprivileged user (ctest quarrow_window_unsaved_record):
    // for root a folder's modes hide nothing.
    void recordThatCannotBeSavedIsSaidAndKeptForTheRun() {
        if (geteuid() == 0) {
            QSKIP("root writes into a read-only folder; quarrow_window_unsaved_record runs this "
                  "as user nobody");
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        // Read and execute let the folder be opened but allow no new file in it, so writing the
        // settings fails while everything else works as usual.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        // The settings file lies in a folder named after the organization, inside the path given
        // to setPath. This strips the file name; the guard below strips the organization folder
        // too, which gives back the path set in main().
        const QString before = QFileInfo(QSettings().fileName()).absolutePath();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, locked);
        // A scope guard, because a failing check returns from the middle of the test and the other
        // tests would then keep the locked path. Write permission is given back too, so that the
        // temporary folder can be removed; the guard runs before dir is destroyed.
        const auto restore = qScopeGuard([&] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               QFileInfo(before).absolutePath());
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        Form->ChooseLayout(1);
        const int shortest = Layouts()[1].Shortest;
        TSeenBox seen;
        QCOMPARE(SolveByClicks(seen), shortest);
        QCOMPARE(seen.Count, 1);
        QVERIFY2(Form->RecordNote().contains(QStringLiteral("纪录无法保存")),
                 qPrintable(Form->RecordNote()));
        QVERIFY(Shown(*Form).copy(0, 256, 230, 24) !=
                ExpectedPicture(Form->Puzzle()).copy(0, 256, 230, 24));
        QCOMPARE(TRecords::Best(1).Unaided, shortest);
        // Confirms that the record above comes from memory and that the save really failed.
        QVERIFY(!QFile::exists(QSettings().fileName()));
        // Kept for the rest of the run, also in a window made afresh.
        Form.reset();
        Form = std::make_unique<TForm1>();
        Form->ChooseLayout(1);
        QVERIFY2(Form->OverlayText().contains(QStringLiteral("纪录 %1 步").arg(shortest)),
                 qPrintable(Form->OverlayText()));
    }

    void hintEndsWhenAHeldBlockIsReleasedOntoAMove() {
        // Hold block 7, ask for the hint, release onto the free cell.
        Press(CellCentre(0, 4));
        QTest::keyClick(Form.get(), Qt::Key_H);
        QVERIFY(Form->HintShown());
        Release(CellCentre(1, 4));
        QCOMPARE(Picture(Form->Puzzle()),
                 QStringLiteral("2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0"));
        QVERIFY(!Form->HintShown());
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
        // A release that moves nothing leaves it.
        Press(CellCentre(1, 4));
        QTest::keyClick(Form.get(), Qt::Key_H);
        Release(CellCentre(1, 4));
        // The outline still describes the board as it stands, since nothing has moved, so it may
        // remain.
        QVERIFY(Form->HintShown());
    }

    void keyboardOutlineEndsWhenTheDemoStarts() {
        QTest::keyClick(Form.get(), Qt::Key_Tab);
        QCOMPARE(Form->KeyBlock(), 2);
        Form->menudemo->trigger();
        QCOMPARE(Form->KeyBlock(), -1);
        QCOMPARE(FirstDifference(Shown(*Form), ExpectedPicture(Form->Puzzle())), QString());
    }

    void winBoxIsWideEnoughForTheWholeTitle() {
        Load(Form->Puzzle(), QStringLiteral("2 6 # 3 / # 7 8 # / 4 1 # 5 / # # # # / 9 . . 0"));
        int width = 0;
        int needed = 0;
        QTimer poll;
        // A poll of its own instead of TBoxCloser, because the width has to be measured while the
        // box is up. The title is measured in bold, the wider case, and 100 pixels are required
        // beyond it for the rest of the title bar.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            QFont bold = box->font();
            bold.setBold(true);
            needed = QFontMetrics(bold).horizontalAdvance(ApplicationTitle());
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(10);
        Click(CellCentre(1, 2), CellCentre(1, 3));
        // Stays 0 if no box came up, so this failure is told apart from a box that is too narrow.
        QVERIFY(needed > 0);
        QVERIFY2(width >= needed + 100,
                 qPrintable(QStringLiteral("box %1 px, title %2 px").arg(width).arg(needed)));
        // Says that width is at least WinBoxMinimumWidth: the larger of the two equals width
        // exactly then. Written with QCOMPARE, a failure prints both numbers.
        QCOMPARE(width, std::max(width, TForm1::WinBoxMinimumWidth(QApplication::font())));
    }

    void missingResourcesAreErrorsThatNameThem() {
        // Turns an expected TResourceError into its text and gives an empty string when nothing
        // was thrown. Exceptions of another type are not caught and fail the test.
        const auto message = [](const std::function<void()>& f) {
            try {
                f();
            } catch (const TResourceError& e) {
                return QString::fromStdString(e.what());
            }
            return QString();
        };
        QVERIFY(message([] { CheckPicture(BitbackResource, QSize(430, 280)); }).isEmpty());
        QVERIFY(message([] { LoadDemoScript(ScriptResource); }).isEmpty());
        // The size passed here is invalid, so the message has to come from the missing picture
        // itself. The next case uses a picture that exists but has another size.
        QVERIFY(message([] {
                    CheckPicture(QStringLiteral(":/quarrow/nothing.bmp"), QSize());
                }).contains(QStringLiteral(":/quarrow/nothing.bmp")));
        QVERIFY(message([] {
                    CheckPicture(IconResource, QSize(430, 280));
                }).contains(QStringLiteral("not 430x280")));
        QVERIFY(message([] {
                    LoadDemoScript(QStringLiteral(":/quarrow/nothing.txt"));
                }).contains(QStringLiteral("cannot be read")));
        QTemporaryFile bad;
        QVERIFY(bad.open());
        bad.write("7 1 4\n4 0 x\n");
        // Closing writes the text out, so the loader can read it by name. The file itself stays
        // until the QTemporaryFile is destroyed at the end of the test.
        bad.close();
        QVERIFY(
            message([&] { LoadDemoScript(bad.fileName()); }).contains(QStringLiteral("line 2")));
        QTemporaryFile empty;
        QVERIFY(empty.open());
        empty.close();
        QVERIFY(
            message([&] { LoadDemoScript(empty.fileName()); }).contains(QStringLiteral("empty")));
    }

    // Last of the window tests: it runs the application's event loop to its end.
    void closeEntryEndsTheProgram() {
        // main() switches this off so that closing a test's window does not ask the application to
        // quit. Here closing the last window is what has to end exec().
        qApp->setQuitOnLastWindowClosed(true);
        // A zero timer fires once the event loop runs. Triggering the entry directly would close
        // the window before exec() had started, and nothing would be left to end the loop.
        QTimer::singleShot(0, Form.get(), [this] { Form->menuClose->trigger(); });
        QTimer guard;
        guard.setSingleShot(true);
        // Ends the loop with code 1 after ten seconds if the entry fails to close the program, so
        // a fault gives a failed comparison below and not a hung run.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        const int rc = QApplication::exec();
        qApp->setQuitOnLastWindowClosed(false);
        QCOMPARE(rc, 0);
        QVERIFY(!Form->isVisible());
    }
};

// The order of the set-up matters. The platform is chosen before QApplication reads it, and a
// value set from outside is respected. The settings paths are redirected before a QSettings object
// exists, since setPath does not affect those already created. settingsDir is declared before app
// and so is removed after it.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Records go to a folder of the run's own, never to the player's settings.
    const QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    // Sets the names from which a default-constructed QSettings derives its file, so it has to run
    // before the tests use one.
    InitApplication(app);
    // The tests destroy and recreate their windows; with this on, closing the last of them could
    // ask the application to quit in the middle of a run.
    app.setQuitOnLastWindowClosed(false);
    TestForm test;
    // qExec returns the number of failed tests, so the process ends with 0 just when none has
    // failed, which is what a test runner looks at.
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
