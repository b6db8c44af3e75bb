// The puzzle window: draws the board from the BITBACK picture, turns mouse
// presses and releases into selections and moves, and offers the context menu
// that restarts the game, plays the demo or ends the program.
#pragma once

#include "board.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QAction;
class QApplication;
class QListWidget;
class QMenu;

namespace quarrow {

/// The program's name on the taskbar and the caption of the win message.
QString ApplicationTitle();
/// "  终于走出来啦！  一身大汗咧！"
QString WinMessageText();
/// Title, version data and icon on the application object, once at start.
void InitApplication(QApplication& app);

inline constexpr int FormWidth = 230;
inline constexpr int FormHeight = 280;
/// Window pixels from the window's edge to the board, and of a cell's side.
inline constexpr int BoardMargin = 15;
inline constexpr int CellSize = 50;
/// A left-button drag that reaches x < 15 and y < 15 moves the window.
inline constexpr int DragCorner = 15;

/// Window pixel (x or y) to column or row, truncating toward zero, so the left
/// and top margins count as column and row 0 and a position just beyond the
/// right or bottom margin is off the board.
int PixelToCell(int p);
/// Where block `n`'s picture lies in BITBACK (0..9; empty rect otherwise).
QRect BlockSourceRect(int n);
/// The empty board's picture within BITBACK.
inline constexpr QRect BackgroundSourceRect{200, 0, FormWidth, FormHeight};

class TForm1 : public QWidget, public TPuzzleBoard {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, owned by the window through Qt's parent chain.
    QMenu* PopupMenu1 = nullptr;
    QAction* menuabout = nullptr;
    QAction* N1 = nullptr;
    QAction* menurestar = nullptr;
    QAction* N4 = nullptr;
    QAction* menuClose = nullptr;
    /// Never shown: its items are the demo script, its current row the cursor.
    QListWidget* ListBox1 = nullptr;
    QAction* menudemo = nullptr;

    void FormCreate();
    void FormPaint();
    void FormMouseDown(Qt::MouseButton button, int x, int y);
    void FormMouseMove(Qt::MouseButtons shift, int x, int y);
    void FormMouseUp(Qt::MouseButton button, int x, int y);
    void menurestarClick();
    void menudemoClick();
    void menuCloseClick();
    /// Plays the script line at the cursor and advances the cursor.
    void DemoStep();

    /// Outside a paint event this repaints at once, so the picture reaches the
    /// window before anything else happens (such as the win message); inside
    /// one it composes the picture and copies it to the window.
    void DrawBoard() override;
    void ShowWinMessage() override;
    /// The whole 230 × 280 picture for the current board, built from BITBACK
    /// decoded anew from the resource.
    QImage ComposeBoard() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void StartWindowDrag(int x, int y);

    enum class TDrag { None, System, Manual };
    /// A corner drag in progress. Its closing release is no click: it must
    /// reach neither a move nor the demo.
    TDrag Drag = TDrag::None;
    /// Pointer position within the window while dragging by hand.
    QPoint DragGrip;
    bool InPaintEvent = false;
};

} // namespace quarrow
