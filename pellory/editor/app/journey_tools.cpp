// SPDX-License-Identifier: GPL-3.0-or-later
#include "journey_tools.h"

#include "reach_overlay.h"
#include "tile_art.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace editor {

namespace {

// The first pattern of one of the game's embedded pictures.
QImage Pattern(const char* File, int Width, int Height, pellory::art::Rgb Key) {
    // The copy starts at the top left corner, so only the sheet's first Width by Height pixels are
    // kept.
    return GamePicture(File, Key).copy(0, 0, Width, Height);
}

leveldoc::SpotKind KindOf(JourneyTools::Mode M) {
    switch (M) {
    case JourneyTools::Mode::Exit:
        return leveldoc::SpotKind::Exit;
    case JourneyTools::Mode::Fruit:
        return leveldoc::SpotKind::Fruit;
    case JourneyTools::Mode::Checkpoint:
        return leveldoc::SpotKind::Checkpoint;
    // Mode::None would land here too and read as a start, so callers must rule it out first, as
    // eventFilter does.
    default:
        return leveldoc::SpotKind::Start;
    }
}

} // namespace

JourneyTools::JourneyTools(leveldoc::LevelDocument& Doc, LevelView& View, const ReachOverlay& Reach,
                           QObject* Parent)
    : QObject(Parent), Doc_(Doc), View_(View), Reach_(Reach) {
    // The game's sheets: flag and post keyed magenta, the fruit black.
    const pellory::art::Rgb journeyKey{255, 0, 246};
    Flag_ = Pattern("jspr00.bmp", journey::FlagWidth, journey::FlagHeight, journeyKey);
    Post_ = Pattern("jspr01.bmp", journey::PostWidth, journey::PostHeight, journeyKey);
    Fruit_ = Pattern("tspr01.bmp", journey::FruitSize, journey::FruitSize, {0, 0, 0});
    Viewport_ = View_.viewport();
    // An event filter sees the viewport's mouse events before the view does; returning true from
    // it keeps an event from the view.
    Viewport_->installEventFilter(this);
}

void JourneyTools::SetMode(Mode M) {
    Mode_ = M;
    if (M != Mode::None) {
        View_.SetTool(LevelView::Tool::Select);
        // Set after the tool change, so the cross replaces whatever cursor that left.
        View_.viewport()->setCursor(Qt::CrossCursor);
    }
    View_.viewport()->update();
}

void JourneyTools::Select(std::optional<leveldoc::SpotRef> S) {
    // Stored before the line selection is cleared, so code run by that call already sees the new
    // spot.
    Selected_ = S;
    if (S) {
        View_.SetSelection({}); // one selection at a time: a spot or lines
    }
    View_.viewport()->update();
    Q_EMIT Picked();
}

bool JourneyTools::DeleteSelected() {
    // A picked spot can be gone from the document, so a stale reference is dropped here and counts
    // as nothing picked.
    if (!Selected_ || !Doc_.SpotOf(*Selected_)) {
        Selected_.reset();
        return false;
    }
    const leveldoc::EditResult r = Doc_.DeleteSpot(*Selected_);
    // The reference holds an index into a list, which may name another spot once one is deleted,
    // so it is not kept.
    Select(std::nullopt);
    if (!r && !r.Message.empty()) {
        Q_EMIT Refused(QString::fromStdString(r.Message));
    }
    return true;
}

QPoint JourneyTools::LevelPoint(QPointF Screen) const {
    // Converts to level units before snapping, so the snap does not depend on the zoom.
    const QPointF level = View_.ToLevel(Screen);
    return {View_.SnapValue(level.x()), View_.SnapValue(level.y())};
}

bool JourneyTools::eventFilter(QObject* Watched, QEvent* Event) {
    // Only mouse events on the viewport, compared by the pointer kept: other
    // events come while the view itself is being taken down.
    const QEvent::Type type = Event->type();
    if (Watched != Viewport_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                                 type != QEvent::MouseButtonRelease)) {
        return false;
    }
    // The cast is valid because the test above lets only press, move and release events through.
    const auto* m = static_cast<QMouseEvent*>(Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        // Other buttons go on to the view, which uses the middle one to pan.
        if (m->button() != Qt::LeftButton) {
            return false;
        }
        if (Mode_ != Mode::None) {
            const QPoint at = LevelPoint(m->position());
            const leveldoc::SpotKind kind = KindOf(Mode_);
            const leveldoc::EditResult r = Doc_.PlaceSpot(kind, {at.x(), at.y()});
            if (!r) {
                if (!r.Message.empty()) {
                    Q_EMIT Refused(QString::fromStdString(r.Message));
                }
                // A refused placement still uses up the press, or the view would act on it as a
                // pick of its own.
                return true;
            }
            // A new fruit or checkpoint is taken to be the last in its list: with three fruit
            // already there, the new one has index 3. Start and exit are single, so their index is
            // 0.
            const std::size_t index =
                kind == leveldoc::SpotKind::Fruit        ? Doc_.Spots()->Fruit.size() - 1
                : kind == leveldoc::SpotKind::Checkpoint ? Doc_.Spots()->Checkpoints.size() - 1
                                                         : 0;
            Select(leveldoc::SpotRef{kind, index});
            Q_EMIT Changed();
            // The mode stays on, so the next press places another spot.
            return true;
        }
        // The drawing tools keep their presses, even over a spot.
        if (View_.CurrentTool() != LevelView::Tool::Select) {
            return false;
        }
        const QPointF level = View_.ToLevel(m->position());
        // The reach is fixed in screen pixels and rounded up in level units: 5 pixels at zoom 2
        // are 2.5 units, which become 3.
        const auto slack = static_cast<int32_t>(std::ceil(LevelView::PickRadius / View_.Zoom()));
        // Floor rounds towards minus infinity, where a bare cast would go towards zero: -0.5
        // belongs to -1, not 0.
        const auto hit = Doc_.SpotAt(static_cast<int32_t>(std::floor(level.x())),
                                     static_cast<int32_t>(std::floor(level.y())), slack);
        if (!hit) {
            // Picked is emitted only when there was a spot to let go, not on each press on empty
            // ground.
            if (Selected_) {
                Select(std::nullopt);
            }
            return false; // the view's own pick
        }
        Select(hit);
        Dragging_ = true;
        DragMoved_ = false;
        PressAt_ = m->position();
        PressSnap_ = LevelPoint(m->position());
        const journey::Spot s = *Doc_.SpotOf(*hit);
        // Starts the target at the spot's own place, since Paint uses it from the press on, before
        // any move.
        DragTo_ = QPoint(s.X, s.Y);
        return true;
    }
    case QEvent::MouseMove:
        if (Dragging_ && Selected_) {
            // Once the pointer has gone more than 2 pixels, counted as across plus down, the drag
            // stays a drag even if it comes back. One pixel right and one down make 2, which is
            // still a click.
            DragMoved_ = DragMoved_ || (m->position() - PressAt_).manhattanLength() > 2;
            // The spot keeps where it was taken: it moves by the pointer's steps.
            if (DragMoved_) {
                const journey::Spot was = *Doc_.SpotOf(*Selected_);
                // Adds the snapped steps to the spot's stored place, so its offset from the grid
                // survives: a spot at (100, 50) pressed at a snapped (96, 48) and dragged to (128,
                // 48) goes to (132, 50).
                DragTo_ = QPoint(was.X, was.Y) + LevelPoint(m->position()) - PressSnap_;
            }
            View_.viewport()->update();
            return true;
        }
        // With no spot held, moves pass on so the view can follow the pointer.
        return false;
    case QEvent::MouseButtonRelease:
        if (Dragging_ && Selected_) {
            // Cleared before the edit, so a repaint or refresh it sets off no longer treats the
            // spot as dragged.
            Dragging_ = false;
            const QPoint to = DragTo_;
            // A click that did not move the pointer only picks.
            if (DragMoved_) {
                const leveldoc::EditResult r = Doc_.MoveSpot(*Selected_, {to.x(), to.y()});
                if (!r && !r.Message.empty()) {
                    Q_EMIT Refused(QString::fromStdString(r.Message));
                }
                Q_EMIT Changed();
            }
            View_.viewport()->update();
            return true;
        }
        return false;
    default:
        return false;
    }
}

std::optional<bool> JourneyTools::Reached(const leveldoc::SpotRef& S) const {
    const journey::FinishReport* f = Reach_.Finish();
    // Without a report the answer is unknown, which Paint shows as no mark at all, not as a cross.
    if (f == nullptr) {
        return std::nullopt;
    }
    switch (S.Kind) {
    case leveldoc::SpotKind::Start:
        return std::nullopt;
    case leveldoc::SpotKind::Exit:
        return f->ExitReached;
    case leveldoc::SpotKind::Fruit:
        // The report's lists may be shorter than the document's; a spot past their end counts as
        // unknown.
        if (S.Index < f->FruitReached.size()) {
            return f->FruitReached[S.Index];
        }
        break;
    case leveldoc::SpotKind::Checkpoint:
        if (S.Index < f->CheckpointReached.size()) {
            // A checkpoint passes only if it is reached and the exit is not known to be out of
            // reach from it. A reached post whose exit entry is false gets the cross; one with no
            // exit entry passes.
            return f->CheckpointReached[S.Index] &&
                   (S.Index >= f->ExitFromCheckpoint.size() || f->ExitFromCheckpoint[S.Index]);
        }
        break;
    }
    return std::nullopt;
}

void JourneyTools::Paint(QPainter& P) const {
    const auto& spots = Doc_.Spots();
    if (!spots) {
        return;
    }
    P.save();
    const double z = View_.Zoom();
    const auto draw = [&](const leveldoc::SpotRef& ref, journey::Spot s) {
        // During a drag the document still holds the old place, so the new one is put into this
        // local copy of the spot.
        if (Dragging_ && Selected_ == ref) {
            s.X = DragTo_.x();
            s.Y = DragTo_.y();
        }
        const journey::Box b = leveldoc::SpotBox(ref.Kind, s);
        // The edges become doubles before they are subtracted, so a box at the far ends of the
        // coordinate range cannot overflow.
        const QRectF rect(View_.ToScreen(b.Left, b.Top),
                          QSizeF((double(b.Right) - b.Left) * z, (double(b.Bottom) - b.Top) * z));
        const QImage* img = ref.Kind == leveldoc::SpotKind::Exit         ? &Flag_
                            : ref.Kind == leveldoc::SpotKind::Checkpoint ? &Post_
                            : ref.Kind == leveldoc::SpotKind::Fruit      ? &Fruit_
                                                                         : nullptr;
        // The start has no picture and gets its ring below. If another kind's picture failed to
        // load, only its selection frame and verdict are drawn.
        if (img != nullptr && !img->isNull()) {
            P.drawImage(rect, *img);
        } else if (ref.Kind == leveldoc::SpotKind::Start) {
            // A green ring about the foot: the view's own white start cross
            // may stand in it and stays visible.
            const QPointF foot = View_.ToScreen(s.X, s.Y);
            P.setPen(QPen(QColor(80, 255, 120), 2.5));
            P.setBrush(Qt::NoBrush);
            P.drawEllipse(foot + QPointF(0, -8), 14, 14);
            P.drawText(foot + QPointF(-30, -26), tr("level start"));
        }
        if (Selected_ == ref) {
            P.setPen(QPen(QColor(0, 160, 255), 2, Qt::DashLine));
            P.setBrush(Qt::NoBrush);
            P.drawRect(rect.adjusted(-3, -3, 3, 3));
        }
        // The check's verdict: a green ring reached, a red cross not.
        if (const std::optional<bool> reached = Reached(ref)) {
            const QPointF c = rect.center();
            // Half the longer side plus 5 pixels: a box of 32 by 64 on screen gets a radius of 37.
            const double r = std::max(rect.width(), rect.height()) / 2 + 5;
            if (*reached) {
                P.setPen(QPen(QColor(40, 220, 80), 2.5));
                P.setBrush(Qt::NoBrush);
                P.drawEllipse(c, r, r);
            } else {
                P.setPen(QPen(QColor(255, 40, 40), 3.5));
                P.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
                P.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            }
        }
    };
    if (spots->Start) {
        draw({leveldoc::SpotKind::Start, 0}, *spots->Start);
    }
    if (spots->Exit) {
        draw({leveldoc::SpotKind::Exit, 0}, *spots->Exit);
    }
    // The loop index goes into the reference, so the selection and the check's report both match
    // the spot by its place in this list.
    for (std::size_t i = 0; i < spots->Fruit.size(); ++i) {
        draw({leveldoc::SpotKind::Fruit, i}, spots->Fruit[i]);
    }
    for (std::size_t i = 0; i < spots->Checkpoints.size(); ++i) {
        draw({leveldoc::SpotKind::Checkpoint, i}, spots->Checkpoints[i]);
    }
    P.restore();
}

QWidget* JourneyTools::MakePanel(QWidget* Parent) {
    auto* panel = new QWidget(Parent);
    auto* form = new QFormLayout(panel);
    Name_ = new QLineEdit(panel);
    Name_->setObjectName(QStringLiteral("levelName"));
    Name_->setMaxLength(static_cast<int>(journey::MaxNameLength));
    Name_->setPlaceholderText(tr("a plain map: place a start or an exit"));
    form->addRow(tr("Name"), Name_);
    Summary_ = new QLabel(panel);
    Summary_->setWordWrap(true);
    form->addRow(Summary_);
    // Each change of the text is an edit; typing on joins one undo step.
    connect(Name_, &QLineEdit::textEdited, this, [this](const QString& Text) {
        const leveldoc::EditResult r = Doc_.SetLevelName(Text.toStdString());
        if (!r && !r.Message.empty()) {
            // A refused name stays in the field in red with the reason as its tooltip. The style
            // sheet also tells Refresh that the text was refused.
            Name_->setToolTip(QString::fromStdString(r.Message));
            Name_->setStyleSheet(QStringLiteral("color: #c00"));
        } else {
            Name_->setToolTip(QString());
            Name_->setStyleSheet(QString());
        }
    });
    // Runs last because it fills both Name_ and Summary_.
    Refresh();
    return panel;
}

void JourneyTools::Refresh() {
    // Undo or another edit may have removed the picked spot, so this runs even when there is no
    // panel yet.
    if (Selected_ && !Doc_.SpotOf(*Selected_)) {
        Selected_.reset();
    }
    if (Name_ == nullptr) {
        return;
    }
    const auto& spots = Doc_.Spots();
    const QString name = spots ? QString::fromStdString(spots->Name) : QString();
    // Equal text is left alone so that typing does not lose the text cursor's place. Refused text
    // is also kept while the field has focus, or it would vanish before the user could correct it.
    if (Name_->text() != name && !(Name_->hasFocus() && !Name_->styleSheet().isEmpty())) {
        // Setting text from code does not emit textEdited, so this does not come back as another
        // edit.
        Name_->setText(name);
    }
    if (!spots) {
        Summary_->setText(tr("A plain map: no journey description yet."));
        return;
    }
    QString text = tr("Start %1, exit %2, %3 fruit, %4 checkpoints.")
                       .arg(spots->Start ? tr("placed") : tr("missing"))
                       .arg(spots->Exit ? tr("placed") : tr("missing"))
                       .arg(spots->Fruit.size())
                       .arg(spots->Checkpoints.size());
    // No report has two meanings: with the overlay off no check is made, so the text says how to
    // get one; with it on, the result is still awaited.
    if (const journey::FinishReport* f = Reach_.Finish()) {
        text += f->Finishable() ? tr(" It can be finished: par %1 frames.").arg(f->Par)
                                : tr(" It cannot be finished yet: see Problems.");
    } else if (!Reach_.Enabled()) {
        text += tr(" The Reach overlay (Ctrl+R) checks whether it can be finished.");
    } else {
        text += tr(" Checking whether it can be finished…");
    }
    Summary_->setText(text);
}

} // namespace editor
