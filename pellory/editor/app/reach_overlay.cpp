// SPDX-License-Identifier: GPL-3.0-or-later
#include "reach_overlay.h"

#include "level_view.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// The floor's y at x (its nearest end outside its span).
double FloorYAt(const CLine& L, double X) {
    // A vertical line would divide by zero below, so its end with the smaller y stands for it.
    if (L.X1 == L.X2) {
        return std::min(L.Y1, L.Y2);
    }
    // The differences are taken as doubles, so ends far apart cannot overflow, and lines drawn
    // right to left work as well because both signs flip. From (96, 256) to (128, 192), X = 112
    // gives t = 0.5 and y 224; X = 200 is held to t = 1 and gives 192.
    const double t = std::clamp((X - L.X1) / (double(L.X2) - L.X1), 0.0, 1.0);
    return L.Y1 + t * (double(L.Y2) - L.Y1);
}

} // namespace

ReachOverlay::ReachOverlay(leveldoc::LevelDocument& Doc, QObject* Parent)
    : QObject(Parent), Doc_(Doc) {}

// The jobs are members: each cancels its run and waits for its worker.
ReachOverlay::~ReachOverlay() = default;

void ReachOverlay::SetEnabled(bool On) {
    if (On == Enabled_) {
        return;
    }
    Enabled_ = On;
    if (On) {
        Start();
    } else {
        SearchJob_.Cancel();
        Busy_ = false;
        Result_.reset();
        Finish_.reset();
        Unreached_.clear();
        Jumps_.clear();
        RouteKeys_.clear();
        RoutePath_.clear();
        Why_.reset();
        WhyJob_.Cancel();
        Q_EMIT Progress(0, 0, true);
    }
    Q_EMIT Updated();
}

void ReachOverlay::DocumentChanged() {
    ++Revision_;
    SearchJob_.Cancel();
    // What was found belongs to the old level: keep showing nothing rather
    // than something stale.
    Result_.reset();
    Finish_.reset();
    Unreached_.clear();
    Jumps_.clear();
    RouteKeys_.clear();
    RoutePath_.clear();
    RouteJob_.Cancel();
    Why_.reset();
    WhyJob_.Cancel(); // an explanation of the old level stops too
    if (Enabled_) {
        Start();
    }
    Q_EMIT Updated();
}

void ReachOverlay::Start() {
    Busy_ = true;
    auto map = std::make_shared<std::vector<std::uint8_t>>(Doc_.Lines().SaveToBytes());
    // A journey level is searched from its own start, its spots the targets;
    // a whole description is checked for finishing on the same run.
    std::optional<journey::Spot> start;
    std::optional<journey::LevelDescription> level;
    if (const auto& spots = Doc_.Spots()) {
        start = spots->Start;
        level = spots->Description();
    }
    // The job is a member, so its worker may name this.
    SearchJob_.Start([this, map, start, level](const LatestOnlyJob::Run& Run) {
        reach::Options o;
        o.Cancel = Run.Cancelled.get();
        o.OnProgress = [this, Run](const reach::Progress& P) {
            if (Run.Cancelled->load()) {
                return;
            }
            SearchJob_.Post(Run.Ticket, [this, P] {
                if (Busy_) {
                    Q_EMIT Progress(P.FloorsStood, P.Floors, false);
                }
            });
        };
        auto r = std::make_shared<reach::Result>();
        auto finish = std::make_shared<std::optional<journey::FinishReport>>();
        if (level) {
            *finish = journey::CheckFinishable(*map, *level, "", o.MaxFrames, &o, r.get());
            if ((*finish)->Cancelled) {
                return;
            }
        } else {
            if (start) {
                o.Start = reach::Point{start->X, start->Y};
            }
            *r = reach::Search(*map, o);
        }
        if (r->Cancelled) {
            return;
        }
        SearchJob_.Post(Run.Ticket, [this, r, finish] { Finished(r, finish); });
    });
    Q_EMIT Progress(0, 0, false);
}

void ReachOverlay::Finished(std::shared_ptr<reach::Result> R,
                            std::shared_ptr<std::optional<journey::FinishReport>> F) {
    if (!Enabled_) {
        return;
    }
    Busy_ = false;
    Result_ = std::move(R);
    Finish_ = std::move(*F);
    Unreached_ = reach::UnreachedFloors(Doc_.Lines(), *Result_);
    int floors = 0;
    for (int32_t i = 0; i < Doc_.Lines().LineCount; ++i) {
        floors += IsFloor(*Doc_.Lines().GetLine(i)) ? 1 : 0;
    }
    Q_EMIT Progress(floors - static_cast<int>(Unreached_.size()), floors, true);
    ShowRouteTo(RouteLine_);
    if (WhyLine_ >= 0) {
        ExplainLine(WhyLine_);
    }
    Q_EMIT Updated();
}

void ReachOverlay::ExplainLine(int32_t Line) {
    const bool unreached =
        std::find(Unreached_.begin(), Unreached_.end(), Line) != Unreached_.end();
    if (!Enabled_ || !Result_ || !unreached) {
        WhyLine_ = Line;
        WhyPending_ = false;
        WhyJob_.Cancel();
        if (Why_) {
            Why_.reset();
            Q_EMIT Updated();
        }
        return;
    }
    if (Line == WhyLine_ && (WhyPending_ || (Why_ && Why_->Line == Line))) {
        return; // shown already, or on its way
    }
    WhyLine_ = Line;
    WhyPending_ = true;
    auto map = std::make_shared<std::vector<std::uint8_t>>(Doc_.Lines().SaveToBytes());
    std::shared_ptr<const reach::Result> result = Result_;
    // On a worker of its own: neither the search nor the jumps wait for it.
    // Only the latest floor matters, and the next edit stops it too.
    WhyJob_.Start([this, map, result, Line](const LatestOnlyJob::Run& Run) {
        reach::Options o;
        o.Cancel = Run.Cancelled.get();
        auto why = std::make_shared<reach::WhyNot>(reach::Explain(*map, *result, Line, o));
        WhyJob_.Post(Run.Ticket, [this, why] {
            WhyPending_ = false;
            Why_ = std::move(*why);
            Q_EMIT Explained();
            Q_EMIT Updated();
        });
    });
}

void ReachOverlay::ShowRouteTo(int32_t Line) {
    RouteLine_ = Line;
    RouteJob_.Cancel();
    RouteKeys_.clear();
    RoutePath_.clear();
    ExplainLine(Line); // a floor not reached: why not instead of a way
    if (!Enabled_ || !Result_ || Line < 0 ||
        static_cast<std::size_t>(Line) >= Result_->Stood.size() ||
        !Result_->Stood[static_cast<std::size_t>(Line)]) {
        Q_EMIT Updated();
        return;
    }
    RouteKeys_ = reach::Route(*Result_, Line);
    Q_EMIT Updated(); // the old path is gone, and the way can be played
    auto keys = std::make_shared<std::vector<pellory::FrameKeys>>(RouteKeys_);
    auto map = std::make_shared<std::vector<std::uint8_t>>(Doc_.Lines().SaveToBytes());
    std::optional<reach::Point> start;
    if (Doc_.Spots() && Doc_.Spots()->Start) {
        start = reach::Point{Doc_.Spots()->Start->X, Doc_.Spots()->Start->Y};
    }
    RouteJob_.Start([this, map, keys, start](const LatestOnlyJob::Run& Run) {
        // The route replayed through the engine, as the game would play it,
        // from where the search started.
        reach::Game g(*map, start);
        auto path = std::make_shared<std::vector<reach::Point>>();
        path->reserve(keys->size() + 1);
        path->push_back({g.Engine.WalkerX, g.Engine.WalkerY});
        for (const pellory::FrameKeys k : *keys) {
            g.Frame(k);
            path->push_back({g.Engine.WalkerX, g.Engine.WalkerY});
        }
        RouteJob_.Post(Run.Ticket, [this, path] {
            RoutePath_ = std::move(*path);
            Q_EMIT Updated();
        });
    });
}

QString ReachOverlay::WriteRouteFile(QString& Error) {
    if (RouteKeys_.empty()) {
        Error = tr("No way to the selected floor is known yet.");
        return {};
    }
    if (!RouteDir_ || !RouteDir_->isValid()) {
        RouteDir_ = std::make_unique<QTemporaryDir>();
        if (!RouteDir_->isValid()) {
            Error = tr("No temporary folder: %1").arg(RouteDir_->errorString());
            RouteDir_.reset();
            return {};
        }
    }
    const QString path = RouteDir_->filePath(QStringLiteral("way-there.keys"));
    QFile file(path);
    const std::vector<std::uint8_t> bytes = pellory::EncodeFrameKeys(RouteKeys_);
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.flush()) {
        Error = tr("The way could not be written for the game: %1").arg(file.errorString());
        return {};
    }
    return path;
}

void ReachOverlay::PointAt(std::optional<QPoint> P) {
    if (P == Pointed_) {
        return;
    }
    Pointed_ = P;
    JumpJob_.Cancel();
    if (!Enabled_ || !P) {
        ExplainLine(RouteLine_);
        if (!Jumps_.empty()) {
            Jumps_.clear();
            Q_EMIT Updated();
        }
        return;
    }
    // The floor under the pointer: the nearest one within a few pixels.
    const CLines& lines = Doc_.Lines();
    int32_t best = -1;
    double bestDistance = 12;
    for (int32_t i = 0; i < lines.LineCount; ++i) {
        const CLine& l = *lines.GetLine(i);
        if (!IsFloor(l) || P->x() < std::min(l.X1, l.X2) || P->x() > std::max(l.X1, l.X2)) {
            continue;
        }
        const double d = std::abs(FloorYAt(l, P->x()) - P->y());
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    const bool unreached =
        best >= 0 && std::find(Unreached_.begin(), Unreached_.end(), best) != Unreached_.end();
    // An unreached floor under the pointer is explained; off it, the
    // selected floor's explanation (if any) comes back.
    ExplainLine(unreached ? best : RouteLine_);
    if (best < 0 || unreached) {
        if (!Jumps_.empty()) {
            Jumps_.clear();
            Q_EMIT Updated();
        }
        return;
    }
    const reach::Point at{
        P->x(), static_cast<int32_t>(std::lround(FloorYAt(*lines.GetLine(best), P->x())))};
    auto map = std::make_shared<std::vector<std::uint8_t>>(lines.SaveToBytes());
    // Only the latest point matters.
    JumpJob_.Start([this, map, at](const LatestOnlyJob::Run& Run) {
        auto jumps = std::make_shared<std::vector<reach::Landing>>(reach::JumpsFrom(*map, at));
        JumpJob_.Post(Run.Ticket, [this, jumps] {
            Jumps_ = std::move(*jumps);
            Q_EMIT Updated();
        });
    });
}

void ReachOverlay::Paint(QPainter& P, const LevelView& View) const {
    if (!Enabled_) {
        return;
    }
    P.save();
    P.setRenderHint(QPainter::Antialiasing, true);
    const CLines& lines = Doc_.Lines();
    if (Result_) {
        const double width = std::max(4.0, 6 * View.Zoom());
        for (int32_t i = 0; i < lines.LineCount; ++i) {
            const CLine& l = *lines.GetLine(i);
            if (!IsFloor(l) || static_cast<std::size_t>(i) >= Result_->Stood.size()) {
                continue;
            }
            const QPointF a = View.ToScreen(l.X1, l.Y1);
            const QPointF b = View.ToScreen(l.X2, l.Y2);
            if (Result_->Stood[static_cast<std::size_t>(i)]) {
                // Tinted: the player can stand here.
                P.setPen(QPen(QColor(0, 200, 255, 120), width, Qt::SolidLine, Qt::RoundCap));
                P.drawLine(a, b);
            } else {
                // Marked: a red band and a cross in its middle.
                P.setPen(QPen(QColor(255, 40, 40, 200), width, Qt::DashLine, Qt::FlatCap));
                P.drawLine(a, b);
                const QPointF m = (a + b) / 2;
                P.setPen(QPen(QColor(255, 40, 40), 3));
                P.drawLine(m + QPointF(-8, -8), m + QPointF(8, 8));
                P.drawLine(m + QPointF(-8, 8), m + QPointF(8, -8));
            }
        }
        // Where the walker falls out of the level: a downward arrow.
        P.setPen(QPen(QColor(255, 140, 0), 3));
        for (const reach::Fall& f : Result_->Falls) {
            const QPointF s = View.ToScreen(f.From.X, f.From.Y);
            P.drawLine(s, s + QPointF(0, 24));
            P.drawLine(s + QPointF(0, 24), s + QPointF(-6, 16));
            P.drawLine(s + QPointF(0, 24), s + QPointF(6, 16));
        }
    }
    // The way to the selected floor: the walker's foot along the found route,
    // with a dot where each jump takes off.
    if (RoutePath_.size() > 1) {
        QPainterPath path;
        path.moveTo(View.ToScreen(RoutePath_[0].X, RoutePath_[0].Y));
        for (std::size_t k = 1; k < RoutePath_.size(); ++k) {
            path.lineTo(View.ToScreen(RoutePath_[k].X, RoutePath_[k].Y));
        }
        P.setBrush(Qt::NoBrush);
        P.setPen(QPen(QColor(255, 230, 0, 230), 2.5));
        P.drawPath(path);
        P.setBrush(QColor(255, 230, 0));
        for (std::size_t k = 0; k < RouteKeys_.size(); ++k) {
            if (RouteKeys_[k].Jump() && (k == 0 || !RouteKeys_[k - 1].Jump())) {
                P.drawEllipse(View.ToScreen(RoutePath_[k].X, RoutePath_[k].Y), 4, 4);
            }
        }
        const QPointF end = View.ToScreen(RoutePath_.back().X, RoutePath_.back().Y);
        P.drawEllipse(end, 6, 6);
    }
    // One jump from the pointed floor: its arcs and where each lands.
    for (const reach::Landing& j : Jumps_) {
        QPainterPath path;
        for (std::size_t k = 0; k < j.Path.size(); ++k) {
            const QPointF s = View.ToScreen(j.Path[k].X, j.Path[k].Y);
            k == 0 ? path.moveTo(s) : path.lineTo(s);
        }
        P.setPen(QPen(QColor(120, 200, 255, 220), 2, Qt::DotLine));
        P.setBrush(Qt::NoBrush);
        P.drawPath(path);
        const QPointF end = View.ToScreen(j.At.X, j.At.Y);
        P.setPen(QPen(j.Landed ? QColor(120, 200, 255) : QColor(255, 140, 0), 2));
        P.drawEllipse(end, 6, 6);
    }
    PaintWhy(P, View);
    P.restore();
}

void ReachOverlay::PaintWhy(QPainter& P, const LevelView& View) const {
    if (!Why_ || Why_->Arc.size() < 2 || Why_->Line < 0 || Why_->Line >= Doc_.Lines().LineCount) {
        return;
    }
    const reach::WhyNot& w = *Why_;
    // The best jump tried, as the engine moved the foot: magenta, from its
    // take-off (a dot) to where it comes nearest the floor (a ring), and the
    // shortfall from there to the floor as a red bar.
    QPainterPath arc;
    arc.moveTo(View.ToScreen(w.Arc[0].X, w.Arc[0].Y));
    for (std::size_t k = 1; k < w.Arc.size(); ++k) {
        arc.lineTo(View.ToScreen(w.Arc[k].X, w.Arc[k].Y));
    }
    const QColor magenta(255, 60, 220);
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(magenta, 3, Qt::DashLine, Qt::RoundCap));
    P.drawPath(arc);
    P.setPen(Qt::NoPen);
    P.setBrush(magenta);
    P.drawEllipse(View.ToScreen(w.TakeOff.X, w.TakeOff.Y), 5, 5);
    const CLine& floor = *Doc_.Lines().GetLine(w.Line);
    const double lo = std::min(floor.X1, floor.X2);
    const double hi = std::max(floor.X1, floor.X2);
    const double fx = std::clamp(double(w.Closest.X), lo, hi);
    const QPointF near = View.ToScreen(w.Closest.X, w.Closest.Y);
    const QPointF onFloor = View.ToScreen(fx, FloorYAt(floor, fx));
    P.setPen(QPen(QColor(255, 40, 40), 3));
    P.drawLine(near, onFloor);
    P.setPen(QPen(magenta, 2.5));
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(near, 7, 7);
    // The explanation beside the floor, kept inside the view.
    const QRectF area = View.viewport()->rect();
    const double width = std::min(380.0, area.width() - 16);
    const QString text = QString::fromStdString(w.Text);
    QRectF box =
        P.fontMetrics().boundingRect(QRect(0, 0, int(width), 1000), Qt::TextWordWrap, text);
    box.adjust(-6, -4, 6, 4);
    const QPointF mid = View.ToScreen((lo + hi) / 2, std::min(floor.Y1, floor.Y2));
    box.moveCenter(QPointF(mid.x(), mid.y() - 24 - box.height() / 2));
    box.moveLeft(std::clamp(box.left(), area.left() + 8,
                            std::max(area.left() + 8, area.right() - 8 - box.width())));
    box.moveTop(std::clamp(box.top(), area.top() + 8,
                           std::max(area.top() + 8, area.bottom() - 8 - box.height())));
    P.setPen(QPen(magenta, 1.5));
    P.setBrush(QColor(30, 0, 30, 215));
    P.drawRoundedRect(box, 4, 4);
    P.setPen(Qt::white);
    P.drawText(box.adjusted(6, 4, -6, -4), Qt::TextWordWrap, text);
}

} // namespace editor
