// SPDX-License-Identifier: GPL-3.0-or-later
// The tools that add lines: one line, ground and a wall. A drag from the
// snapped press to the snapped pointer shows the lines and tiles it will add
// and adds them on release as one undo step; the document selects them.
#include "edit_tools.h"
#include "level_view.h"

#include <QPainter>

#include <string>
#include <vector>

namespace editor {

namespace {

// Turns a drag into new level lines, leaving the choice of lines to three small subclasses. Press
// makes a DrawDrag that keeps the snapped start point; its Preview and Release both go through
// Drawn, so what is shown and what is added come from the same calculation. Add runs on release,
// passes the records to the document and reports the result through the view. The drag holds plain
// references to its tool and view, so both must outlive it.
class DrawingTool : public EditTool {
public:
    explicit DrawingTool(LevelView& View) : View_(View) {}

    std::unique_ptr<Gesture> Press(QPointF Screen, Qt::KeyboardModifiers) override;
    /// The snapped point a press there would start from.
    void Hover(QPainter& P, QPointF Screen) const override {
        const QPoint at = View_.SnapPoint(Screen);
        P.setPen(QPen(SelectColour, 1));
        P.drawEllipse(View_.ToScreen(at.x(), at.y()), 3, 3);
    }
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
    bool FollowsPointer() const override { return true; }

    /// What a drag from A to B adds; nothing when they are one point.
    std::vector<leveldoc::Record> Drawn(QPoint A, QPoint B) const {
        // The points compared are already snapped, so a short drag that snaps back to its start
        // adds nothing, just like a click.
        return A == B ? std::vector<leveldoc::Record>{} : Lines(A, B);
    }
    /// Hands the drawn lines to the document.
    virtual void Add(const std::vector<leveldoc::Record>& Lines) const = 0;
    /// Drawn by the pointer over the preview (the line tool's note).
    virtual void Note(QPainter&, const std::vector<leveldoc::Record>&, QPointF) const {}

protected:
    virtual std::vector<leveldoc::Record> Lines(QPoint A, QPoint B) const = 0;

    LevelView& View_;
};

class DrawDrag : public Gesture {
public:
    // The start is snapped once here, while the pointer stays unsnapped until it is used. Starting
    // Pointer_ at the press lets Preview run before the first Move.
    DrawDrag(LevelView& View, const DrawingTool& Tool, QPointF PressScreen)
        : View_(View), Tool_(Tool), From_(View.SnapPoint(PressScreen)), Pointer_(PressScreen) {}

    void Move(QPointF Screen) override { Pointer_ = Screen; }
    void Release(QPointF Screen) override {
        // Uses the release position itself, not the last Move, so the edit ends where the button
        // came up.
        const std::vector<leveldoc::Record> added = Tool_.Drawn(From_, View_.SnapPoint(Screen));
        // An empty edit never reaches the document, and LineTool::Add relies on this when it takes
        // the first record.
        if (!added.empty()) {
            Tool_.Add(added);
        }
    }
    void Preview(QPainter& P, const QRectF& Screen) const override {
        const std::vector<leveldoc::Record> added = Tool_.Drawn(From_, View_.SnapPoint(Pointer_));
        P.setPen(QPen(SelectColour, 2, Qt::DashLine));
        for (const leveldoc::Record& r : added) {
            // Points are left out of the preview, but Release still adds them with the rest.
            if (IsPoint(r)) {
                continue;
            }
            const QImage& img = View_.Art().Tile(r.TileIndex);
            // The tile keeps its size in level units: a 32 by 32 picture at zoom 2 covers 64 by 64
            // screen pixels.
            const QRectF target(View_.ToScreen(r.TileX, r.TileY),
                                QSizeF(img.width() * View_.Zoom(), img.height() * View_.Zoom()));
            if (!img.isNull() && target.intersects(Screen)) {
                P.setOpacity(0.6);
                P.drawImage(target, img);
                P.setOpacity(1.0);
            }
            // Clipping changes its end points in place, so it works on these screen copies and not
            // on the record.
            QPointF a = View_.ToScreen(r.X1, r.Y1);
            QPointF b = View_.ToScreen(r.X2, r.Y2);
            if (ClipToRect(a, b, Screen)) {
                P.drawLine(a, b);
            }
        }
        // Called even when nothing is drawn, so a Note must cope with an empty list.
        Tool_.Note(P, added, Pointer_);
    }

private:
    LevelView& View_;
    const DrawingTool& Tool_;
    QPoint From_;
    QPointF Pointer_;
};

std::unique_ptr<Gesture> DrawingTool::Press(QPointF Screen, Qt::KeyboardModifiers) {
    return std::make_unique<DrawDrag>(View_, *this, Screen);
}

class LineTool : public DrawingTool {
public:
    using DrawingTool::DrawingTool;

    void Add(const std::vector<leveldoc::Record>& Lines) const override {
        // A line drawn alone says what it carries.
        leveldoc::EditResult r = View_.Document().AddLine(Lines.front());
        // Only a successful edit gets the description; a refused one keeps the document's own
        // message.
        if (r.Done) {
            r.Message = leveldoc::DescribeDrawnLine(Lines.front());
        }
        View_.Report(r);
    }
    void Note(QPainter& P, const std::vector<leveldoc::Record>& Lines,
              QPointF Pointer) const override {
        if (Lines.size() != 1) {
            return;
        }
        const QString text = QString::fromStdString(leveldoc::DescribeDrawnLine(Lines.front()));
        const QRectF box =
            P.fontMetrics().boundingRect(QRect(0, 0, 360, 200), Qt::TextWordWrap, text);
        // The box grows by 8 and 6 to leave the margins taken off again below: text of 100 by 30
        // gets a backdrop of 108 by 36, with 4 pixels free at each side and 3 above and below.
        const QRectF at(Pointer + QPointF(16, 16), box.size() + QSizeF(8, 6));
        P.fillRect(at, QColor(0, 0, 0, 170));
        P.setPen(Qt::white);
        P.drawText(at.adjusted(4, 3, -4, -3), Qt::TextWordWrap, text);
    }

private:
    std::vector<leveldoc::Record> Lines(QPoint A, QPoint B) const override {
        // Gives exactly one record, which Add and Note count on.
        return {leveldoc::DefaultTileFor(A.x(), A.y(), B.x(), B.y())};
    }
};

class GroundTool : public DrawingTool {
public:
    using DrawingTool::DrawingTool;

    void Add(const std::vector<leveldoc::Record>& Lines) const override {
        View_.Report(View_.Document().AddLines(Lines, "Draw ground"));
    }

private:
    std::vector<leveldoc::Record> Lines(QPoint A, QPoint B) const override {
        // The depth is read on each call, so the preview follows the view's current setting.
        return pmap::GroundChain({A.x(), A.y()}, {B.x(), B.y()}, View_.EarthDepth());
    }
};

class WallTool : public DrawingTool {
public:
    using DrawingTool::DrawingTool;

    void Add(const std::vector<leveldoc::Record>& Lines) const override {
        View_.Report(View_.Document().AddLines(Lines, "Draw wall"));
    }

private:
    std::vector<leveldoc::Record> Lines(QPoint A, QPoint B) const override {
        // The pointer's x is ignored to keep the wall upright: a drag from (64, 0) to (96, 128)
        // gives a wall from (64, 0) to (64, 128).
        return pmap::FreeStandingWall({A.x(), A.y()}, {A.x(), B.y()});
    }
};

} // namespace

std::unique_ptr<EditTool> MakeLineTool(LevelView& View) {
    return std::make_unique<LineTool>(View);
}

std::unique_ptr<EditTool> MakeGroundTool(LevelView& View) {
    return std::make_unique<GroundTool>(View);
}

std::unique_ptr<EditTool> MakeWallTool(LevelView& View) {
    return std::make_unique<WallTool>(View);
}

} // namespace editor
