// SPDX-License-Identifier: GPL-3.0-or-later
// The level view's tools. A tool answers a left press with the drag it starts
// (a gesture); the gesture follows the pointer, shows what it will do, and on
// release hands the document one edit. Esc drops it and puts back what it
// showed. The view only passes its events on and paints its layers.
#pragma once

#include "level_document.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace editor {

class LevelView;

/// Pointer reach for picking and handles, in screen pixels.
inline constexpr int PickRadius = 5;
/// The selection's outline and what a drag is about to do.
inline const QColor SelectColour(255, 255, 255);

/// V held within int32, the range of a level coordinate.
double ClampToInt32(double V);
/// Clips the segment to R as `pellory-map render` does; false when nothing of
/// it is inside.
bool ClipToRect(QPointF& A, QPointF& B, const QRectF& R);

/// One drag, from a press to its release.
class Gesture {
public:
    virtual ~Gesture() = default;
    virtual void Move(QPointF Screen) = 0;
    /// Ends the drag; its edit, if it makes one, goes to the document.
    virtual void Release(QPointF Screen) = 0;
    /// Esc: nothing the drag did stays.
    virtual void Cancel() {}
    /// What the drag will do, drawn over the level; Screen is the viewport
    /// with its drawing margin.
    virtual void Preview(QPainter& P, const QRectF& Screen) const;
    /// Line Position as the drag shows it, when the drag changes it.
    virtual std::optional<leveldoc::Record> Shown(int32_t Position) const;
};

class EditTool {
public:
    virtual ~EditTool() = default;
    /// A left press: the drag it starts, or none when the press did it all.
    virtual std::unique_ptr<Gesture> Press(QPointF Screen, Qt::KeyboardModifiers Mods) = 0;
    /// Drawn while the pointer is over the view and no drag runs.
    virtual void Hover(QPainter& P, QPointF Screen) const;
    virtual Qt::CursorShape Cursor() const = 0;
    /// Whether what Hover draws follows the pointer, so the view repaints as
    /// it moves.
    virtual bool FollowsPointer() const = 0;
};

/// Picks, box-selects and drags lines, their ends, tile anchors and the view
/// frame.
std::unique_ptr<EditTool> MakeSelectTool(LevelView& View);
/// One line with the tile it would carry, said by the pointer.
std::unique_ptr<EditTool> MakeLineTool(LevelView& View);
/// A chain of tile-wide floors with their tiles and earth.
std::unique_ptr<EditTool> MakeGroundTool(LevelView& View);
/// A wall with its blocks, straight down or up from the press.
std::unique_ptr<EditTool> MakeWallTool(LevelView& View);
/// The middle button's drag, under any tool.
std::unique_ptr<Gesture> MakePan(LevelView& View, QPointF Screen);

} // namespace editor
