// SPDX-License-Identifier: GPL-3.0-or-later
// The Reach overlay: where the game's walker can stand, searched with the
// reach library off the window's thread after every edit. Each background
// job (the search, the route, the jumps, the explanation) is a LatestOnlyJob:
// a newer edit or request cancels it and its late results are dropped, so
// the window never waits for a search.
#pragma once

#include "finishable.h"
#include "latest_only_job.h"
#include "level_document.h"
#include "reach.h"
#include "why_not.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTemporaryDir;

namespace editor {

class LevelView;

class ReachOverlay : public QObject {
    Q_OBJECT
public:
    ReachOverlay(leveldoc::LevelDocument& Doc, QObject* Parent = nullptr);
    /// Cancels a run and waits for the worker to notice.
    ~ReachOverlay() override;

    bool Enabled() const { return Enabled_; }
    /// Turning it on starts a search of the current level.
    void SetEnabled(bool On);
    /// Call after every change of the document: a new revision, the running
    /// search cancelled and a new one started.
    void DocumentChanged();

    /// Edits seen so far; a result belongs to one of them.
    uint64_t Revision() const { return Revision_; }
    /// A search of the current revision is under way.
    bool Busy() const { return Busy_; }
    /// The search of the current revision, once it has finished.
    const reach::Result* Current() const { return Result_.get(); }
    /// Floors of the current revision the search did not reach (empty until
    /// known). The search is sound, not complete: such a floor may still be
    /// reachable by a play it does not try.
    const std::vector<int32_t>& Unreached() const { return Unreached_; }
    /// For a level with a whole description: the finishability check of the
    /// current revision (searched from the level's start, the spots its
    /// targets), once it has finished; null otherwise.
    const journey::FinishReport* Finish() const { return Finish_ ? &*Finish_ : nullptr; }

    /// Shows where one jump from the floor under P can land (searched in the
    /// background like the overlay); nullopt hides it.
    void PointAt(std::optional<QPoint> P);
    const std::vector<reach::Landing>& Jumps() const { return Jumps_; }

    /// Shows the route the search found to Line (when it was reached): the
    /// walker's path, replayed in the background; -1 hides it.
    void ShowRouteTo(int32_t Line);
    int32_t RouteLine() const { return RouteLine_; }
    /// The walker's foot frame by frame along the shown route (empty until
    /// replayed), and its keys.
    const std::vector<reach::Point>& RoutePath() const { return RoutePath_; }
    const std::vector<pellory::FrameKeys>& RouteKeys() const { return RouteKeys_; }
    /// Writes RouteKeys() for `pellory --replay` (pellory::EncodeFrameKeys:
    /// one byte a frame) into a folder of the overlay's own, removed with
    /// it, so the file outlives the game started on it. Returns the file's
    /// path, or an empty string with the reason in Error (no route shown, or
    /// the file could not be written).
    QString WriteRouteFile(QString& Error);

    /// Explains why the search did not reach Line (reach::Explain, in the
    /// background; the pointed or selected floor); -1, or a reached floor,
    /// hides the explanation.
    void ExplainLine(int32_t Line);
    /// The explanation shown (its arc drawn), once worked out.
    const std::optional<reach::WhyNot>& Why() const { return Why_; }

    /// Draws the overlay over the level view.
    void Paint(QPainter& P, const LevelView& View) const;

Q_SIGNALS:
    /// A run of the current revision made progress or finished.
    void Progress(int FloorsStood, int Floors, bool Done);
    /// Something the view shows changed (a result, the jumps).
    void Updated();
    /// An explanation of an unreached floor arrived (Why()).
    void Explained();

private:
    void Start();
    void PaintWhy(QPainter& P, const LevelView& View) const;
    void Finished(std::shared_ptr<reach::Result> R,
                  std::shared_ptr<std::optional<journey::FinishReport>> F);

    leveldoc::LevelDocument& Doc_;
    bool Enabled_ = false;
    bool Busy_ = false;
    uint64_t Revision_ = 0;
    std::shared_ptr<const reach::Result> Result_; // shared with explanations in the background
    std::optional<journey::FinishReport> Finish_;
    std::vector<int32_t> Unreached_;
    std::optional<QPoint> Pointed_;
    std::vector<reach::Landing> Jumps_;
    int32_t RouteLine_ = -1;
    std::vector<pellory::FrameKeys> RouteKeys_;
    std::vector<reach::Point> RoutePath_;
    std::unique_ptr<QTemporaryDir> RouteDir_;
    int32_t WhyLine_ = -1;
    bool WhyPending_ = false;
    std::optional<reach::WhyNot> Why_;
    // Last, so they are destroyed first: each waits for its worker, which
    // may still name the members above. A newer edit or request drops what
    // an older one finds.
    LatestOnlyJob SearchJob_;
    LatestOnlyJob RouteJob_;
    LatestOnlyJob JumpJob_;
    LatestOnlyJob WhyJob_;
};

} // namespace editor
