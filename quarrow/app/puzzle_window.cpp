// SPDX-License-Identifier: GPL-3.0-or-later
#include "puzzle_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSettings>
#include <QSpacerItem>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

// Mouse positions arrive as floating point; the pixel is the one containing
// the point. Far-off positions are clamped before conversion so that they
// cannot overflow, and still land far off the board.
int ToPixel(qreal v) {
    // floor() and not a plain cast, which rounds toward zero: -0.5 must become pixel -1, outside
    // the window, and not pixel 0.
    return static_cast<int>(std::floor(std::clamp<qreal>(v, -1.0e6, 1.0e6)));
}

} // namespace

QString ApplicationTitle() {
    return QStringLiteral("Quarrow★☆★Kelvane☆★☆");
}

QString WinMessageText() {
    return QStringLiteral("  终于走出来啦！  一身大汗咧！");
}

// Beyond the version text, the application and organization names decide where QSettings keeps the
// records, so changing either one loses sight of the stored ones.
void InitApplicationNames() {
    QCoreApplication::setApplicationName(QStringLiteral("Quarrow"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUARROW_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvane"));
}

void InitApplication(QApplication& app) {
    InitApplicationNames();
    // The display name is what the window titles and the taskbar show.
    QGuiApplication::setApplicationDisplayName(ApplicationTitle());
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kelvane.Quarrow"));
    // QIcon does not report a picture it cannot load, so the check does. QSize() is invalid, which
    // means any size will do.
    CheckPicture(IconResource, QSize());
    app.setWindowIcon(QIcon(IconResource));
}

// Returns the script as text, one move a row, after parsing each row once. The parsed values are
// thrown away: the point is to fail at startup and not in the middle of a demo.
QStringList LoadDemoScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw TResourceError("built-in demo script " + path.toStdString() +
                             " cannot be read: " + file.errorString().toStdString());
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // A file that ends in a newline yields an empty last piece when split; blank lines are
        // dropped and not treated as errors.
        if (line.isEmpty()) {
            continue;
        }
        TScriptLine parsed{};
        if (!ParseScriptLine(line.toStdString(), parsed)) {
            throw TResourceError("built-in demo script " + path.toStdString() + ": line " +
                                 std::to_string(lines.size() + 1) + " \"" + line.toStdString() +
                                 "\" is not \"block column row\"");
        }
        lines << line;
    }
    if (lines.isEmpty()) {
        throw TResourceError("built-in demo script " + path.toStdString() + " is empty");
    }
    return lines;
}

// Throws TResourceError unless the picture decodes and, when `size` is valid, has exactly that
// size. The source rectangles used for drawing are fixed pixel positions, so a picture of another
// size would be cut in the wrong places.
void CheckPicture(const QString& path, QSize size) {
    const QImage picture(path);
    if (picture.isNull()) {
        throw TResourceError("built-in picture " + path.toStdString() +
                             " is missing or cannot be decoded");
    }
    if (size.isValid() && picture.size() != size) {
        throw TResourceError("built-in picture " + path.toStdString() + " is " +
                             std::to_string(picture.width()) + "x" +
                             std::to_string(picture.height()) + ", not " +
                             std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
}

int PixelToCell(int p) {
    // Integer division rounds toward zero, so a pixel less than one cell before the margin gives
    // cell 0 too; -1 starts a full cell before it.
    return (p - BoardMargin) / CellSize;
}

namespace {
// The key is built from the layout's cells and not its index, so records stay with their layouts
// when the table is reordered. The index is not checked here; Best and Offer do that first.
QString RecordKey(std::size_t layout) {
    return QStringLiteral("records/") + QString::fromLatin1(Layouts()[layout].Cells);
}
} // namespace

// Returns 0 for "no record", which is also the answer for an index out of range.
int TRecords::Best(std::size_t layout) {
    if (layout >= Layouts().size()) {
        return 0;
    }
    bool ok = false;
    const int best = QSettings().value(RecordKey(layout)).toInt(&ok);
    // Whatever else the file holds (edited by hand, damaged) counts as none.
    return ok && best > 0 ? best : 0;
}

bool TRecords::Offer(std::size_t layout, int moves) {
    if (layout >= Layouts().size() || moves <= 0) {
        return false;
    }
    const int best = Best(layout);
    // Only a strictly better count replaces a record: with 90 stored, 90 is refused and 89 is
    // kept.
    if (best != 0 && best <= moves) {
        return false;
    }
    QSettings settings;
    settings.setValue(RecordKey(layout), moves);
    // Writes the record out at once, so it does not depend on a later flush or an orderly exit.
    settings.sync();
    return true;
}

QString KeyHelpText() {
    // A table, so the keys and what they do line up whatever the font.
    static const char16_t* const rows[][2] = {
        {u"Ctrl+Z", u"撤销"},        {u"Ctrl+Shift+Z, Ctrl+Y", u"重做"},
        {u"H, F1", u"提示"},         {u"Tab, Shift+Tab", u"选择方块"},
        {u"方向键", u"移动方块"},    {u"Esc", u"取消选择"},
        {u"PageDown, N", u"下一局"}, {u"PageUp, P", u"上一局"},
        {u"?", u"按键说明"},
    };
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='1'>");
    for (const auto& row : rows) {
        html += QStringLiteral("<tr><td>%1</td><td>&nbsp;&nbsp;&nbsp;%2</td></tr>")
                    .arg(QString::fromUtf16(row[0]), QString::fromUtf16(row[1]));
    }
    return html + QStringLiteral("</table>");
}

// Gives the part of the background picture that holds block n. It is copied without scaling, so
// its size is also the size on the board: block 1 takes 100 x 100 pixels, block 6 takes 100 x 50.
QRect BlockSourceRect(int n) {
    switch (n) {
    case 1:
        return {50, 0, 100, 100};
    case 2:
        return {0, 0, 50, 100};
    case 3:
        return {150, 0, 50, 100};
    case 4:
        return {0, 100, 50, 100};
    case 5:
        return {150, 100, 50, 100};
    case 6:
        return {50, 100, 100, 50};
    // These four share one picture and look the same on the board, though each keeps its own
    // number.
    case 0:
    case 7:
    case 8:
    case 9:
        return {0, 200, 50, 50};
    default:
        return {};
    }
}

// Game receives this window before the menu and the list box exist, so it must not call back into
// them until the body has created them. The first ResetBoard comes in FormCreate, after both.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Game(this, this) {
    // Checked before anything is built: a window without its pictures or its
    // script would open black or play no demo.
    CheckPicture(BitbackResource, QSize(430, 280));
    const QStringList script = LoadDemoScript(ScriptResource);

    PopupMenu1 = new QMenu(this);
    menuabout = new QAction(QStringLiteral("★K☆K★"), PopupMenu1);
    N1 = new QAction(PopupMenu1);
    N1->setSeparator(true);
    menurestar = new QAction(QStringLiteral("开始游戏"), PopupMenu1);
    N4 = new QAction(PopupMenu1);
    N4->setSeparator(true);
    menuClose = new QAction(QStringLiteral("结束游戏"), PopupMenu1);
    // This list is never shown. It stores the demo script: its rows are the moves and its current
    // row is the playing position, reached through LineCount, Line, Cursor and SetCursor.
    ListBox1 = new QListWidget(this);
    menudemo = new QAction(QStringLiteral("开始演示"), PopupMenu1);
    // The order here is the order in the menu, whatever order the actions were created in.
    PopupMenu1->addActions({menuabout, N1, menurestar, menudemo, N4, menuClose});
    // menuabout is enabled and does nothing.
    connect(menurestar, &QAction::triggered, this, [this] { menurestarClick(); });
    connect(menudemo, &QAction::triggered, this, [this] { menudemoClick(); });
    connect(menuClose, &QAction::triggered, this, [this] { menuCloseClick(); });

    ListBox1->hide();
    ListBox1->addItems(script);

    setWindowTitle(ApplicationTitle());
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers the whole window with an opaque picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Has to come before the centring below, which needs the fixed size set here.
    FormCreate();

    // Centred on the whole desktop, as on its first showing.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The virtual geometry spans all the monitors. Its origin can be negative, when one stands
        // left of or above the primary, so x() and y() are added to the centred offset.
        const QRect desktop = screen->virtualGeometry();
        move(desktop.x() + (desktop.width() - width()) / 2,
             desktop.y() + (desktop.height() - height()) / 2);
    }
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    setFixedSize(FormWidth, FormHeight);
    Game.ResetBoard();
}

void TForm1::FormPaint() {
    DrawBoard();
}

namespace {
TButton ToButton(Qt::MouseButton button) {
    return button == Qt::LeftButton ? TButton::Left : TButton::Other;
}
} // namespace

// Turns the pixel into a cell and passes the press on; FormMouseUp does the same for the release.
// Every button is forwarded, and Game decides what to do with Other.
void TForm1::FormMouseDown(Qt::MouseButton button, int x, int y) {
    Game.PressAt(ToButton(button), PixelToCell(x), PixelToCell(y));
}

void TForm1::FormMouseMove(Qt::MouseButtons shift, int x, int y) {
    // The window has no title bar, so its top left corner serves as the handle for moving it.
    if (shift.testFlag(Qt::LeftButton) && x < DragCorner && y < DragCorner) {
        StartWindowDrag(x, y);
    }
}

void TForm1::FormMouseUp(Qt::MouseButton button, int x, int y) {
    Game.ReleaseAt(ToButton(button), PixelToCell(x), PixelToCell(y));
}

void TForm1::menurestarClick() {
    Game.ResetBoard();
}

void TForm1::menudemoClick() {
    // The demo is no keyboard play: an outline left from before would stand
    // on whatever block happens to come under it.
    KeyboardBlock = -1;
    HintVisible = false;
    Game.StartDemo();
    update();
}

void TForm1::menuCloseClick() {
    close();
}

int TForm1::LineCount() const {
    return ListBox1->count();
}

std::string TForm1::Line(int i) const {
    return ListBox1->item(i)->text().toStdString();
}

int TForm1::Cursor() const {
    // A row past the end reads back as -1 from the list: both mean the script
    // is played out.
    return ListBox1->currentRow();
}

void TForm1::SetCursor(int row) {
    ListBox1->setCurrentRow(row);
}

// Builds the whole board in memory, background first and blocks over it, so that DrawBoard puts it
// on the screen in one step.
QImage TForm1::ComposeBoard() const {
    const QImage back(BitbackResource);
    QImage picture(FormWidth, FormHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // Source mode replaces pixels and does not blend them, so any transparency in the picture has
    // no effect.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), back, BackgroundSourceRect);
    for (int c = 0; c < BoardColumns; ++c) {
        for (int r = 0; r < BoardRows; ++r) {
            const std::int32_t n = Game.Board[c][r];
            if (IsBlockNumber(n)) {
                // The full picture is drawn with this cell as its top left corner, so cells that a
                // block merely covers must fail IsBlockNumber, or it would be drawn again,
                // shifted.
                painter.drawImage(QPoint(CellSize * c + BoardMargin, CellSize * r + BoardMargin),
                                  back, BlockSourceRect(n));
            }
        }
    }
    return picture;
}

// Works in two passes. Called outside a paint event it asks for repaint(), which runs at once and
// comes back through paintEvent and FormPaint with InPaintEvent set; that second call does the
// drawing. Qt allows painting on a widget only inside its paint event.
void TForm1::DrawBoard() {
    // Done before anything is painted, so paintEvent already sees the cleared flag when it chooses
    // the overlays.
    ForgetStaleHint();
    if (!InPaintEvent) {
        if (isVisible()) {
            repaint();
        }
        return;
    }
    const QImage picture = ComposeBoard();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture);
}

int TForm1::WinBoxMinimumWidth(const QFont& font) {
    // Window managers draw captions in a bold face, beside their buttons.
    QFont caption = font;
    caption.setBold(true);
    constexpr int FrameButtons = 160;
    return QFontMetrics(caption).horizontalAdvance(ApplicationTitle()) + FrameButtons;
}

void TForm1::ShowWinMessage() {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    WinMessageText(), QMessageBox::Ok, this);
    // The box sizes itself to its text, narrower than its caption: a spacer
    // across its grid keeps the whole title in view.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The grid takes ownership of the spacer. It goes into a new row under the existing ones
        // and spans all columns, so it widens the box without moving its contents.
        grid->addItem(new QSpacerItem(WinBoxMinimumWidth(box.font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Read before the box: the board resets once this returns.
    const bool byPlayer = !DemoMode;
    const int moves = static_cast<int>(Game.History().MovesMade());
    const std::size_t layout = Game.Layout();
    // Blocks until the box is closed, while its own event loop keeps the window behind it painted.
    box.exec();
    if (!byPlayer) {
        return;
    }
    // The old record must be read before Offer overwrites it, as the note shows both.
    const int before = TRecords::Best(layout);
    // A first record is stored without a note. With 120 before and 100 now, the note names both
    // counts; it stays until a key, a press or another record replaces it.
    if (TRecords::Offer(layout, moves) && before != 0) {
        NewRecord = QStringLiteral("新纪录：%1 步（原 %2 步）").arg(moves).arg(before);
    }
}

void TForm1::paintEvent(QPaintEvent*) {
    InPaintEvent = true;
    FormPaint();
    InPaintEvent = false;
    // DrawBoard's painter is gone by now, which matters because a widget can have only one active
    // painter at a time.
    if (HintVisible || KeyboardBlock >= 0 || KeysVisible || !NewRecord.isEmpty() ||
        !OverlayText().isEmpty()) {
        QPainter painter(this);
        PaintOverlays(painter);
    }
}

// Solves from the present position, not from the layout's start, and keeps a copy of the cells so
// that ForgetStaleHint can tell when the answer no longer fits the board.
void TForm1::ShowHint() {
    Hint = Solve(Game.Board);
    // The two-dimensional board lies in memory as one run of cells, so it is copied flat;
    // HintCells must have exactly as many elements as the board.
    std::copy(&Game.Board[0][0], &Game.Board[0][0] + HintCells.size(), HintCells.begin());
    HintVisible = true;
    update();
}

void TForm1::ForgetStaleHint() {
    if (HintVisible && !std::equal(HintCells.begin(), HintCells.end(), &Game.Board[0][0])) {
        HintVisible = false;
        update();
    }
}

// Clears what a press should dismiss. The keyboard's block is left to the caller, since only the
// left button drops it.
void TForm1::EndTransients() {
    if (HintVisible || KeysVisible || !NewRecord.isEmpty()) {
        HintVisible = false;
        KeysVisible = false;
        NewRecord.clear();
        update();
    }
}

void TForm1::ChooseLayout(std::size_t index) {
    // A refused index leaves the board, the selection and the hint as they were.
    if (!Game.SetLayout(index)) {
        return;
    }
    // From here on OverlayText has something to show; until a layout is picked by key, the board
    // appears without the band on top.
    LayoutPicked = true;
    KeyboardBlock = -1;
    HintVisible = false;
    Game.ResetBoard();
    update();
}

// An empty result means no band at all, and both paintEvent and PaintOverlays test for it.
QString TForm1::OverlayText() const {
    if (!LayoutPicked || DemoMode) {
        return {};
    }
    const std::size_t i = Game.Layout();
    const TLayout& layout = Layouts()[i];
    const int best = TRecords::Best(i);
    return QStringLiteral("%1/%2  %3\n最少 %4 步  纪录 %5")
        .arg(i + 1)
        .arg(Layouts().size())
        .arg(QString::fromUtf8(layout.Name))
        .arg(layout.Shortest)
        .arg(best > 0 ? QStringLiteral("%1 步").arg(best) : QStringLiteral("—"));
}

QString TForm1::HintText() const {
    switch (Hint.Status) {
    case TSolution::TStatus::Found:
        // No moves left means the board is already solved, so the counts are left out.
        if (Hint.Moves.empty()) {
            return QStringLiteral("已经解开");
        }
        if (const int best = TRecords::Best(Game.Layout()); best > 0) {
            return QStringLiteral("已走 %1 步，最少还需 %2 步\n纪录 %3 步")
                .arg(Game.History().MovesMade())
                .arg(Hint.Moves.size())
                .arg(best);
        }
        return QStringLiteral("已走 %1 步，最少还需 %2 步")
            .arg(Game.History().MovesMade())
            .arg(Hint.Moves.size());
    case TSolution::TStatus::Unsolvable:
        return QStringLiteral("此局无解");
    case TSolution::TStatus::Inconsistent:
        break;
    }
    return QStringLiteral("棋盘有误");
}

namespace {

// Gives the block's area in window pixels, with c and r as its top left cell: a block two cells
// wide at column 1 starts one cell past the margin and ends at the third cell's right edge.
QRect BlockRect(std::int32_t n, std::int32_t c, std::int32_t r) {
    const TBlockSize size = BlockSize(n);
    return {BoardMargin + CellSize * c, BoardMargin + CellSize * r, CellSize * size.Width,
            CellSize * size.Height};
}

} // namespace

// Paints from back to front: the layout's band, the outline of the keyboard's block, then one of
// the key list, the hint or the record's note. The early returns keep these last three from
// covering each other.
void TForm1::PaintOverlays(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    std::int32_t c = 0;
    std::int32_t r = 0;
    if (const QString overlay = OverlayText(); !overlay.isEmpty()) {
        // The layout's name and counts across the top of the board.
        QFont small = painter.font();
        small.setPixelSize(11);
        painter.setFont(small);
        const QRect top(0, 0, FormWidth, 2 * QFontMetrics(small).height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRect(top);
        painter.setPen(Qt::white);
        painter.drawText(top, Qt::AlignCenter, overlay);
        // Puts the window's own font back, or the texts at the foot would come out small as well.
        painter.setFont(font());
    }
    // FindAnchor fills c and r; if the block is not on the board, no outline is drawn.
    if (KeyboardBlock >= 0 && Game.FindAnchor(KeyboardBlock, c, r)) {
        painter.setPen(QPen(QColor(80, 200, 255), 3));
        painter.setBrush(Qt::NoBrush);
        // Pulled in by 2 pixels so that the 3 pixel pen stays within the block.
        painter.drawRect(BlockRect(KeyboardBlock, c, r).adjusted(2, 2, -2, -2));
    }
    if (KeysVisible) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 215));
        painter.drawRect(rect());
        QTextDocument keys;
        keys.setDefaultFont(font());
        keys.setDefaultStyleSheet(QStringLiteral("td { color: white; }"));
        keys.setHtml(KeyHelpText());
        // The document draws from its own origin, so the painter is shifted to centre it, and
        // restored afterwards.
        painter.save();
        painter.translate((FormWidth - keys.size().width()) / 2,
                          (FormHeight - keys.size().height()) / 2);
        keys.drawContents(&painter);
        painter.restore();
        return;
    }
    if (!HintVisible) {
        if (!NewRecord.isEmpty()) {
            const QRect band(0, FormHeight - 24, FormWidth, 24);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 190));
            painter.drawRect(band);
            painter.setPen(QColor(255, 220, 0));
            painter.drawText(band, Qt::AlignCenter, NewRecord);
        }
        return;
    }
    if (Hint.Status == TSolution::TStatus::Found && !Hint.Moves.empty()) {
        const TScriptLine& next = Hint.Moves.front();
        if (Game.FindAnchor(next.Block, c, r)) {
            const QRect block = BlockRect(next.Block, c, r);
            painter.setPen(QPen(QColor(255, 220, 0), 4));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(block.adjusted(2, 2, -2, -2));
            // An arrow from the block's centre one cell toward its target.
            const QPointF from = QRectF(block).center();
            // The direction is the difference in cells: from column 1 to column 2 in the same row
            // gives (1, 0), and `side` becomes (0, 1), at right angles to it.
            const QPointF dir(next.Column - c, next.Row - r);
            const QPointF to = from + dir * (CellSize * 0.9);
            const QPointF side(-dir.y(), dir.x());
            painter.setPen(QPen(QColor(255, 220, 0), 5, Qt::SolidLine, Qt::RoundCap));
            // The line stops 10 pixels short of the tip, so its round end stays hidden under the
            // head, whose base lies 16 pixels back and reaches 10 to either side.
            painter.drawLine(from, to - dir * 10);
            QPainterPath head;
            head.moveTo(to);
            head.lineTo(to - dir * 16 + side * 10);
            head.lineTo(to - dir * 16 - side * 10);
            head.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 220, 0));
            painter.drawPath(head);
        }
    }
    // The count in a dark band across the board's foot (two lines with a record).
    const QString text = HintText();
    const int height = text.contains(u'\n') ? 40 : 24;
    const QRect band(0, FormHeight - height, FormWidth, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRect(band);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, text);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Any key ends the hint, the key list and the record's note; the keys
    // below may bring them back.
    const bool repaintNeeded = HintVisible || KeysVisible || !NewRecord.isEmpty();
    HintVisible = false;
    KeysVisible = false;
    NewRecord.clear();
    const int key = event->key();
    // Other modifiers, such as the keypad's, are masked out, because the tests below compare for
    // equality and would otherwise fail.
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    bool handled = true;
    const std::size_t layouts = Layouts().size();
    if (key == Qt::Key_Z && ctrl) {
        Game.UndoMove();
    } else if ((key == Qt::Key_Z && ctrlShift) || (key == Qt::Key_Y && ctrl)) {
        Game.RedoMove();
    } else if ((key == Qt::Key_N && mods == Qt::NoModifier) || key == Qt::Key_PageDown) {
        ChooseLayout((Game.Layout() + 1) % layouts);
    } else if ((key == Qt::Key_P && mods == Qt::NoModifier) || key == Qt::Key_PageUp) {
        // Adding the count before taking 1 keeps the unsigned index from wrapping below zero: with
        // 5 layouts, 0 becomes (0 + 5 - 1) % 5 = 4.
        ChooseLayout((Game.Layout() + layouts - 1) % layouts);
    } else if (key == Qt::Key_Question) {
        // The modifiers are not tested, as many keyboards need Shift to type a question mark.
        KeysVisible = true;
    } else if ((key == Qt::Key_H && mods == Qt::NoModifier) || key == Qt::Key_F1) {
        ShowHint();
    } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Keyboard play is play by hand: none while the demo runs.
        if (!DemoMode) {
            // Qt reports Shift+Tab as Key_Backtab, so the key alone gives the direction. From -1,
            // no block, the search starts afresh.
            KeyboardBlock = Game.NextBlock(KeyboardBlock, key == Qt::Key_Tab);
        }
    } else if (key == Qt::Key_Escape) {
        KeyboardBlock = -1;
    } else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
               key == Qt::Key_Down) {
        // No test for the demo is needed: starting it clears the block, and Tab selects none while
        // it runs.
        if (KeyboardBlock >= 0) {
            // One key gives one step, so exactly one of the two offsets is -1 or 1 and the other
            // is 0.
            Game.SlideBlock(KeyboardBlock,
                            key == Qt::Key_Left    ? -1
                            : key == Qt::Key_Right ? 1
                                                   : 0,
                            key == Qt::Key_Up     ? -1
                            : key == Qt::Key_Down ? 1
                                                  : 0);
        }
    } else {
        handled = false;
    }
    if (handled || repaintNeeded) {
        update();
    }
    if (!handled) {
        QWidget::keyPressEvent(event);
    }
}

bool TForm1::focusNextPrevChild(bool) {
    // Refusing to move the focus lets Tab and Shift+Tab through to keyPressEvent, where they
    // select blocks.
    return false;
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    // A press ends the hint, and the pointer takes over from the keyboard.
    EndTransients();
    if (KeyboardBlock >= 0 && event->button() == Qt::LeftButton) {
        KeyboardBlock = -1;
        update();
    }
    // A new press starts a new gesture, also when the platform never reported
    // the end of a window drag.
    if (event->button() == Qt::LeftButton) {
        // Without this, a drag whose end was never reported would swallow the release of this
        // press.
        Drag = TDrag::None;
    }
    FormMouseDown(event->button(), ToPixel(event->position().x()), ToPixel(event->position().y()));
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    switch (Drag) {
    case TDrag::Manual:
        // Keeps the gripped pixel under the pointer: gripped at (10, 8) with the pointer at (500,
        // 300), the window goes to (490, 292).
        move(event->globalPosition().toPoint() - DragGrip);
        return;
    case TDrag::System:
        // The window system moves the window itself; moving it here too would work against it.
        return;
    case TDrag::None:
        FormMouseMove(event->buttons(), ToPixel(event->position().x()),
                      ToPixel(event->position().y()));
        return;
    }
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    if (Drag != TDrag::None) {
        // The release that ends a drag (after a system move Qt reports one of
        // its own) is swallowed.
        if (event->button() == Qt::LeftButton) {
            Drag = TDrag::None;
        }
        // Game never hears of this release, nor of another button's during the drag, which goes by
        // without ending it.
        return;
    }
    FormMouseUp(event->button(), ToPixel(event->position().x()), ToPixel(event->position().y()));
    // The menu opens on the right button's release: opened on the press, the
    // release that follows would pick whatever entry lies under the pointer.
    if (event->button() == Qt::RightButton) {
        PopupMenu1->popup(event->globalPosition().toPoint());
    }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu opens on the release (above); the keyboard's menu key
    // opens it at once.
    if (event->reason() != QContextMenuEvent::Mouse) {
        PopupMenu1->popup(event->globalPos());
    }
    // Accepted for the mouse as well, so the event does not travel on to a parent.
    event->accept();
}

void TForm1::StartWindowDrag(int x, int y) {
    if (Drag != TDrag::None) {
        return;
    }
    QWindow* window = windowHandle();
    // windowHandle() is null until the native window exists, and startSystemMove() returns false
    // where the platform cannot do it; both lead to the manual drag.
    if (window != nullptr && window->startSystemMove()) {
        Drag = TDrag::System;
        return;
    }
    // No system move here (no window manager, or a platform without one): the
    // window follows the pointer until the release.
    Drag = TDrag::Manual;
    // Without a frame, a position inside the window is also the distance from its top left corner,
    // which is what mouseMoveEvent subtracts.
    DragGrip = QPoint(x, y);
}

} // namespace quarrow
