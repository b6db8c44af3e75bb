// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_view.h"

#include "game_constants.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

const QColor Background(38, 42, 50);
// PaintLines picks floor, wall or point colour by a line's shape, then lets the lift or elevator
// colour override it for a platform's line.
const QColor FloorColour(90, 230, 90);
const QColor WallColour(255, 110, 60);
const QColor PointColour(255, 230, 60);
const QColor LiftColour(255, 80, 220);
const QColor ElevatorColour(80, 220, 255);
const QColor LinkColour(140, 170, 255);
const QColor FrameColour(255, 240, 120);

// How far outside the viewport something may lie and still be drawn: keeps
// coordinates small enough for the rasteriser whatever the level holds.
constexpr double Margin = 64;

} // namespace

LevelView::LevelView(leveldoc::LevelDocument& Doc, const TileArt& Art, QWidget* Parent)
    : QAbstractScrollArea(Parent), Doc_(Doc), Art_(Art) {
    // Without tracking, Qt sends move events only while a button is held, and PointerMoved and the
    // tools that follow the pointer would fall silent between drags.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so paintEvent must cover all of it itself,
    // which its first fillRect does.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Bars that never hide keep the viewport's size independent of the scroll range, so
    // UpdateScrollBars, called from resizeEvent, cannot set off another resize.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The join mark is drawn once and stamped: a curve drawn anew for each of
    // hundreds of joins cost more than all the tiles.
    JoinRing_ = QImage(13, 13, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill the ring would carry them as specks
    // around it.
    JoinRing_.fill(Qt::transparent);
    {
        QPainter ring(&JoinRing_);
        ring.setRenderHint(QPainter::Antialiasing);
        ring.setPen(QPen(LinkColour, 2));
        // Radius 5 plus half of the 2 pixel pen reaches from 0.5 to 12.5, so the ring just fits
        // its 13 pixel image.
        ring.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    }
    // SetSelection only hands the lines to the document; the repaint and this view's own signal
    // come from this callback.
    Doc_.SelectionChanged = [this] {
        viewport()->update();
        Q_EMIT SelectionChanged();
    };
    // The order must be that of the Tool enum: ActiveTool uses the enum's value as the index into
    // this array.
    Tools_ = {MakeSelectTool(*this), MakeLineTool(*this), MakeGroundTool(*this),
              MakeWallTool(*this)};
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &LevelView::ScrollBarMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LevelView::ScrollBarMoved);
    // The frame starts where the game's view first looks: around the start.
    ViewFrame_ =
        QPoint(pellory::StartX - pellory::ViewWidth / 2, pellory::StartY - pellory::ViewHeight / 2);
    // Needs ViewFrame_ set, since the scroll range is stretched to cover the frame.
    UpdateScrollBars();
}

LevelView::~LevelView() = default;

// ---------------------------------------------------------------------------
// View geometry

QPointF LevelView::ToScreen(double X, double Y) const {
    // With the origin at 100 and a zoom of 2, level x 110 lands on viewport pixel 20; ToLevel
    // turns 20 back into 110.
    return {(X - OriginX_) * Zoom_, (Y - OriginY_) * Zoom_};
}

QPointF LevelView::ToLevel(QPointF Screen) const {
    // The division holds because SetZoom and ZoomToFit both clamp the zoom to at least MinZoom, so
    // it is never zero.
    return {OriginX_ + Screen.x() / Zoom_, OriginY_ + Screen.y() / Zoom_};
}

QRectF LevelView::VisibleLevel() const {
    const QSizeF size = viewport()->size();
    return {OriginX_, OriginY_, size.width() / Zoom_, size.height() / Zoom_};
}

void LevelView::SetZoom(double Z, QPointF Anchor) {
    Z = std::clamp(Z, MinZoom, MaxZoom);
    // Must be taken before Zoom_ changes. With origin 100, zoom 1 and the anchor at pixel 200,
    // level x 300 is fixed; at zoom 2 the origin becomes 300 - 200 / 2 = 200, and 300 is still
    // under pixel 200.
    const QPointF fixed = ToLevel(Anchor);
    Zoom_ = Z;
    OriginX_ = fixed.x() - Anchor.x() / Zoom_;
    OriginY_ = fixed.y() - Anchor.y() / Zoom_;
    UpdateScrollBars();
    viewport()->update();
    Q_EMIT ZoomChanged(Zoom_);
}

void LevelView::SetZoom(double Z) {
    SetZoom(Z, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void LevelView::SetZoomAtPointer(double Z) {
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(at)) {
        SetZoom(Z, at);
    } else {
        SetZoom(Z);
    }
}

void LevelView::CenterOn(double X, double Y) {
    OriginX_ = X - viewport()->width() / 2.0 / Zoom_;
    OriginY_ = Y - viewport()->height() / 2.0 / Zoom_;
    UpdateScrollBars();
    viewport()->update();
}

// Carries the origin, zoom, viewport size and level extent over to the scroll bars. It never
// changes the origin, so callers set the origin and zoom first and then call this.
void LevelView::UpdateScrollBars() {
    // The scroll range covers the level, the start and the view frame, plus
    // a viewport of room on every side, and always the current position.
    double left = std::min<double>(pellory::StartX, ViewFrame_.x());
    double top = std::min<double>(pellory::StartY, ViewFrame_.y());
    double right = std::max<double>(pellory::StartX, ViewFrame_.x() + pellory::ViewWidth);
    double bottom = std::max<double>(pellory::StartY, ViewFrame_.y() + pellory::ViewHeight);
    for (const leveldoc::Record& r : Doc_.Records()) {
        // Filler is no part of the level, and its coordinates would stretch the range for nothing.
        if (leveldoc::IsFiller(r)) {
            continue;
        }
        left = std::min({left, double(r.X1), double(r.X2), double(r.TileX)});
        // TileX and TileY are the tile's top-left corner, so room for the picture is added to the
        // right and below only.
        right = std::max({right, double(r.X1), double(r.X2), double(r.TileX) + 96});
        top = std::min({top, double(r.Y1), double(r.Y2), double(r.TileY)});
        bottom = std::max({bottom, double(r.Y1), double(r.Y2), double(r.TileY) + 64});
    }
    const QRectF visible = VisibleLevel();
    // Half the visible width or height is added at each side, then the range is widened to hold
    // the current position. With a level starting at 0 and 800 level pixels visible, left is -400,
    // but an origin of -1000 makes it -1000. Otherwise the bar would clamp its value and disagree
    // with the origin.
    left = std::min(left - visible.width() / 2, OriginX_);
    top = std::min(top - visible.height() / 2, OriginY_);
    right = std::max(right + visible.width() / 2, visible.right());
    bottom = std::max(bottom + visible.height() / 2, visible.bottom());
    // Scroll bars count in int: at extreme extents one step is many pixels.
    const double widest =
        std::max({std::abs(left), std::abs(right), std::abs(top), std::abs(bottom)}) * Zoom_;
    // Keeps each bar value within about a thousand million. An extent of 4e9 screen pixels gives a
    // unit of 4; ordinary levels give 1, one step per pixel. The max covers an extent of zero,
    // which would otherwise lead to a division by zero.
    ScrollUnit_ = std::max(1.0, std::ceil(widest / 1e9));
    const auto step = [this](double LevelValue) {
        return static_cast<int>(std::floor(LevelValue * Zoom_ / ScrollUnit_));
    };
    // setRange and setValue emit valueChanged while the bars are half updated. Without the flag
    // ScrollBarMoved would write the rounded bar value back, and at zoom 1 an origin of 10.3 would
    // become 10.
    Syncing_ = true;
    // A bar's value is the view's left or top edge, so the range ends one visible width or height
    // before the far side. The max keeps the end from falling below the start.
    horizontalScrollBar()->setRange(step(left),
                                    std::max(step(left), step(right - visible.width())));
    verticalScrollBar()->setRange(step(top), std::max(step(top), step(bottom - visible.height())));
    horizontalScrollBar()->setPageStep(std::max(1, step(visible.width())));
    verticalScrollBar()->setPageStep(std::max(1, step(visible.height())));
    // An arrow click moves 32 screen pixels: 32 steps at a unit of 1, 8 at a unit of 4. Above 32
    // the division gives 0, which the max raises to one step.
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(32 / ScrollUnit_)));
    verticalScrollBar()->setSingleStep(std::max(1, static_cast<int>(32 / ScrollUnit_)));
    // Only after setRange, because setValue clamps to the range in force.
    horizontalScrollBar()->setValue(step(OriginX_));
    verticalScrollBar()->setValue(step(OriginY_));
    Syncing_ = false;
}

void LevelView::ScrollBarMoved() {
    if (Syncing_) {
        return;
    }
    // The inverse of the step in UpdateScrollBars: value 500 with unit 1 at zoom 2 is level x 250.
    // The scroll bars already hold the new position, so they are not updated again.
    OriginX_ = horizontalScrollBar()->value() * ScrollUnit_ / Zoom_;
    OriginY_ = verticalScrollBar()->value() * ScrollUnit_ / Zoom_;
    viewport()->update();
}

void LevelView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    // Both the page step and the room around the level depend on the viewport's size.
    UpdateScrollBars();
}

// ---------------------------------------------------------------------------
// Settings and selection

void LevelView::SetTool(Tool T) {
    Tool_ = T;
    // A drag begun with the former tool is dropped without its Release being called.
    Gesture_.reset();
    // Tool_ must already be the new one, as ActiveTool looks it up.
    viewport()->setCursor(ActiveTool().Cursor());
    viewport()->update();
}

void LevelView::SetGrid(int Px) {
    // PaintGrid divides by the grid and advances its loops by it, so a value of 0 would never let
    // them end.
    Grid_ = std::max(1, Px);
    viewport()->update();
}

void LevelView::SetSnap(bool On) {
    Snap_ = On;
}

void LevelView::SetShowGrid(bool On) {
    ShowGrid_ = On;
    viewport()->update();
}

void LevelView::SetShowNumbers(bool On) {
    ShowNumbers_ = On;
    viewport()->update();
}

int32_t LevelView::SnapValue(double V) const {
    if (Snap_ && Grid_ > 1) {
        // With a grid of 8, 13 becomes 16 (1.625 rounds to 2) and 11 becomes 8 (1.375 rounds to
        // 1). Halves go away from zero: 12 gives 16 and -12 gives -16.
        V = std::round(V / Grid_) * Grid_;
    } else {
        V = std::round(V);
    }
    // The clamp comes before the cast, since converting a double outside the int32 range is
    // undefined.
    return static_cast<int32_t>(ClampToInt32(V));
}

void LevelView::SetSelection(std::set<int32_t> Lines) {
    Doc_.SetSelection(std::move(Lines));
}

QPoint LevelView::SnapPoint(QPointF Screen) const {
    // An end point in reach wins over the grid: chains and walls meet
    // exactly where the maker aims.
    const CRect r = PickRect(Screen);
    const QPointF at = ToLevel(Screen);
    // The largest double stands for "no end point found" and is tested for after the loop.
    double best = std::numeric_limits<double>::max();
    QPoint found;
    for (const leveldoc::Record& rec : Doc_.Records()) {
        if (leveldoc::IsFiller(rec)) {
            continue;
        }
        for (const QPoint e : {QPoint(rec.X1, rec.Y1), QPoint(rec.X2, rec.Y2)}) {
            // Right and Bottom are exclusive, as PickRect builds them.
            if (e.x() >= r.Left && e.x() < r.Right && e.y() >= r.Top && e.y() < r.Bottom) {
                const double d = std::hypot(e.x() - at.x(), e.y() - at.y());
                // Strictly nearer, so of end points equally far away the one met first is kept.
                if (d < best) {
                    best = d;
                    found = e;
                }
            }
        }
    }
    if (best != std::numeric_limits<double>::max()) {
        return found;
    }
    return {SnapValue(at.x()), SnapValue(at.y())};
}

std::vector<int32_t> LevelView::LinesAt(QPointF Screen) const {
    std::vector<int32_t> out;
    const int32_t hit = Doc_.Pick(PickRect(Screen));
    if (hit >= 0) {
        out.push_back(hit);
    }
    const QPointF at = ToLevel(Screen);
    // The radius is in screen pixels, so in level pixels it shrinks as the zoom grows; half a
    // level pixel is the least.
    const double reach = std::max(0.5, PickRadius / Zoom_);
    // Downwards, because lines of higher position are painted later and lie on top.
    for (int32_t i = Doc_.Count() - 1; i >= 0; --i) {
        const leveldoc::Record& r = Doc_.Records()[static_cast<std::size_t>(i)];
        if (leveldoc::IsFiller(r)) {
            continue;
        }
        // Widened to double before subtracting: the difference of two int32 coordinates may not
        // fit an int32.
        const double ax = r.X1, ay = r.Y1, dx = double(r.X2) - ax, dy = double(r.Y2) - ay;
        // A line whose ends coincide has length 0; t is then 0, which avoids dividing by zero and
        // measures to that one point. Otherwise t is the pointer's projection, held to the
        // segment: for a line from (0,0) to (100,0) and a pointer at (120,3), t is 1.2, clamped to
        // 1, and the distance is about 20.2, measured to the end.
        const double len2 = dx * dx + dy * dy;
        const double t =
            len2 == 0 ? 0 : std::clamp(((at.x() - ax) * dx + (at.y() - ay) * dy) / len2, 0.0, 1.0);
        // The line that the document's pick gave is already first in the list and must not appear
        // twice.
        if (std::hypot(ax + t * dx - at.x(), ay + t * dy - at.y()) <= reach && i != hit) {
            out.push_back(i);
        }
    }
    return out;
}

void LevelView::ZoomToFit(bool SelectionOnly) {
    double left = std::numeric_limits<double>::max(), top = left;
    double right = std::numeric_limits<double>::lowest(), bottom = right;
    for (int32_t i = 0; i < Doc_.Count(); ++i) {
        const leveldoc::Record& r = Doc_.Records()[static_cast<std::size_t>(i)];
        if ((SelectionOnly && !Selection().count(i)) || leveldoc::IsFiller(r)) {
            continue;
        }
        // Only the lines' ends count here, not their tiles' pictures, unlike in UpdateScrollBars.
        left = std::min({left, double(r.X1), double(r.X2)});
        right = std::max({right, double(r.X1), double(r.X2)});
        top = std::min({top, double(r.Y1), double(r.Y2)});
        bottom = std::max({bottom, double(r.Y1), double(r.Y2)});
    }
    // The limits start inverted, so they are still inverted when no line counted: an empty level
    // or selection leaves the view as it is.
    if (left > right) {
        return;
    }
    // Adds 32 level pixels on each side, so even a single point gives a box of 64 by 64 and no
    // division by zero.
    const double w = std::max(64.0, right - left + 64), h = std::max(64.0, bottom - top + 64);
    // The tighter direction decides: a box of 1000 by 300 in a viewport of 800 by 600 gives
    // min(0.8, 2) = 0.8. Zoom_ is set directly, as CenterOn works with it and then updates the
    // bars and repaints.
    Zoom_ =
        std::clamp(std::min(viewport()->width() / w, viewport()->height() / h), MinZoom, MaxZoom);
    CenterOn((left + right) / 2, (top + bottom) / 2);
    Q_EMIT ZoomChanged(Zoom_);
}

void LevelView::PanBy(QPointF Delta) {
    // Subtracted, so the level follows the pointer: 10 pixels to the right at zoom 2 move the
    // origin 5 level pixels left. No repaint is requested here; mouseMoveEvent does that after a
    // gesture's Move.
    OriginX_ -= Delta.x() / Zoom_;
    OriginY_ -= Delta.y() / Zoom_;
    UpdateScrollBars();
}

void LevelView::SetViewFrame(QPoint P) {
    ViewFrame_ = P;
    viewport()->update();
}

void LevelView::DocumentChanged() {
    // A gesture answers Shown by line position, and positions may mean other lines after the
    // change.
    Gesture_.reset();
    UpdateScrollBars();
    viewport()->update();
}

void LevelView::Report(const leveldoc::EditResult& Result) {
    // An empty message emits nothing, whether the edit was done or refused.
    if (!Result.Done && !Result.Message.empty()) {
        Q_EMIT EditRefused(QString::fromStdString(Result.Message));
    } else if (Result.Done && !Result.Message.empty()) {
        Q_EMIT EditNote(QString::fromStdString(Result.Message));
    }
}

leveldoc::Record LevelView::Shown(int32_t Position) const {
    if (Gesture_) {
        if (std::optional<leveldoc::Record> r = Gesture_->Shown(Position)) {
            return *r;
        }
    }
    // Position is not checked here; callers pass one below Doc_.Count(). The layers read records
    // through this method, so a drag shows before the document is changed.
    return Doc_.Records()[static_cast<std::size_t>(Position)];
}

// ---------------------------------------------------------------------------
// Mouse and keys

CRect LevelView::PickRect(QPointF Screen) const {
    // A square of the pick radius around the pointer, in level pixels; the
    // engine finds the line with an end point inside it.
    const QPointF at = ToLevel(Screen);
    // Floor plus one makes the far edges exclusive while still covering the last pixel: a pointer
    // at 10 with r = 4 gives 6 to 15, so 6 through 14 count.
    const double r = std::max(0.5, PickRadius / Zoom_);
    return {static_cast<int32_t>(ClampToInt32(std::floor(at.x() - r))),
            static_cast<int32_t>(ClampToInt32(std::floor(at.y() - r))),
            static_cast<int32_t>(ClampToInt32(std::floor(at.x() + r) + 1)),
            static_cast<int32_t>(ClampToInt32(std::floor(at.y() + r) + 1))};
}

QRectF LevelView::FrameLabel() const {
    const QPointF corner = ToScreen(ViewFrame_.x(), ViewFrame_.y());
    // The size is in screen pixels and does not follow the zoom, so the label stays readable and
    // easy to grab.
    return {corner.x(), corner.y() - 18, 150, 18};
}

void LevelView::mousePressEvent(QMouseEvent* Event) {
    // Kept for paintEvent, which hands it to the tool's Hover when no drag is in hand.
    Pointer_ = Event->position();
    if (Event->button() == Qt::MiddleButton) {
        // The middle button pans whichever tool is active.
        Gesture_ = MakePan(*this, Pointer_);
    } else if (Event->button() == Qt::LeftButton) {
        Gesture_ = ActiveTool().Press(Pointer_, Event->modifiers());
    } else {
        // Other buttons leave a drag in hand untouched.
        return;
    }
    viewport()->update();
}

void LevelView::mouseMoveEvent(QMouseEvent* Event) {
    Pointer_ = Event->position();
    const QPointF at = ToLevel(Pointer_);
    // This reports the grid position only; it does not jump to nearby end points as SnapPoint
    // does.
    Q_EMIT PointerMoved(QPoint(SnapValue(at.x()), SnapValue(at.y())));
    if (Gesture_) {
        Gesture_->Move(Pointer_);
    } else if (!ActiveTool().FollowsPointer()) {
        // Nothing drawn depends on the pointer here, so a repaint for each move is spared.
        return;
    }
    viewport()->update();
}

void LevelView::mouseReleaseEvent(QMouseEvent* Event) {
    Pointer_ = Event->position();
    // Out of the member first: the edit it makes may end in DocumentChanged.
    if (const std::unique_ptr<Gesture> done = std::move(Gesture_)) {
        done->Release(Pointer_);
    }
    viewport()->update();
}

void LevelView::wheelEvent(QWheelEvent* Event) {
    const QPoint delta = Event->angleDelta();
    if (Event->modifiers() & Qt::ControlModifier) {
        // One notch is 120: a notch zooms by a fifth, around the pointer.
        SetZoom(Zoom_ * std::pow(1.2, delta.y() / 120.0), Event->position());
        return;
    }
    const bool sideways = Event->modifiers() & Qt::ShiftModifier;
    // A notch scrolls 64 screen pixels, which at zoom 2 is 32 level pixels. With Shift the
    // vertical wheel moves the view sideways and the vertical step is zero.
    const double dx = (sideways ? delta.y() : delta.x()) / 120.0 * 64 / Zoom_;
    const double dy = (sideways ? 0 : delta.y()) / 120.0 * 64 / Zoom_;
    OriginX_ -= dx;
    OriginY_ -= dy;
    UpdateScrollBars();
    viewport()->update();
}

void LevelView::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape && Gesture_) {
        // Moved out so that no gesture is in hand while Cancel runs; the object is destroyed at
        // the end of this block.
        const std::unique_ptr<Gesture> dropped = std::move(Gesture_);
        dropped->Cancel();
        viewport()->update();
        return;
    }
    // Without a drag in hand Esc goes on to the base class like other keys.
    QAbstractScrollArea::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------
// Painting

void LevelView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QRectF screen = QRectF(viewport()->rect()).adjusted(-Margin, -Margin, Margin, Margin);
    // The layers follow from bottom to top, so the order of these calls decides what covers what.
    p.fillRect(viewport()->rect(), Background);
    PaintGrid(p);
    PaintTiles(p);
    PaintPlatforms(p, screen);
    PaintLines(p, screen);
    PaintHandles(p, screen);
    PaintStartAndFrame(p, screen);
    if (Gesture_) {
        Gesture_->Preview(p, screen);
    } else if (viewport()->underMouse()) {
        ActiveTool().Hover(p, Pointer_);
    }
    // The overlay is optional, and calling an empty std::function throws.
    if (PaintOverlay) {
        PaintOverlay(p);
    }
}

void LevelView::PaintGrid(QPainter& P) const {
    // Only when its cells are wide enough to be of use.
    if (!ShowGrid_ || Grid_ * Zoom_ < 6) {
        // A grid of 8 at zoom 0.5 makes cells of 4 pixels and is left out; at 0.75 they reach 6
        // and are drawn. This also bounds the number of lines per paint.
        return;
    }
    const QRectF visible = VisibleLevel();
    P.setPen(QColor(255, 255, 255, 22));
    // Starts on the grid line at or before the edge; floor keeps this right for negative
    // positions, -13 giving -16 with a grid of 8.
    const double x0 = std::floor(visible.left() / Grid_) * Grid_;
    for (double x = x0; x <= visible.right(); x += Grid_) {
        const double sx = ToScreen(x, 0).x();
        P.drawLine(QPointF(sx, 0), QPointF(sx, viewport()->height()));
    }
    const double y0 = std::floor(visible.top() / Grid_) * Grid_;
    for (double y = y0; y <= visible.bottom(); y += Grid_) {
        const double sy = ToScreen(0, y).y();
        P.drawLine(QPointF(0, sy), QPointF(viewport()->width(), sy));
    }
}

void LevelView::PaintTiles(QPainter& P) const {
    // In line order, as the game draws them.
    const QRectF visible = VisibleLevel();
    for (int32_t i = 0; i < Doc_.Count(); ++i) {
        const leveldoc::Record r = Shown(i);
        if (leveldoc::IsFiller(r)) {
            continue; // out of the game's view: no part of the level
        }
        const QImage& img = Art_.Tile(r.TileIndex);
        const double w = img.isNull() ? 32 : img.width();
        const double h = img.isNull() ? 32 : img.height();
        // Compared in level pixels, so tiles out of view cost no painting.
        if (r.TileX > visible.right() || r.TileX + w < visible.left() ||
            r.TileY > visible.bottom() || r.TileY + h < visible.top()) {
            continue;
        }
        const QRectF target(ToScreen(r.TileX, r.TileY), QSizeF(w * Zoom_, h * Zoom_));
        if (img.isNull()) {
            // A tile index the game has no picture for.
            P.fillRect(target, QBrush(QColor(255, 0, 0, 90), Qt::DiagCrossPattern));
        } else if (Zoom_ == 1.0) {
            // At 100 % the picture is drawn without any scaling.
            P.drawImage(target.topLeft(), img);
        } else {
            P.drawImage(target, img);
        }
    }
}

void LevelView::PaintPlatforms(QPainter& P, const QRectF& Screen) const {
    // What each sweeps as the game moves it.
    for (const leveldoc::Platform pf : {leveldoc::Platform::Lift, leveldoc::Platform::Elevator}) {
        const int32_t line = leveldoc::PlatformLine(pf);
        // A short level may not have the line this platform uses.
        if (line >= Doc_.Count()) {
            continue;
        }
        const leveldoc::SweepBox s = leveldoc::PlatformSweep(pf, Shown(line));
        QRectF box(ToScreen(double(s.Left), double(s.Top)),
                   ToScreen(double(s.Right), double(s.Bottom)));
        // Cuts a long sweep down to the viewport and its margin; the cut edges fall outside the
        // visible part.
        box = box.intersected(Screen);
        if (box.isEmpty()) {
            continue;
        }
        const QColor c = pf == leveldoc::Platform::Lift ? LiftColour : ElevatorColour;
        P.setPen(QPen(c, 1, Qt::DashLine));
        P.setBrush(QColor(c.red(), c.green(), c.blue(), 25));
        P.drawRect(box);
        P.drawText(box.topLeft() + QPointF(4, 14),
                   QStringLiteral("%1 (line %2)")
                       .arg(QString::fromLatin1(leveldoc::PlatformName(pf)))
                       .arg(line));
    }
    // A brush left set would fill the small squares PaintLines draws for points.
    P.setBrush(Qt::NoBrush);
}

void LevelView::PaintLines(QPainter& P, const QRectF& Screen) const {
    // Lines, their links and numbers.
    const int32_t count = Doc_.Count();
    for (int32_t i = 0; i < count; ++i) {
        const leveldoc::Record r = Shown(i);
        if (leveldoc::IsFiller(r)) {
            continue;
        }
        QPointF a = ToScreen(r.X1, r.Y1);
        QPointF b = ToScreen(r.X2, r.Y2);
        const bool wall = IsWallShape(r.X1, r.Y1, r.X2, r.Y2);
        const bool point = IsPoint(r);
        QColor c = wall ? WallColour : point ? PointColour : FloorColour;
        int width = 2;
        if (const auto pf = Doc_.PlatformAt(i)) {
            c = *pf == leveldoc::Platform::Lift ? LiftColour : ElevatorColour;
            width = 4;
        }
        const bool selected = Selection().count(i) != 0;
        // ClipToRect may move a and b, while the links below start at the line's true first end.
        const QPointF a0 = a;
        if (!ClipToRect(a, b, Screen)) {
            continue;
        }
        if (selected) {
            // Drawn first and 4 pixels wider, so the selection shows as a rim of 2 pixels on
            // either side of the line.
            P.setPen(QPen(SelectColour, width + 4, Qt::SolidLine, Qt::SquareCap));
            P.drawLine(a, b);
        }
        // Square caps: a round cap is a curve to flatten at every end, and
        // with 2001 lines that was the larger part of a repaint.
        P.setPen(QPen(c, width, Qt::SolidLine, Qt::SquareCap));
        if (point) {
            // Points carry tiles (earth, blocks, filler): small, to keep the
            // picture readable where there are hundreds.
            P.setPen(QPen(PointColour, 1));
            P.drawRect(QRectF(a - QPointF(1, 1), QSizeF(2, 2)));
        } else {
            P.drawLine(a, b);
        }
        // The left-hand links as the game's loader made them: a ring where a
        // floor joins a wall's foot, a dashed drop to a wall it passes.
        const CLine& L = Doc_.Line(i);
        // A negative index means no link, and the upper bound keeps a link from pointing past the
        // lines. The ring is placed on whole pixels: an end at 20.4 puts its left edge at 20 - 6 =
        // 14.
        if (L.LeftJoinWall >= 0 && L.LeftJoinWall < count && Screen.contains(a0)) {
            P.drawImage(QPointF(std::round(a0.x()) - JoinRing_.width() / 2,
                                std::round(a0.y()) - JoinRing_.height() / 2),
                        JoinRing_);
        }
        if (L.LeftPassWall >= 0 && L.LeftPassWall < count) {
            const CLine& W = Doc_.Line(L.LeftPassWall);
            // The wall's end comes from the document's line while a0 comes from Shown, so during a
            // drag only the near end of the link moves with it.
            QPointF from = a0, to = ToScreen(W.X2, W.Y2);
            if (ClipToRect(from, to, Screen)) {
                P.setPen(QPen(LinkColour, 1, Qt::DashLine));
                P.drawLine(from, to);
            }
        }
        if (ShowNumbers_) {
            P.setPen(Qt::white);
            // The middle of the clipped part, so a long line's number stays near the visible
            // stretch.
            P.drawText((a + b) / 2 + QPointF(3, -3), QString::number(i));
        }
    }
}

void LevelView::PaintHandles(QPainter& P, const QRectF& Screen) const {
    // Of the one selected line: both ends and the tile's anchor.
    const int32_t c = Current();
    // Handles belong to a single line; without one there is no record to read.
    if (c < 0) {
        return;
    }
    const leveldoc::Record r = Shown(c);
    P.setPen(QPen(Qt::black, 1));
    for (const QPointF h : {ToScreen(r.X1, r.Y1), ToScreen(r.X2, r.Y2)}) {
        if (Screen.contains(h)) {
            P.setBrush(SelectColour);
            // The squares keep their screen size at every zoom, reaching PickRadius to each side
            // of the end.
            P.drawRect(QRectF(h - QPointF(PickRadius, PickRadius),
                              QSizeF(2 * PickRadius, 2 * PickRadius)));
        }
    }
    const QPointF t = ToScreen(r.TileX, r.TileY);
    if (Screen.contains(t)) {
        P.setBrush(QColor(255, 160, 0));
        QPolygonF diamond;
        diamond << t + QPointF(0, -PickRadius - 1) << t + QPointF(PickRadius + 1, 0)
                << t + QPointF(0, PickRadius + 1) << t + QPointF(-PickRadius - 1, 0);
        P.drawPolygon(diamond);
    }
    // Resets the brush so that PaintStartAndFrame draws the view frame as an outline, not a filled
    // box.
    P.setBrush(Qt::NoBrush);
}

void LevelView::PaintStartAndFrame(QPainter& P, const QRectF& Screen) const {
    // The walker's start and the view the player will see.
    const QPointF start = ToScreen(pellory::StartX, pellory::StartY);
    if (Screen.contains(start)) {
        P.setPen(QPen(Qt::white, 2));
        P.drawLine(start + QPointF(-8, 0), start + QPointF(8, 0));
        P.drawLine(start + QPointF(0, -16), start + QPointF(0, 4));
        P.drawText(start + QPointF(6, -8), QStringLiteral("start"));
    }
    QRectF frame(ToScreen(ViewFrame_.x(), ViewFrame_.y()),
                 QSizeF(pellory::ViewWidth * Zoom_, pellory::ViewHeight * Zoom_));
    // Clipped for the same reason as the platform boxes: at high zoom the frame is far larger than
    // the viewport.
    frame = frame.intersected(Screen);
    if (!frame.isEmpty()) {
        P.setPen(QPen(FrameColour, 2, Qt::DashLine));
        P.drawRect(frame);
    }
    const QRectF label = FrameLabel();
    if (Screen.contains(label.topLeft())) {
        P.fillRect(label, QColor(FrameColour.red(), FrameColour.green(), FrameColour.blue(), 200));
        P.setPen(Qt::black);
        P.drawText(
            label.adjusted(4, 0, 0, 0), Qt::AlignVCenter,
            QStringLiteral("view %1 x %2 (drag)").arg(pellory::ViewWidth).arg(pellory::ViewHeight));
    }
}

} // namespace editor
