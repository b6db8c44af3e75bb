#include "unit1.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

const QString BitbackResource = QStringLiteral(":/quarrow/BITBACK.bmp");
const QString ScriptResource = QStringLiteral(":/quarrow/demo-script.txt");
const QString IconResource = QStringLiteral(":/quarrow/quarrow.png");

// Mouse positions arrive as floating point; the pixel is the one containing
// the point. Far-off positions are clamped before conversion so that they
// cannot overflow, and still land far off the board.
int ToPixel(qreal v) {
    return static_cast<int>(std::floor(std::clamp<qreal>(v, -1.0e6, 1.0e6)));
}

} // namespace

QString ApplicationTitle() {
    return QStringLiteral("Quarrow★☆★Kelvane☆★☆");
}

QString WinMessageText() {
    return QStringLiteral("  终于走出来啦！  一身大汗咧！");
}

void InitApplication(QApplication& app) {
    // The display name is what the window titles and the taskbar show.
    QGuiApplication::setApplicationDisplayName(ApplicationTitle());
    QCoreApplication::setApplicationName(QStringLiteral("Quarrow"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kelvane.Quarrow"));
    app.setWindowIcon(QIcon(IconResource));
}

int PixelToCell(int p) {
    return (p - BoardMargin) / CellSize;
}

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
    case 0:
    case 7:
    case 8:
    case 9:
        return {0, 200, 50, 50};
    default:
        return {};
    }
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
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
    QFile script(ScriptResource);
    if (script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = QString::fromUtf8(script.readAll()).split(u'\n');
        for (const QString& line : lines) {
            if (!line.isEmpty()) {
                ListBox1->addItem(line);
            }
        }
    }

    setWindowTitle(ApplicationTitle());
    // Every paint covers the whole window with an opaque picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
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
    ResetBoard();
}

void TForm1::FormPaint() {
    DrawBoard();
}

void TForm1::FormMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton || DemoMode) {
        return;
    }
    SelectAt(PixelToCell(x), PixelToCell(y));
}

void TForm1::FormMouseMove(Qt::MouseButtons shift, int x, int y) {
    if (shift.testFlag(Qt::LeftButton) && x < DragCorner && y < DragCorner) {
        StartWindowDrag(x, y);
    }
}

void TForm1::FormMouseUp(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) {
        return;
    }
    if (DemoMode) {
        DemoStep();
        return;
    }
    if (!IsOnBoard(SelCol, SelRow)) {
        return;
    }
    MoveSelected(PixelToCell(x), PixelToCell(y));
    ClearMoveFlags();
}

void TForm1::menurestarClick() {
    ResetBoard();
}

void TForm1::menudemoClick() {
    ResetBoard();
    ListBox1->setCurrentRow(0);
    SetAllMoveFlags();
    DemoMode = true;
}

void TForm1::menuCloseClick() {
    close();
}

void TForm1::DemoStep() {
    // A row past the end reads back as -1 from the list: both mean the script
    // is played out.
    const int cursor = ListBox1->currentRow();
    if (cursor < 0 || cursor >= ListBox1->count()) {
        return;
    }
    PlayScriptLine(ListBox1->item(cursor)->text().toStdString());
    ListBox1->setCurrentRow(cursor + 1);
}

QImage TForm1::ComposeBoard() const {
    const QImage back(BitbackResource);
    QImage picture(FormWidth, FormHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), back, BackgroundSourceRect);
    for (int c = 0; c < BoardColumns; ++c) {
        for (int r = 0; r < BoardRows; ++r) {
            const std::int32_t n = Board[c][r];
            if (IsBlockNumber(n)) {
                painter.drawImage(QPoint(CellSize * c + BoardMargin, CellSize * r + BoardMargin),
                                  back, BlockSourceRect(n));
            }
        }
    }
    return picture;
}

void TForm1::DrawBoard() {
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

void TForm1::ShowWinMessage() {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    WinMessageText(), QMessageBox::Ok, this);
    box.exec();
}

void TForm1::paintEvent(QPaintEvent*) {
    InPaintEvent = true;
    FormPaint();
    InPaintEvent = false;
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    // A new press starts a new gesture, also when the platform never reported
    // the end of a window drag.
    if (event->button() == Qt::LeftButton) {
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
        return;
    }
    FormMouseUp(event->button(), ToPixel(event->position().x()), ToPixel(event->position().y()));
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

void TForm1::StartWindowDrag(int x, int y) {
    if (Drag != TDrag::None) {
        return;
    }
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove()) {
        Drag = TDrag::System;
        return;
    }
    // No system move here (no window manager, or a platform without one): the
    // window follows the pointer until the release.
    Drag = TDrag::Manual;
    DragGrip = QPoint(x, y);
}

} // namespace quarrow
