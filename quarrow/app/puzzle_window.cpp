// SPDX-License-Identifier: GPL-3.0-or-later
#include "puzzle_window.h"

#include "quarrow/layouts.h"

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

int PixelToCell(int p) {
    // Integer division rounds toward zero, so a pixel less than one cell before the margin gives
    // cell 0 too; -1 starts a full cell before it.
    return (p - BoardMargin) / CellSize;
}

QString KeyHelpText() {
    // A table, so the keys and what they do line up whatever the font.
    static const char16_t* const rows[][2] = {
        {u"Ctrl+Z", u"撤销"},        {u"Ctrl+Shift+Z, Ctrl+Y", u"重做"},
        {u"H, F1", u"提示"},         {u"Tab, Shift+Tab", u"选择方块"},
        {u"方向键", u"移动方块"},    {u"Esc", u"取消选择"},
        {u"PageDown, N", u"下一局"}, {u"PageUp, P", u"上一局"},
        {u"L", u"回到上次玩的一局"}, {u"?", u"按键说明"},
    };
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='1'>");
    for (const auto& row : rows) {
        html += QStringLiteral("<tr><td>%1</td><td>&nbsp;&nbsp;&nbsp;%2</td></tr>")
                    .arg(QString::fromUtf16(row[0]), QString::fromUtf16(row[1]));
    }
    return html + QStringLiteral("</table>");
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Game(this, this) {
    // Checked before anything is built (the atlas checks its picture): a
    // window without its script would play no demo.
    const QStringList script = LoadDemoScript(ScriptResource);
    const QString last = QSettings().value(LastLayoutKey).toString();
    for (std::size_t i = 0; i < Layouts().size(); ++i) {
        if (last == QString::fromLatin1(Layouts()[i].Cells)) {
            Remembered = i;
        }
    }
    DemoNoteTimer.setSingleShot(true);
    DemoNoteTimer.setInterval(DemoNoteMilliseconds);
    connect(&DemoNoteTimer, &QTimer::timeout, this, [this] { EndDemoNote(); });

    PopupMenu1 = new QMenu(this);
    menuabout = new QAction(QStringLiteral("★K☆K★"), PopupMenu1);
    N1 = new QAction(PopupMenu1);
    N1->setSeparator(true);
    menurestar = new QAction(QStringLiteral("开始游戏"), PopupMenu1);
    N4 = new QAction(PopupMenu1);
    N4->setSeparator(true);
    menuClose = new QAction(QStringLiteral("结束游戏"), PopupMenu1);
    ListBox1 = new QListWidget(this);
    menudemo = new QAction(QStringLiteral("开始演示"), PopupMenu1);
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
    // Moves without a button held, for the move cursor over the drag corner.
    setMouseTracking(true);
    FormCreate();

    // Centred on the whole desktop, as on its first showing.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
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
    EndDemoNote();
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

QImage TForm1::ComposeBoard() const {
    return Atlas.Compose(Game.Board);
}

void TForm1::DrawBoard() {
    ForgetStaleHint();
    if (!InPaintEvent) {
        if (isVisible()) {
            repaint();
        }
        return;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), Frame.Update(Atlas, Game.Board));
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
        grid->addItem(new QSpacerItem(WinBoxMinimumWidth(box.font()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Read before the box: the board resets once this returns.
    const bool byPlayer = !DemoMode;
    const int moves = static_cast<int>(Game.History().MovesMade());
    const bool helped = Game.Helped();
    const std::size_t layout = Game.Layout();
    box.exec();
    if (!byPlayer) {
        return;
    }
    const TOfferResult offer = TRecords::Offer(layout, moves, helped);
    QStringList note;
    if (offer.Kept && offer.Before != 0) {
        note << (helped ? QStringLiteral("新纪录（用帮助）：%1 步（原 %2 步）")
                        : QStringLiteral("新纪录：%1 步（原 %2 步）"))
                    .arg(moves)
                    .arg(offer.Before);
    }
    if (!offer.NotSaved.isEmpty()) {
        note << QStringLiteral("纪录无法保存，只在本次有效");
    }
    NewRecord = note.join(u'\n');
    update();
}

void TForm1::paintEvent(QPaintEvent*) {
    InPaintEvent = true;
    FormPaint();
    InPaintEvent = false;
    if (HintVisible || KeyboardBlock >= 0 || KeysVisible || !NewRecord.isEmpty() ||
        !DemoNoteText.isEmpty() || !OverlayText().isEmpty()) {
        QPainter painter(this);
        PaintOverlays(painter);
    }
}

void TForm1::ShowHint() {
    Hint = Solve(Game.Board);
    std::copy(&Game.Board[0][0], &Game.Board[0][0] + HintCells.size(), HintCells.begin());
    HintVisible = true;
    Game.NoteHelp();
    update();
}

void TForm1::ForgetStaleHint() {
    if (HintVisible && !std::equal(HintCells.begin(), HintCells.end(), &Game.Board[0][0])) {
        HintVisible = false;
        update();
    }
}

void TForm1::EndTransients() {
    EndDemoNote();
    if (HintVisible || KeysVisible || !NewRecord.isEmpty()) {
        HintVisible = false;
        KeysVisible = false;
        NewRecord.clear();
        update();
    }
}

void TForm1::ShowDemoNote() {
    DemoNoteText = QStringLiteral("演示中，此键不起作用\n单击走下一步，右键菜单可结束");
    DemoNoteTimer.start();
    update();
}

void TForm1::EndDemoNote() {
    DemoNoteTimer.stop();
    if (!DemoNoteText.isEmpty()) {
        DemoNoteText.clear();
        update();
    }
}

void TForm1::ChooseLayout(std::size_t index) {
    if (!Game.SetLayout(index)) {
        return;
    }
    // A setting that cannot be written costs only the next run's L key.
    QSettings().setValue(LastLayoutKey, QString::fromLatin1(Layouts()[index].Cells));
    LayoutPicked = true;
    EndDemoNote();
    KeyboardBlock = -1;
    HintVisible = false;
    Game.ResetBoard();
    update();
}

QString TForm1::RecordLine() const {
    const TRecord best = TRecords::Best(Game.Layout());
    const auto moves = [](int n) {
        return n > 0 ? QStringLiteral("%1 步").arg(n) : QStringLiteral("—");
    };
    return QStringLiteral("纪录 %1  用帮助 %2").arg(moves(best.Unaided), moves(best.Helped));
}

QString TForm1::OverlayText() const {
    if (!LayoutPicked || DemoMode) {
        return {};
    }
    const std::size_t i = Game.Layout();
    const TLayout& layout = Layouts()[i];
    return QStringLiteral("%1/%2  %3  最少 %4 步\n%5")
        .arg(i + 1)
        .arg(Layouts().size())
        .arg(QString::fromUtf8(layout.Name))
        .arg(layout.Shortest)
        .arg(RecordLine());
}

QRect TForm1::TopBand() {
    // Two lines of the band's 11-pixel font; the drag corner (and its
    // mirror on the right) stays clear, so the corner can be seen and found.
    QFont small = QApplication::font();
    small.setPixelSize(11);
    return {DragCorner, 0, FormWidth - 2 * DragCorner, 2 * QFontMetrics(small).height() + 4};
}

QString TForm1::HintText() const {
    switch (Hint.Status) {
    case TSolution::TStatus::Found: {
        if (Hint.Moves.empty()) {
            return QStringLiteral("已经解开");
        }
        const QString count = QStringLiteral("已走 %1 步，最少还需 %2 步")
                                  .arg(Game.History().MovesMade())
                                  .arg(Hint.Moves.size());
        if (const TRecord best = TRecords::Best(Game.Layout());
            best.Unaided > 0 || best.Helped > 0) {
            return count + u'\n' + RecordLine();
        }
        return count;
    }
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

void TForm1::PaintOverlays(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    std::int32_t c = 0;
    std::int32_t r = 0;
    // The layout's name and counts across the top of the board, or in their
    // place the demo's note.
    const QString overlay = DemoNoteText.isEmpty() ? OverlayText() : DemoNoteText;
    if (!overlay.isEmpty()) {
        QFont small = painter.font();
        small.setPixelSize(11);
        painter.setFont(small);
        const QRect top = TopBand();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRect(top);
        painter.setPen(DemoNoteText.isEmpty() ? QColor(Qt::white) : QColor(255, 220, 0));
        painter.drawText(top, Qt::AlignCenter, overlay);
        painter.setFont(font());
    }
    if (KeyboardBlock >= 0 && Game.FindAnchor(KeyboardBlock, c, r)) {
        painter.setPen(QPen(QColor(80, 200, 255), 3));
        painter.setBrush(Qt::NoBrush);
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
        painter.save();
        painter.translate((FormWidth - keys.size().width()) / 2,
                          (FormHeight - keys.size().height()) / 2);
        keys.drawContents(&painter);
        painter.restore();
        return;
    }
    if (!HintVisible) {
        if (!NewRecord.isEmpty()) {
            const int height = NewRecord.contains(u'\n') ? 40 : 24;
            const QRect band(0, FormHeight - height, FormWidth, height);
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
            const QPointF dir(next.Column - c, next.Row - r);
            const QPointF to = from + dir * (CellSize * 0.9);
            const QPointF side(-dir.y(), dir.x());
            painter.setPen(QPen(QColor(255, 220, 0), 5, Qt::SolidLine, Qt::RoundCap));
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

std::optional<TKeyCommand> TForm1::KeyCommand(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool plain = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Z:
        return ctrl        ? std::optional(TKeyCommand::Undo)
               : ctrlShift ? std::optional(TKeyCommand::Redo)
                           : std::nullopt;
    case Qt::Key_Y:
        return ctrl ? std::optional(TKeyCommand::Redo) : std::nullopt;
    case Qt::Key_N:
        return plain ? std::optional(TKeyCommand::NextLayout) : std::nullopt;
    case Qt::Key_PageDown:
        return TKeyCommand::NextLayout;
    case Qt::Key_P:
        return plain ? std::optional(TKeyCommand::PreviousLayout) : std::nullopt;
    case Qt::Key_PageUp:
        return TKeyCommand::PreviousLayout;
    case Qt::Key_L:
        return plain ? std::optional(TKeyCommand::LastLayout) : std::nullopt;
    case Qt::Key_Question:
        return TKeyCommand::KeyList;
    case Qt::Key_H:
        return plain ? std::optional(TKeyCommand::Hint) : std::nullopt;
    case Qt::Key_F1:
        return TKeyCommand::Hint;
    case Qt::Key_Tab:
        return TKeyCommand::NextBlock;
    case Qt::Key_Backtab:
        return TKeyCommand::PreviousBlock;
    case Qt::Key_Escape:
        return TKeyCommand::Deselect;
    case Qt::Key_Left:
        return TKeyCommand::SlideLeft;
    case Qt::Key_Right:
        return TKeyCommand::SlideRight;
    case Qt::Key_Up:
        return TKeyCommand::SlideUp;
    case Qt::Key_Down:
        return TKeyCommand::SlideDown;
    default:
        return std::nullopt;
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Any key ends the hint, the key list and the record's note; the keys
    // below may bring them back.
    const bool repaintNeeded = HintVisible || KeysVisible || !NewRecord.isEmpty();
    HintVisible = false;
    KeysVisible = false;
    NewRecord.clear();
    const std::optional<TKeyCommand> command = KeyCommand(event->key(), event->modifiers());
    if (!command) {
        if (repaintNeeded) {
            update();
        }
        QWidget::keyPressEvent(event);
        return;
    }
    if (!Game.KeyWorks(*command)) {
        // Said, rather than nothing happening without a word.
        ShowDemoNote();
        return;
    }
    EndDemoNote();
    const std::size_t layouts = Layouts().size();
    const auto slide = [this](std::int32_t dc, std::int32_t dr) {
        if (KeyboardBlock >= 0) {
            Game.SlideBlock(KeyboardBlock, dc, dr);
        }
    };
    switch (*command) {
    case TKeyCommand::Undo:
        Game.UndoMove();
        break;
    case TKeyCommand::Redo:
        Game.RedoMove();
        break;
    case TKeyCommand::NextLayout:
        ChooseLayout((Game.Layout() + 1) % layouts);
        break;
    case TKeyCommand::PreviousLayout:
        ChooseLayout((Game.Layout() + layouts - 1) % layouts);
        break;
    case TKeyCommand::LastLayout:
        if (Remembered) {
            ChooseLayout(*Remembered);
        }
        break;
    case TKeyCommand::KeyList:
        KeysVisible = true;
        break;
    case TKeyCommand::Hint:
        ShowHint();
        break;
    case TKeyCommand::NextBlock:
    case TKeyCommand::PreviousBlock:
        KeyboardBlock = Game.NextBlock(KeyboardBlock, *command == TKeyCommand::NextBlock);
        break;
    case TKeyCommand::Deselect:
        KeyboardBlock = -1;
        break;
    case TKeyCommand::SlideLeft:
        slide(-1, 0);
        break;
    case TKeyCommand::SlideRight:
        slide(1, 0);
        break;
    case TKeyCommand::SlideUp:
        slide(0, -1);
        break;
    case TKeyCommand::SlideDown:
        slide(0, 1);
        break;
    }
    update();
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
        move(event->globalPosition().toPoint() - DragGrip);
        return;
    case TDrag::System:
        return;
    case TDrag::None: {
        const int x = ToPixel(event->position().x());
        const int y = ToPixel(event->position().y());
        ShowCornerCursor(x, y);
        FormMouseMove(event->buttons(), x, y);
        return;
    }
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

void TForm1::ShowCornerCursor(int x, int y) {
    const bool inCorner = x >= 0 && y >= 0 && x < DragCorner && y < DragCorner;
    if (inCorner && cursor().shape() != Qt::SizeAllCursor) {
        setCursor(Qt::SizeAllCursor);
    } else if (!inCorner && testAttribute(Qt::WA_SetCursor)) {
        unsetCursor();
    }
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
