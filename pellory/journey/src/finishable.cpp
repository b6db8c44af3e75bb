// SPDX-License-Identifier: GPL-3.0-or-later
#include "finishable.h"

#include <limits>
#include <optional>

namespace journey {

namespace {

// Judges whether a level can be completed by running a route search over its map, once from the
// start and once from each checkpoint's respawn point. Targets lays out one list of boxes, and
// CheckFinishable reads the search results back by position in that list, so the two must agree on
// its order. When a spot is missed, FloorBelow and WhyNot turn the search's record of floors stood
// on into a reason, and Where puts the spot and its source line in front.
reach::Box ToBox(const Box& B) {
    return {B.Left, B.Top, B.Right, B.Bottom};
}

// Without a file name or a positive line number the text stays short: "fruit 600,100" rather than
// "fruit 600,100 (f.level:6)".
std::string Where(const char* What, const Spot& S, const std::string& File) {
    std::string s = std::string(What) + " " + std::to_string(S.X) + "," + std::to_string(S.Y);
    if (!File.empty() && S.Line > 0) {
        s += " (" + File + ":" + std::to_string(S.Line) + ")";
    }
    return s;
}

// The floor nearest below (X, Y): a line neither wall nor point whose x span
// holds X, at its height there.
std::optional<std::int32_t> FloorBelow(const CLines& Lines, std::int32_t X, std::int32_t Y) {
    std::optional<std::int32_t> best;
    std::int64_t bestY = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t i = 0; i < Lines.LineCount; ++i) {
        const CLine& l = *Lines.GetLine(i);
        if (!IsFloor(l)) {
            continue;
        }
        const std::int64_t x1 = std::min(l.X1, l.X2), x2 = std::max(l.X1, l.X2);
        if (X < x1 || X > x2) {
            continue;
        }
        // The height is interpolated along the line, with the product taken in 64 bits because two
        // large spans overflow 32. A line from (0,100) to (100,200) gives 150 at X 50. An upright
        // line would divide by zero, so its upper end is used.
        const std::int64_t y = l.X1 == l.X2 ? std::min(l.Y1, l.Y2)
                                            : l.Y1 + (std::int64_t{l.Y2} - l.Y1) * (X - l.X1) /
                                                         (std::int64_t{l.X2} - l.X1);
        // Y grows downward, so the smallest y that is not above Y is the nearest floor. A floor
        // exactly at Y counts, and on a tie the earlier line stays.
        if (y >= Y && y < bestY) {
            bestY = y;
            best = i;
        }
    }
    return best;
}

// Why the search found no route to a spot whose foot is (X, Y).
std::string WhyNot(const CLines& Lines, const reach::Result& R, std::int32_t X, std::int32_t Y) {
    const std::optional<std::int32_t> floor = FloorBelow(Lines, X, Y);
    if (!floor) {
        return "no floor lies below it";
    }
    const std::string line = "line " + std::to_string(*floor);
    // An index past the end of Stood counts as not stood on.
    const bool stood = static_cast<std::size_t>(*floor) < R.Stood.size() &&
                       R.Stood[static_cast<std::size_t>(*floor)];
    if (!stood) {
        return "the floor below it, " + line + ", is never stood on";
    }
    return "the walker stands on the floor below it, " + line +
           ", but no walk or jump found there touches it (too high, or behind a wall)";
}

} // namespace

// CheckFinishable's indices rest on this order: with two fruit, the flag is 0, the fruit are 1 and
// 2, and the first checkpoint is 3.
std::vector<reach::Box> Targets(const LevelDescription& Level) {
    std::vector<reach::Box> t;
    t.push_back(ToBox(FlagBox(Level.Exit)));
    for (const Spot& f : Level.Fruit) {
        t.push_back(ToBox(FruitBox(f)));
    }
    for (const Spot& c : Level.Checkpoints) {
        t.push_back(ToBox(PostBox(c)));
    }
    return t;
}

// MaxFrames is handed in full to each search, while rep.Frames sums them all, so the sum can
// exceed it.
FinishReport CheckFinishable(std::span<const std::uint8_t> MapBytes, const LevelDescription& Level,
                             const std::string& File, std::int64_t MaxFrames) {
    FinishReport rep;
    CLines lines;
    lines.LoadFromBytes(MapBytes);

    reach::Options opt;
    opt.MaxFrames = MaxFrames;
    opt.Start = reach::Point{Level.Start.X, Level.Start.Y};
    opt.Targets = Targets(Level);
    const reach::Result r = reach::Search(MapBytes, opt);
    rep.Frames += r.Frames;
    rep.Truncated = rep.Truncated || r.Truncated;
    // A miss in a search that was cut short does not prove the spot unreachable, so the message
    // says the limit was hit.
    const std::string limit = r.Truncated ? " (the search stopped at its limit of " +
                                                std::to_string(MaxFrames) + " frames)"
                                          : "";

    // A negative leg marks a target the search did not reach.
    rep.ExitReached = r.TargetLeg[0] >= 0;
    if (rep.ExitReached) {
        rep.Par = r.TargetFrames[0];
        rep.Route = reach::TargetRoute(r, 0);
    } else {
        rep.Problems.push_back(Where("exit", Level.Exit, File) +
                               ": the flag is not reached from the start: " +
                               WhyNot(lines, r, Level.Exit.X, Level.Exit.Y) + limit);
    }
    const std::size_t fruit0 = 1;
    for (std::size_t i = 0; i < Level.Fruit.size(); ++i) {
        const bool got = r.TargetLeg[fruit0 + i] >= 0;
        rep.FruitReached.push_back(got);
        if (!got) {
            const Spot& f = Level.Fruit[i];
            // A fruit's spot is its upper left corner, so its foot is the middle of its lower
            // edge.
            rep.Problems.push_back(Where("fruit", f, File) + ": cannot be collected: " +
                                   WhyNot(lines, r, f.X + FruitSize / 2, f.Y + FruitSize) + limit);
        }
    }
    const std::size_t post0 = fruit0 + Level.Fruit.size();
    for (std::size_t i = 0; i < Level.Checkpoints.size(); ++i) {
        const Spot& c = Level.Checkpoints[i];
        const bool got = r.TargetLeg[post0 + i] >= 0;
        rep.CheckpointReached.push_back(got);
        if (!got) {
            rep.Problems.push_back(Where("checkpoint", c, File) +
                                   ": is not reached: " + WhyNot(lines, r, c.X, c.Y) + limit);
        }
        // This search runs even if the checkpoint itself was missed, so one walled-off checkpoint
        // can add two problems.
        reach::Options from;
        from.MaxFrames = MaxFrames;
        const Spot back = RespawnPoint(c);
        from.Start = reach::Point{back.X, back.Y};
        from.Targets = {ToBox(FlagBox(Level.Exit))};
        const reach::Result rc = reach::Search(MapBytes, from);
        rep.Frames += rc.Frames;
        rep.Truncated = rep.Truncated || rc.Truncated;
        const bool out = rc.TargetLeg[0] >= 0;
        rep.ExitFromCheckpoint.push_back(out);
        if (!out) {
            rep.Problems.push_back(Where("checkpoint", c, File) +
                                   ": the flag is not reached from it: " +
                                   WhyNot(lines, rc, Level.Exit.X, Level.Exit.Y) +
                                   (rc.Truncated ? " (the search stopped at its limit of " +
                                                       std::to_string(MaxFrames) + " frames)"
                                                 : ""));
        }
    }
    return rep;
}

} // namespace journey
