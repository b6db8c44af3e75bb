// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1, FormCreate, menurestar and the other component names are kept from the original design.
// The puzzle window: draws the board from the BITBACK picture, turns mouse
// presses and releases (pixels into cells) into selections and moves, offers
// the context menu that restarts the game, plays the demo or ends the program,
// and the keys for undo, redo, the hint, keyboard play and the layouts. The
// rules call back into it through `TBoardView`.
#pragma once

#include "builtin_resources.h"
#include "picture_atlas.h"
#include "quarrow/board.h"
#include "quarrow/solver.h"
#include "records.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <optional>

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

/// A left-button drag that reaches x < 15 and y < 15 moves the window.
inline constexpr int DragCorner = 15;

/// Window pixel (x or y) to column or row, truncating toward zero, so the left
/// and top margins count as column and row 0 and a position just beyond the
/// right or bottom margin is off the board.
int PixelToCell(int p);

/// The keys, as the key list (shown on "?") gives them.
QString KeyHelpText();

/// How long the note that a key does nothing during the demo stays up.
inline constexpr int DemoNoteMilliseconds = 2000;
/// The settings key of the layout played last, by its cells.
inline const QString LastLayoutKey = QStringLiteral("last/layout");

class TForm1 : public QWidget, private TBoardView, private TDemoScript {
    Q_OBJECT
public:
    /// Throws `TResourceError` when BITBACK or the demo script is missing.
    /// Reads the layout played last from the settings, for `LastLayout`.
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

    /// The board and its rules, which call back into this window.
    TPuzzleBoard& Puzzle() { return Game; }
    const TPuzzleBoard& Puzzle() const { return Game; }

    /// H or F1: the next move of a shortest way and the count, shown until
    /// the next press, key or move.
    void ShowHint();
    bool HintShown() const { return HintVisible; }
    /// The hint's line: moves made and fewest still needed, or why there is no
    /// next move.
    QString HintText() const;
    /// The block outlined for keyboard play, or -1.
    std::int32_t KeyBlock() const { return KeyboardBlock; }

    /// PageDown/N and PageUp/P: the next or previous layout (wrapping round),
    /// set out afresh; from then on the layout's overlay is shown. The layout
    /// is remembered in the settings for the next run.
    void ChooseLayout(std::size_t index);
    /// The layout played last when the window was made, which L sets out
    /// again; none in a first run (or when it is no stored layout any more).
    std::optional<std::size_t> LastLayout() const { return Remembered; }
    /// The command of a key press, if it has one.
    static std::optional<TKeyCommand> KeyCommand(int key, Qt::KeyboardModifiers mods);
    /// The overlay at the board's top: layout number and name, the fewest
    /// moves it needs, the player's records without help and with help.
    /// Empty while it is not shown: before the player first picks a layout,
    /// and during the demo.
    QString OverlayText() const;
    /// Where the top band lies: across the board's top, clear of the drag
    /// corner.
    static QRect TopBand();
    /// While the demo runs, a key it ignores says so for a moment in the top
    /// band's place; empty otherwise.
    QString DemoNote() const { return DemoNoteText; }
    /// "?": the key list over the board, until the next press or key.
    bool KeyListShown() const { return KeysVisible; }
    /// After a solve that beat the player's record (or one that could not be
    /// saved), what the foot band says until the next press or key; empty
    /// otherwise.
    QString RecordNote() const { return NewRecord; }
    /// The win box's least width: the application title must fit in its caption.
    static int WinBoxMinimumWidth(const QFont& font);

    /// Outside a paint event this repaints at once, so the picture reaches the
    /// window before anything else happens (such as the win message); inside
    /// one it composes the picture and copies it to the window.
    void DrawBoard() override;
    /// The win box; after it, a solve by the player is offered to the records.
    void ShowWinMessage() override;
    /// The whole 230 × 280 picture for the current board, from the atlas.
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
    // The demo script lives in ListBox1, its cursor is the list's current row.
    int LineCount() const override;
    std::string Line(int i) const override;
    int Cursor() const override;
    void SetCursor(int row) override;

    void StartWindowDrag(int x, int y);
    /// The hint's outline and arrow, the keyboard outline, the layout's
    /// overlay and the key list, over the board.
    void PaintOverlays(QPainter& painter) const;
    /// Drops the hint once the board it was computed for has changed.
    void ForgetStaleHint();
    /// Ends the things shown until the next press or key.
    void EndTransients();
    void ShowDemoNote();
    void EndDemoNote();
    /// The move cursor over the drag corner, the ordinary one elsewhere.
    void ShowCornerCursor(int x, int y);
    /// The line of the player's records for the bands.
    QString RecordLine() const;

    TPictureAtlas Atlas;
    /// The picture of the last paint, brought up to date by the next.
    TBoardPicture Frame;
    TPuzzleBoard Game;
    std::optional<std::size_t> Remembered;
    QString DemoNoteText;
    QTimer DemoNoteTimer;
    bool HintVisible = false;
    TSolution Hint;
    /// The board the hint was computed for.
    std::array<std::int32_t, BoardColumns * BoardRows> HintCells{};
    std::int32_t KeyboardBlock = -1;
    bool LayoutPicked = false;
    bool KeysVisible = false;
    QString NewRecord;

    enum class TDrag { None, System, Manual };
    /// A corner drag in progress. Its closing release is no click: it must
    /// reach neither a move nor the demo.
    TDrag Drag = TDrag::None;
    /// Pointer position within the window while dragging by hand.
    QPoint DragGrip;
    bool InPaintEvent = false;
};

} // namespace quarrow
