// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit_tools.h"
#include "level_view.h"

#include "map_geometry.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace editor {

// Holds the number and clipping helpers the tools share, the do-nothing defaults of Gesture and
// EditTool, and the pan drag. Both int32 limits are exact as doubles, so a clamped value can be
// cast to int32 without overflow.
double ClampToInt32(double V) {
    return std::clamp(V, double(std::numeric_limits<int32_t>::min()),
                      double(std::numeric_limits<int32_t>::max()));
}

bool ClipToRect(QPointF& A, QPointF& B, const QRectF& R) {
    // Clipping runs on copies, so A and B keep their values when the segment lies outside.
    double x1 = A.x(), y1 = A.y(), x2 = B.x(), y2 = B.y();
    if (!pmap::ClipSegment(x1, y1, x2, y2, {R.left(), R.top(), R.right(), R.bottom()})) {
        return false;
    }
    A = {x1, y1};
    B = {x2, y2};
    return true;
}

void Gesture::Preview(QPainter&, const QRectF&) const {}

std::optional<leveldoc::Record> Gesture::Shown(int32_t) const {
    return std::nullopt;
}

void EditTool::Hover(QPainter&, QPointF) const {}

namespace {

/// The view follows the pointer held with the middle button; the cursor the
/// view had comes back when the drag ends.
class PanDrag : public Gesture {
public:
    PanDrag(LevelView& View, QPointF Screen)
        : View_(View), Last_(Screen), Cursor_(View.viewport()->cursor()) {
        // The old cursor was copied in the initialiser list, before this line replaces it.
        View_.viewport()->setCursor(Qt::ClosedHandCursor);
    }

    void Move(QPointF Screen) override {
        // Pans by the step since the last event, so Last_ must be updated after each move or
        // earlier steps would count again.
        View_.PanBy(Screen - Last_);
        Last_ = Screen;
    }
    void Release(QPointF) override { View_.viewport()->setCursor(Cursor_); }
    void Cancel() override { View_.viewport()->setCursor(Cursor_); }

private:
    LevelView& View_;
    QPointF Last_;
    QCursor Cursor_;
};

} // namespace

std::unique_ptr<Gesture> MakePan(LevelView& View, QPointF Screen) {
    return std::make_unique<PanDrag>(View, Screen);
}

} // namespace editor
