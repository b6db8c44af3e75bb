// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1, FormCreate, menurestar and the other component names are kept from the original design.
// The puzzle window: draws the board from the BITBACK picture, turns mouse
// presses and releases into selections and moves, offers the context menu
// that restarts the game, plays the demo or ends the program, and the keys for
// undo, redo, the hint and keyboard play.
#pragma once

#include "quarrow/board.h"
#include "quarrow/solver.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

class QAction;
class QApplication;
class QListWidget;
class QMenu;

namespace quarrow {

/// The program's name on the taskbar and the caption of the win message.
QString ApplicationTitle();
/// "  终于走出来啦！  一身大汗咧！"
QString WinMessageText();
/// Names, version and organisation on the application object; no window
/// system needed (also for `--help`, `--version` and `--solve`).
void InitApplicationNames();
/// The names above, plus the icon, once at start of the window program.
/// Throws `TResourceError` when the icon is missing.
void InitApplication(QApplication& app);

/// A built-in resource is missing or unreadable; what() names it.
class TResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline const QString BitbackResource = QStringLiteral(":/quarrow/BITBACK.bmp");
inline const QString ScriptResource = QStringLiteral(":/quarrow/demo-script.txt");
inline const QString IconResource = QStringLiteral(":/quarrow/quarrow.png");
/// The demo script's lines from `path`; throws `TResourceError` when the file
/// cannot be read, is empty or holds a line that is no "p c r".
QStringList LoadDemoScript(const QString& path);
/// Throws `TResourceError` unless `path` decodes as a picture of `size`.
void CheckPicture(const QString& path, QSize size);

inline constexpr int FormWidth = 230;
inline constexpr int FormHeight = 280;
/// A left-button drag that reaches x < 15 and y < 15 moves the window.
inline constexpr int DragCorner = 15;

/// The keys, as the tooltip over the board lists them.
QString KeyHelpText();
/// Where block `n`'s picture lies in BITBACK (0..9; empty rect otherwise).
QRect BlockSourceRect(int n);
/// The empty board's picture within BITBACK.
inline constexpr QRect BackgroundSourceRect{200, 0, FormWidth, FormHeight};

class TForm1 : public QWidget, public TPuzzleBoard {
    Q_OBJECT
public:
    /// Throws `TResourceError` when BITBACK or the demo script is missing.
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

    // The demo script lives in ListBox1, its cursor is the list's current row.
    int DemoLineCount() const override;
    std::string DemoLine(int i) const override;
    int DemoCursor() const override;
    void SetDemoCursor(int row) override;

    /// H or F1: the next move of a shortest way and the count, shown until
    /// the next press or key.
    void ShowHint();
    bool HintShown() const { return HintVisible; }
    /// The hint's line: moves made and fewest still needed, or why there is no
    /// next move.
    QString HintText() const;
    /// The block outlined for keyboard play, or -1.
    std::int32_t KeyBlock() const { return KeyboardBlock; }
    /// The win box's least width: the application title must fit in its caption.
    static int WinBoxMinimumWidth(const QFont& font);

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
    void keyPressEvent(QKeyEvent* event) override;
    /// Tab and Shift+Tab walk the blocks instead of the focus chain.
    bool focusNextPrevChild(bool next) override;

private:
    void StartWindowDrag(int x, int y);
    /// The hint's outline and arrow and the keyboard outline, over the board.
    void PaintOverlays(QPainter& painter) const;

    bool HintVisible = false;
    TSolution Hint;
    std::int32_t KeyboardBlock = -1;

    enum class TDrag { None, System, Manual };
    /// A corner drag in progress. Its closing release is no click: it must
    /// reach neither a move nor the demo.
    TDrag Drag = TDrag::None;
    /// Pointer position within the window while dragging by hand.
    QPoint DragGrip;
    bool InPaintEvent = false;
};

} // namespace quarrow
