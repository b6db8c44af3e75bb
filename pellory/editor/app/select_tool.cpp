// SPDX-License-Identifier: GPL-3.0-or-later
// The select tool and its drags: an end point, a tile anchor, the view frame,
// the selection, and the selecting box.
#include "edit_tools.h"
#include "level_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace editor {

namespace {

/// An end of the one selected line. The document moves every end point that
/// met it, so chains and a wall's foot stay joined.
class EndPointDrag : public Gesture {
public:
    EndPointDrag(LevelView& View, int32_t Line, int End)
        : View_(View), Line_(Line), End_(End),
          Record_(View.Document().Records()[static_cast<std::size_t>(Line)]) {}

    void Move(QPointF Screen) override {
        const QPoint e = View_.SnapPoint(Screen);
        (End_ == 1 ? Record_.X1 : Record_.X2) = e.x();
        (End_ == 1 ? Record_.Y1 : Record_.Y2) = e.y();
    }
    void Release(QPointF) override {
        const CPoint to =
            End_ == 1 ? CPoint{Record_.X1, Record_.Y1} : CPoint{Record_.X2, Record_.Y2};
        View_.Report(View_.Document().MoveEndPoint(Line_, End_, to));
    }
    std::optional<leveldoc::Record> Shown(int32_t Position) const override {
        return Position == Line_ ? std::optional(Record_) : std::nullopt;
    }

private:
    LevelView& View_;
    int32_t Line_;
    int End_;
    leveldoc::Record Record_;
};

/// The tile's anchor of the one selected line: it moves by the pointer's
/// travel, snapped, so a tile keeps its place against the grid.
class TileAnchorDrag : public Gesture {
public:
    TileAnchorDrag(LevelView& View, int32_t Line, QPointF PressLevel)
        : View_(View), Line_(Line), PressLevel_(PressLevel),
          Record_(View.Document().Records()[static_cast<std::size_t>(Line)]) {}

    void Move(QPointF Screen) override {
        const QPointF at = View_.ToLevel(Screen);
        const leveldoc::Record& r = View_.Document().Records()[static_cast<std::size_t>(Line_)];
        Record_.TileX = View_.SnapValue(r.TileX + at.x() - PressLevel_.x());
        Record_.TileY = View_.SnapValue(r.TileY + at.y() - PressLevel_.y());
    }
    void Release(QPointF) override {
        View_.Report(View_.Document().SetRecord(Line_, Record_,
                                                "Move tile of line " + std::to_string(Line_)));
    }
    std::optional<leveldoc::Record> Shown(int32_t Position) const override {
        return Position == Line_ ? std::optional(Record_) : std::nullopt;
    }

private:
    LevelView& View_;
    int32_t Line_;
    QPointF PressLevel_;
    leveldoc::Record Record_;
};

/// The 640x480 preview frame, by its label. It is no part of the level: it
/// moves as the pointer does, unsnapped, and makes no edit.
class FrameDrag : public Gesture {
public:
    FrameDrag(LevelView& View, QPointF PressLevel)
        : View_(View), PressLevel_(PressLevel), Start_(View.ViewFrame()) {}

    void Move(QPointF Screen) override {
        const QPointF at = View_.ToLevel(Screen);
        View_.SetViewFrame(QPoint(
            static_cast<int>(ClampToInt32(std::round(Start_.x() + at.x() - PressLevel_.x()))),
            static_cast<int>(ClampToInt32(std::round(Start_.y() + at.y() - PressLevel_.y())))));
    }
    void Release(QPointF) override {}
    void Cancel() override { View_.SetViewFrame(Start_); }

private:
    LevelView& View_;
    QPointF PressLevel_;
    QPoint Start_;
};

/// The selected lines, ends and tiles, by the pointer's travel snapped.
class MoveDrag : public Gesture {
public:
    MoveDrag(LevelView& View, QPointF PressScreen)
        : View_(View), PressLevel_(View.ToLevel(PressScreen)), Pointer_(PressScreen) {}

    void Move(QPointF Screen) override { Pointer_ = Screen; }
    void Release(QPointF Screen) override {
        const QPoint d = Offset(Screen);
        View_.Report(View_.Document().MoveLines(View_.Selection(), d.x(), d.y()));
    }
    std::optional<leveldoc::Record> Shown(int32_t Position) const override {
        if (View_.Selection().count(Position) == 0) {
            return std::nullopt;
        }
        const QPoint d = Offset(Pointer_);
        return leveldoc::Shifted(View_.Document().Records()[static_cast<std::size_t>(Position)],
                                 d.x(), d.y());
    }

private:
    QPoint Offset(QPointF Screen) const {
        const QPointF at = View_.ToLevel(Screen);
        return {View_.SnapValue(at.x() - PressLevel_.x()),
                View_.SnapValue(at.y() - PressLevel_.y())};
    }

    LevelView& View_;
    QPointF PressLevel_;
    QPointF Pointer_;
};

/// A box from the press: every line with an end point inside joins the
/// selection.
class BoxDrag : public Gesture {
public:
    BoxDrag(LevelView& View, QPointF PressScreen)
        : View_(View), PressScreen_(PressScreen), PressLevel_(View.ToLevel(PressScreen)),
          Pointer_(PressScreen) {}

    void Move(QPointF Screen) override { Pointer_ = Screen; }
    void Release(QPointF Screen) override {
        const QPointF a = PressLevel_;
        const QPointF at = View_.ToLevel(Screen);
        const auto edge = [](double V) { return static_cast<int32_t>(ClampToInt32(V)); };
        const CRect box{
            edge(std::floor(std::min(a.x(), at.x()))), edge(std::floor(std::min(a.y(), at.y()))),
            edge(std::ceil(std::max(a.x(), at.x()))), edge(std::ceil(std::max(a.y(), at.y())))};
        std::set<int32_t> next = View_.Selection();
        for (const int32_t p : View_.Document().PickAll(box)) {
            next.insert(p);
        }
        View_.SetSelection(std::move(next));
    }
    void Preview(QPainter& P, const QRectF& Screen) const override {
        P.setPen(QPen(SelectColour, 1, Qt::DotLine));
        P.drawRect(QRectF(PressScreen_, Pointer_).normalized().intersected(Screen));
    }

private:
    LevelView& View_;
    QPointF PressScreen_;
    QPointF PressLevel_;
    QPointF Pointer_;
};

class SelectTool : public EditTool {
public:
    explicit SelectTool(LevelView& View) : View_(View) {}

    std::unique_ptr<Gesture> Press(QPointF At, Qt::KeyboardModifiers Mods) override {
        if (auto handle = HandleAt(At)) {
            return handle;
        }
        const std::vector<int32_t> under = View_.LinesAt(At);
        const bool again = std::hypot(At.x() - LastClick_.x(), At.y() - LastClick_.y()) <= 2;
        LastClick_ = At;
        const bool adding = Mods & (Qt::ControlModifier | Qt::ShiftModifier);
        if (!under.empty() && !adding) {
            // A press on the selection drags it; again at the same place, it
            // picks the next line down under the pointer.
            const auto selected = std::find_if(under.begin(), under.end(), [this](int32_t p) {
                return View_.Selection().count(p) != 0;
            });
            if (again && View_.Selection().size() == 1 && selected != under.end()) {
                View_.SetSelection(
                    {under[static_cast<std::size_t>(selected - under.begin() + 1) % under.size()]});
                return nullptr;
            }
            if (selected != under.end()) {
                return std::make_unique<MoveDrag>(View_, At);
            }
        }
        if (!under.empty()) {
            const int32_t hit = under.front();
            std::set<int32_t> next = View_.Selection();
            if (adding) {
                if (!next.erase(hit)) {
                    next.insert(hit);
                }
            } else {
                next = {hit};
            }
            View_.SetSelection(std::move(next));
            return nullptr;
        }
        if (!adding) {
            View_.SetSelection({});
        }
        return std::make_unique<BoxDrag>(View_, At);
    }
    Qt::CursorShape Cursor() const override { return Qt::ArrowCursor; }
    bool FollowsPointer() const override { return false; }

private:
    /// The drag a handle under the pointer starts: the one selected line's
    /// ends (the second first) and tile anchor, then the view frame's label.
    std::unique_ptr<Gesture> HandleAt(QPointF Screen) const {
        const auto near = [&Screen](QPointF P) {
            return std::abs(P.x() - Screen.x()) <= PickRadius + 1 &&
                   std::abs(P.y() - Screen.y()) <= PickRadius + 1;
        };
        if (const int32_t c = View_.Current(); c >= 0) {
            const leveldoc::Record& r = View_.Document().Records()[static_cast<std::size_t>(c)];
            if (near(View_.ToScreen(r.X2, r.Y2))) {
                return std::make_unique<EndPointDrag>(View_, c, 2);
            }
            if (near(View_.ToScreen(r.X1, r.Y1))) {
                return std::make_unique<EndPointDrag>(View_, c, 1);
            }
            if (near(View_.ToScreen(r.TileX, r.TileY))) {
                return std::make_unique<TileAnchorDrag>(View_, c, View_.ToLevel(Screen));
            }
        }
        if (View_.FrameLabel().contains(Screen)) {
            return std::make_unique<FrameDrag>(View_, View_.ToLevel(Screen));
        }
        return nullptr;
    }

    LevelView& View_;
    // The last press's place: a click there again picks the next line under
    // the pointer.
    QPointF LastClick_{-1e9, -1e9};
};

} // namespace

std::unique_ptr<EditTool> MakeSelectTool(LevelView& View) {
    return std::make_unique<SelectTool>(View);
}

} // namespace editor
