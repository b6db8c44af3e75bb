// SPDX-License-Identifier: GPL-3.0-or-later
// The journey's tools on the level view: placing the start, the exit's flag,
// fruit and checkpoint posts, picking one to drag it or delete it, drawing
// them with the game's own pictures, and marking each as reached or not by
// the Reach overlay's check. Every change is an edit of the document.
#pragma once

#include "level_document.h"
#include "level_view.h"

#include <QImage>
#include <QObject>

#include <optional>

class QLabel;
class QLineEdit;
class QPainter;
class QWidget;

namespace editor {

class ReachOverlay;

class JourneyTools : public QObject {
    Q_OBJECT
public:
    /// What a left press on the view does: nothing of the journey's (the
    /// view's own tools, but a press on a spot picks it), or place a spot.
    enum class Mode { None, Start, Exit, Fruit, Checkpoint };

    JourneyTools(leveldoc::LevelDocument& Doc, LevelView& View, const ReachOverlay& Reach,
                 QObject* Parent = nullptr);

    Mode CurrentMode() const { return Mode_; }
    void SetMode(Mode M);
    /// The picked spot, if any.
    std::optional<leveldoc::SpotRef> Selected() const { return Selected_; }
    void Select(std::optional<leveldoc::SpotRef> S);
    /// Deletes the picked spot; false when none is picked.
    bool DeleteSelected();
    /// Draws the spots over the level (and where a dragged one would go).
    void Paint(QPainter& P) const;

    /// A small panel: the level's name and what the level holds.
    QWidget* MakePanel(QWidget* Parent);
    QLineEdit* NameField() const { return Name_; }
    /// Puts the document's name and counts in the panel.
    void Refresh();

Q_SIGNALS:
    void Refused(const QString& Message);
    /// A spot was picked or let go.
    void Picked();
    void Changed();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QPoint LevelPoint(QPointF Screen) const;
    /// Whether the spot was reached by the overlay's last check: true,
    /// false, or unknown (no check of this revision yet).
    std::optional<bool> Reached(const leveldoc::SpotRef& S) const;

    leveldoc::LevelDocument& Doc_;
    LevelView& View_;
    const ReachOverlay& Reach_;
    QObject* Viewport_ = nullptr;
    Mode Mode_ = Mode::None;
    std::optional<leveldoc::SpotRef> Selected_;
    bool Dragging_ = false;
    bool DragMoved_ = false;
    QPointF PressAt_;
    QPoint PressSnap_;
    QPoint DragTo_;
    QImage Flag_, Post_, Fruit_;
    QLineEdit* Name_ = nullptr;
    QLabel* Summary_ = nullptr;
};

} // namespace editor
