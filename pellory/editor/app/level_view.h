// SPDX-License-Identifier: GPL-3.0-or-later
// The level as the game draws it (tiles in line order), with the lines,
// links, platforms, start and view frame over it; zoom, pan and grid. Its
// tools (edit_tools.h) take the pointer's presses and drags; every change
// goes to the document as one edit.
#pragma once

#include "edit_tools.h"
#include "level_document.h"
#include "tile_art.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace editor {

class LevelView : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// Select and move; one line; ground (a chain of tile-wide floors with
    /// their tiles and earth); a wall with its blocks.
    enum class Tool { Select, Draw, Ground, Wall };

    static constexpr double MinZoom = 0.0625;
    static constexpr double MaxZoom = 8.0;
    static constexpr int PickRadius = editor::PickRadius;

    LevelView(leveldoc::LevelDocument& Doc, const TileArt& Art, QWidget* Parent = nullptr);
    ~LevelView() override;

    leveldoc::LevelDocument& Document() const { return Doc_; }
    const TileArt& Art() const { return Art_; }

    double Zoom() const { return Zoom_; }
    /// Zooms to Z (clamped to 6.25 %..800 %) keeping the level point under
    /// Anchor (viewport pixels) where it is.
    void SetZoom(double Z, QPointF Anchor);
    void SetZoom(double Z);
    /// Zooms around the pointer when it is over the view, else around the
    /// view's middle (the keyboard's zoom, as Ctrl+wheel zooms).
    void SetZoomAtPointer(double Z);
    /// Viewport pixel of a level point, and back. Doubles: a level point at
    /// the plane's ends times 800 % does not fit 32 bits.
    QPointF ToScreen(double X, double Y) const;
    QPointF ToLevel(QPointF Screen) const;
    /// Puts a level point in the middle of the viewport.
    void CenterOn(double X, double Y);
    QPointF Origin() const { return {OriginX_, OriginY_}; }

    Tool CurrentTool() const { return Tool_; }
    void SetTool(Tool T);
    int Grid() const { return Grid_; }
    void SetGrid(int Px);
    bool Snap() const { return Snap_; }
    void SetSnap(bool On);
    void SetShowGrid(bool On);
    void SetShowNumbers(bool On);
    /// A level coordinate on the grid (when snapping), within int32.
    int32_t SnapValue(double V) const;
    /// A level point for the pointer at Screen: an existing end point within
    /// the pick radius, else the grid point (when snapping).
    QPoint SnapPoint(QPointF Screen) const;
    /// Earth under new ground, in pixels (0: none).
    int EarthDepth() const { return EarthDepth_; }
    void SetEarthDepth(int Px) { EarthDepth_ = std::max(0, Px); }
    /// Lines under the pointer: the engine's end-point pick first, then
    /// every line passing within the pick radius, highest position first.
    std::vector<int32_t> LinesAt(QPointF Screen) const;
    /// Zooms and scrolls so the whole level (or the selection) shows.
    void ZoomToFit(bool SelectionOnly);
    /// Moves the view with the pointer by Delta viewport pixels.
    void PanBy(QPointF Delta);

    /// The document's selection.
    const std::set<int32_t>& Selection() const { return Doc_.Selection(); }
    void SetSelection(std::set<int32_t> Lines);
    /// The one selected line, or -1.
    int32_t Current() const { return Doc_.Current(); }

    /// Top-left corner of the 640x480 preview frame, in level pixels.
    QPoint ViewFrame() const { return ViewFrame_; }
    void SetViewFrame(QPoint P);
    /// The frame's label, in viewport pixels: the frame is dragged by it.
    QRectF FrameLabel() const;

    /// Call after the document changed: drops selected lines that are gone,
    /// updates the scroll range and repaints.
    void DocumentChanged();

    /// Drawn over the level at the end of every paint (the Reach overlay).
    std::function<void(QPainter&)> PaintOverlay;

    /// Says what the document answered to an edit: a refusal's reason, or
    /// the note an edit carries.
    void Report(const leveldoc::EditResult& Result);

Q_SIGNALS:
    void SelectionChanged();
    /// An edit the document refused, with its reason; or a note on an edit.
    void EditRefused(const QString& Message);
    void EditNote(const QString& Message);
    void PointerMoved(QPoint Level);
    void ZoomChanged(double Zoom);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void UpdateScrollBars();
    void ScrollBarMoved();
    /// The level rectangle the viewport shows.
    QRectF VisibleLevel() const;
    CRect PickRect(QPointF Screen) const;
    EditTool& ActiveTool() const { return *Tools_[static_cast<std::size_t>(Tool_)]; }
    /// The record as drawn: the document's, or the one a drag shows.
    leveldoc::Record Shown(int32_t Position) const;

    // The layers, bottom first. Screen is the viewport with its margin.
    void PaintGrid(QPainter& P) const;
    void PaintTiles(QPainter& P) const;
    void PaintPlatforms(QPainter& P, const QRectF& Screen) const;
    void PaintLines(QPainter& P, const QRectF& Screen) const;
    void PaintHandles(QPainter& P, const QRectF& Screen) const;
    void PaintStartAndFrame(QPainter& P, const QRectF& Screen) const;

    leveldoc::LevelDocument& Doc_;
    const TileArt& Art_;
    double Zoom_ = 1.0;
    double OriginX_ = 0;
    double OriginY_ = 0;
    double ScrollUnit_ = 1; ///< screen pixels a scroll bar step stands for
    bool Syncing_ = false;
    Tool Tool_ = Tool::Select;
    int Grid_ = 8;
    bool Snap_ = true;
    bool ShowGrid_ = true;
    bool ShowNumbers_ = false;
    int EarthDepth_ = 0;
    QPoint ViewFrame_;
    /// One of each, in Tool's order; each keeps what it learnt between
    /// presses (the select tool's last click).
    std::array<std::unique_ptr<EditTool>, 4> Tools_;
    /// The drag in hand, from a press to its release or Esc.
    std::unique_ptr<Gesture> Gesture_;
    QPointF Pointer_;
    QImage JoinRing_;
};

} // namespace editor
