// SPDX-License-Identifier: GPL-3.0-or-later
// Lays out the journey's levels after the first one, with the level maker's
// own brushes (ground chains, walls of blocks, the game's platforms), and
// writes each as a level text and its description:
//
//     pellory_lay_out_levels DIR
//     pellory_lay_out_levels --measure MAP...   (the measures of levels made)
//
// The texts it wrote are the levels' sources now, edited like 123.txt; this
// program is kept as the record of how each was laid out and to lay out
// variants. For each level it prints what the finishability check measures:
// the par, the jumps on the route to the flag and its tightest landing.
#include "finishable.h"
#include "game_constants.h"
#include "journey_level.h"
#include "map_maker.h"
#include "map_tool.h"
#include "reach.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using pmap::Record;
namespace tile = pmap::tile;

constexpr int32_t Block = 32;
constexpr int32_t Earth = 2 * pmap::EarthLayerStep;
constexpr int32_t BarLeft = 21, BarMiddle = 22, BarRight = 25;
constexpr int32_t CrateTop = 17, CrateFoot = 16;
constexpr int32_t CapsuleWidth = 96;

/// A level being laid out: its lines in order, and where its two platforms
/// are (parked high above the level, out of every view, when it has no use
/// for them: the game moves lines 179 and 180 in every map).
struct Layout {
    Layout(std::string TheId, std::string TheName)
        : Id(std::move(TheId)), Name(std::move(TheName)) {}
    std::string Id, Name;
    std::vector<Record> Lines;
    Record Lift{64, -2000, 64 + CapsuleWidth, -2000, 64, -2000, tile::Capsule};
    Record Elevator{256, -2000, 256 + CapsuleWidth, -2000, 256, -2000, tile::Capsule};
    journey::LevelDescription Level;

    void Add(const std::vector<Record>& More) {
        Lines.insert(Lines.end(), More.begin(), More.end());
    }
    /// Flat ground with its earth from X1 to X2 at Y.
    void Ground(int32_t X1, int32_t X2, int32_t Y) {
        Add(pmap::GroundChain({X1, Y}, {X2, Y}, Earth));
    }
    /// Ground sloping from (X1, Y1) to (X2, Y2), with earth.
    void Slope(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
        Add(pmap::GroundChain({X1, Y1}, {X2, Y2}, Earth));
    }
    /// A floating bar of Pieces 24-px pieces from (X, Y).
    void Bar(int32_t X, int32_t Y, int Pieces) {
        for (int i = 0; i < Pieces; ++i) {
            const int32_t x = X + 24 * i;
            const int32_t t = i == 0 ? BarLeft : i == Pieces - 1 ? BarRight : BarMiddle;
            Lines.push_back({x, Y, x + 24, Y, x, Y, t});
        }
    }
    /// A crate of Height blocks standing on ground at Ground, its left face at
    /// X, in the way the first level's crates are built: the left face's wall
    /// repeats the ground tile left of it (drawn later), the right face
    /// carries the bottom block, the top its block, stubs on the right face
    /// the blocks between, and a piece of ground under it, so the ground
    /// chain must leave [X, X + 32) out.
    void Crate(int32_t X, int32_t Ground, int Height) {
        const int32_t top = Ground - Block * Height;
        // The earth under the piece of ground it stands on, deepest first.
        for (int32_t y = Ground + Earth; y > Ground; y -= pmap::EarthLayerStep) {
            Lines.push_back(pmap::TileAnchor(X, y, tile::FlatGrass));
        }
        Lines.push_back({X, top, X, Ground, X - Block, Ground, tile::FlatGrass});
        Lines.push_back({X, Ground, X + Block, Ground, X, Ground, tile::FlatGrass});
        Lines.push_back({X + Block, top, X + Block, Ground, X, Ground - Block, CrateTop});
        Lines.push_back({X, top, X + Block, top, X, top, CrateTop});
        Lines.push_back({X + Block, Ground - Block, X + Block, Ground - Block + 1, X,
                         Ground - Block, CrateFoot});
        for (int b = 2; b < Height; ++b) {
            const int32_t y = Ground - Block * b;
            Lines.push_back({X + Block, y, X + Block, y + 1, X, y, CrateTop});
        }
    }
    /// The level's left edge: a wall of blocks from the top of the view down
    /// to the ground at X.
    void LeftEdge(int32_t X, int32_t Ground, int32_t Top) {
        Add(pmap::WallWithBlocks({X, Top}, {X, Ground}));
    }
    /// The level's right edge at X (the last x of any line): a wall whose
    /// blocks stand right of it, where the view ends.
    void RightEdge(int32_t X, int32_t Ground, int32_t Top) {
        for (int32_t y = Top; y < Ground; y += Block) {
            Lines.push_back({X, y, X, y + Block, X, y, CrateTop});
        }
    }

    /// The map's records: the lines, the two platforms at 179 and 180 (lines
    /// past the first 179 come after them), each wall before its floors.
    std::vector<Record> Records() const {
        std::vector<Record> out;
        const std::size_t before = std::min<std::size_t>(Lines.size(), pellory::Lift.LineIndex);
        out.insert(out.end(), Lines.begin(), Lines.begin() + static_cast<long>(before));
        while (out.size() < static_cast<std::size_t>(pellory::Lift.LineIndex)) {
            out.push_back(pmap::Filler());
        }
        out.push_back(Lift);
        out.push_back(Elevator);
        out.insert(out.end(), Lines.begin() + static_cast<long>(before), Lines.end());
        pmap::OrderWallsBeforeFloors(out);
        return out;
    }
};

journey::Spot At(int32_t X, int32_t Y) {
    return {X, Y, 0};
}

// Every level's ground lies at y 1280 unless it says otherwise; the walker
// starts on it, standing (its foot 1 px above the line lands it at once).
constexpr int32_t G = 1280;
constexpr int32_t Sky = G - 8 * Block;

Layout FirstSteps() {
    Layout l{"02-first-steps", "First Steps"};
    l.LeftEdge(32, G, Sky);
    // Walk, hop over a crate, then two, and a higher step to the flag.
    l.Ground(32, 480, G);
    l.Crate(480, G, 1);
    l.Ground(512, 960, G);
    l.Crate(960, G, 2);
    l.Ground(992, 1024, G);
    l.Crate(1024, G, 1);
    l.Ground(1056, 1600, G);
    l.Crate(1600, G, 3);
    l.Ground(1632, 2080, G);
    l.RightEdge(2080, G, Sky);
    // Fruit: one on the way, one up on a bar that needs a jump of its own.
    l.Bar(680, G - 112, 4);
    l.Level = {l.Name, At(128, G - 1), At(1900, G), {At(300, G - 30), At(716, G - 150)}, {}};
    return l;
}

Layout Gaps() {
    Layout l{"04-mind-the-gap", "Mind the Gap"};
    l.LeftEdge(32, G, Sky);
    l.Ground(32, 512, G);
    l.Ground(608, 832, G);  // 96 px gap
    l.Ground(960, 1120, G); // 128 px gap
    l.Ground(1248, 1408, G);
    l.Ground(1536, 2240, G);
    l.RightEdge(2240, G, Sky);
    // A bar over the widest gap holds fruit for a jump from it.
    l.Bar(1152, G - 100, 3);
    l.Level = {l.Name,
               At(128, G - 1),
               At(2100, G),
               {At(548, G - 80), At(1166, G - 140), At(1460, G - 30)},
               {At(1300, G)}};
    return l;
}

Layout Hills() {
    Layout l{"03-rolling-hills", "Rolling Hills"};
    l.LeftEdge(32, G, Sky);
    l.Ground(32, 320, G);
    l.Slope(320, G, 576, G - 128);         // up, gently
    l.Ground(576, 704, G - 128);           // a hilltop
    l.Slope(704, G - 128, 832, G);         // down steeply
    l.Ground(832, 960, G);                 // a valley
    l.Slope(960, G, 1088, G - 128);        // up steeply
    l.Slope(1088, G - 128, 1344, G - 256); // and on gently
    l.Ground(1344, 1536, G - 256);
    l.Slope(1536, G - 256, 1792, G - 128);
    l.Ground(1792, 2240, G - 128);
    l.RightEdge(2240, G - 128, Sky - 128);
    l.Bar(1408, G - 400, 3);
    l.Level = {l.Name,
               At(128, G - 1),
               At(2100, G - 128),
               {At(860, G - 30), At(1420, G - 440), At(640, G - 170)},
               {At(1440, G - 256)}};
    return l;
}

Layout Blocks() {
    Layout l{"05-block-walls", "Block Walls"};
    l.LeftEdge(32, G, Sky);
    l.Ground(32, 448, G);
    // A staircase of crates up and a drop down the other side.
    l.Crate(448, G, 1);
    l.Crate(480, G, 2);
    l.Crate(512, G, 3);
    l.Crate(544, G, 4);
    l.Ground(576, 800, G);
    // A wall of four too high to jump from the ground: climb the step first.
    l.Crate(800, G, 2);
    l.Ground(832, 896, G);
    l.Crate(896, G, 5);
    l.Crate(928, G, 5);
    l.Ground(960, 1280, G);
    // Stacks with a gap between: over them, or along the ground under.
    l.Crate(1280, G, 3);
    l.Ground(1312, 1440, G);
    l.Crate(1440, G, 4);
    l.Ground(1472, 1984, G);
    l.RightEdge(1984, G, Sky);
    l.Bar(1330, G - 190, 3);
    l.Level = {l.Name,
               At(128, G - 1),
               At(1850, G),
               {At(552, G - 170), At(1340, G - 230), At(860, G - 100)},
               {At(1100, G)}};
    return l;
}

Layout Lift() {
    Layout l{"08-up-the-lift", "Up the Lift"};
    constexpr int32_t liftX = 896;
    constexpr int32_t high = G - 896; // where the lift's swing turns back left
    l.LeftEdge(32, G, Sky);
    l.Ground(32, liftX, G);
    // The lift waits at the ground's end and swings up and right over the
    // void; the high meadow begins where its swing turns.
    l.Lift = {liftX, G, liftX + CapsuleWidth, G, liftX, G, tile::Capsule};
    l.Ground(liftX + 704, liftX + 1408, high);
    l.RightEdge(liftX + 1408, high, high - 8 * Block);
    // Bars along the way up hold fruit for a jump off the lift and back.
    l.Bar(liftX + 360, G - 600, 3);
    l.Level = {l.Name,
               At(128, G - 1),
               At(liftX + 1250, high),
               {At(liftX + 380, G - 640), At(600, G - 30)},
               {At(liftX - 320, G)}};
    return l;
}

Layout Shaft() {
    Layout l{"06-the-shaft", "The Shaft"};
    constexpr int32_t shaftX = 704;
    constexpr int32_t ledge = G - pellory::Elevator.MoveY * pellory::Elevator.RangeY;
    l.LeftEdge(32, G, ledge - 4 * Block);
    l.Ground(32, shaftX + 320, G);
    // The elevator runs from the ledge's height down to the ground and back.
    l.Elevator = {shaftX, ledge, shaftX + CapsuleWidth, ledge, shaftX, ledge, tile::Capsule};
    l.Ground(shaftX + 128, shaftX + 1024, ledge);
    l.Crate(shaftX + 1024, ledge, 2);
    l.Ground(shaftX + 1056, shaftX + 1408, ledge);
    l.RightEdge(shaftX + 1408, ledge, ledge - 8 * Block);
    l.Bar(shaftX + 600, ledge - 110, 3);
    l.Level = {l.Name,
               At(128, G - 1),
               At(shaftX + 1300, ledge),
               {At(shaftX + 620, ledge - 150), At(shaftX + 250, G - 30)},
               {At(shaftX + 200, ledge)}};
    return l;
}

Layout DownBelow() {
    Layout l{"07-down-below", "Down Below"};
    constexpr int32_t top = G - 640;
    l.LeftEdge(32, top, top - 8 * Block);
    l.Ground(32, 512, top);
    // Ledges stepping down, each a drop the walker cannot climb back.
    l.Ground(640, 896, top + 160);
    l.Ground(992, 1248, top + 320);
    l.Slope(1248, top + 320, 1504, top + 448);
    l.Ground(1600, 1856, G - 64);
    l.Ground(1920, 2624, G);
    l.Crate(2624, G, 2);
    l.Ground(2656, 2880, G);
    l.RightEdge(2880, G, G - 8 * Block);
    l.Bar(760, top + 40, 3);
    l.Level = {l.Name,
               At(128, top - 1),
               At(2780, G),
               {At(780, top), At(1700, G - 94), At(2300, G - 30)},
               {At(1100, top + 320), At(2000, G)}};
    return l;
}

Layout LongWay() {
    Layout l{"09-the-long-way", "The Long Way"};
    l.LeftEdge(32, G, Sky);
    l.Ground(32, 640, G);
    l.Crate(640, G, 2);
    l.Ground(672, 896, G);
    l.Ground(1024, 1280, G); // a gap
    l.Slope(1280, G, 1536, G - 128);
    l.Ground(1536, 1792, G - 128);
    l.Ground(1920, 2176, G - 128); // a gap high up
    l.Slope(2176, G - 128, 2432, G);
    l.Ground(2432, 2688, G);
    l.Crate(2688, G, 3);
    l.Crate(2720, G, 1);
    l.Ground(2752, 3072, G);
    l.Ground(3168, 3328, G - 64); // up a step over a gap
    l.Ground(3456, 3712, G);
    l.Slope(3712, G, 3968, G - 256);
    l.Ground(3968, 4224, G - 256);
    l.Ground(4352, 4608, G - 192);
    l.Slope(4608, G - 192, 4864, G - 64);
    l.Ground(4864, 5376, G - 64);
    l.RightEdge(5376, G - 64, Sky - 64);
    l.Bar(1620, G - 300, 3);
    l.Bar(3280, G - 220, 3);
    l.Level = {l.Name,
               At(128, G - 1),
               At(5250, G - 64),
               {At(1640, G - 340), At(2600, G - 30), At(3300, G - 260), At(4100, G - 286)},
               {At(1400, G - 64), At(2560, G), At(3600, G), At(4480, G - 192)}};
    return l;
}

Layout Summit() {
    Layout l{"10-the-summit", "The Summit"};
    constexpr int32_t shaftX = 1216;
    constexpr int32_t ledge = G - pellory::Elevator.MoveY * pellory::Elevator.RangeY;
    constexpr int32_t liftX = 2880;
    constexpr int32_t ridge = ledge + 128;
    constexpr int32_t high = ridge - 896; // where the lift's swing turns back left
    l.LeftEdge(32, G, ledge - 8 * Block);
    // The meadow: crates and a gap.
    l.Ground(32, 448, G);
    l.Crate(448, G, 2);
    l.Ground(480, 768, G);
    l.Ground(896, shaftX + 320, G);
    // The elevator up to the ridge.
    l.Elevator = {shaftX, ledge, shaftX + CapsuleWidth, ledge, shaftX, ledge, tile::Capsule};
    l.Ground(shaftX + 128, shaftX + 640, ledge);
    l.Slope(shaftX + 640, ledge, shaftX + 896, ledge + 128);
    l.Ground(shaftX + 1024, liftX, ledge + 128);
    // The lift from the ridge's end up to the summit.
    l.Lift = {liftX, ledge + 128, liftX + CapsuleWidth, ledge + 128,
              liftX, ledge + 128, tile::Capsule};
    l.Ground(liftX + 704, liftX + 1216, high);
    l.Crate(liftX + 1216, high, 2);
    l.Ground(liftX + 1248, liftX + 1536, high);
    l.RightEdge(liftX + 1536, high, high - 8 * Block);
    l.Bar(shaftX + 400, ledge - 120, 3);
    l.Bar(liftX + 560, ledge - 500, 3);
    l.Level = {l.Name,
               At(128, G - 1),
               At(liftX + 1420, high),
               {At(830, G - 60), At(shaftX + 420, ledge - 160), At(liftX + 580, ledge - 540),
                At(shaftX + 1500, ledge + 98)},
               {At(shaftX + 200, ledge), At(liftX - 320, ridge), At(liftX + 900, high)}};
    return l;
}

std::vector<Layout> Levels() {
    // In order of difficulty as the search measures it (the par first).
    return {FirstSteps(), Hills(), Gaps(),    Blocks(), Shaft(),
            DownBelow(),  Lift(),  LongWay(), Summit()};
}

/// The route's jumps and its tightest landing: the least distance from a
/// landing foot to the nearer end of the run of floors it landed on.
struct RouteMeasures {
    int Jumps = 0;
    int32_t TightestLanding = -1;
};

RouteMeasures Measure(const std::vector<std::uint8_t>& MapBytes,
                      const journey::LevelDescription& Level,
                      const std::vector<pellory::FrameKeys>& Route) {
    RouteMeasures m;
    reach::Game game(MapBytes, reach::Point{Level.Start.X, Level.Start.Y});
    bool wasGround = true;
    int air = 0;
    bool upBefore = false;
    for (const pellory::FrameKeys keys : Route) {
        const bool up = keys.Jump();
        game.Frame(keys);
        const CEngine& e = game.Engine;
        if (e.Jumping && up && !upBefore) {
            ++m.Jumps;
        }
        upBefore = up && e.Jumping;
        if (!e.OnGround) {
            ++air;
        } else {
            if (!wasGround && air > 6 && e.StandLine >= 0) {
                // The run of floors sharing end points with the landed one.
                int32_t left = e.GetLine(e.StandLine)->X1, right = e.GetLine(e.StandLine)->X2;
                for (bool grew = true; grew;) {
                    grew = false;
                    for (int32_t i = 0; i < e.LineCount; ++i) {
                        const CLine* L = e.GetLine(i);
                        if (L->IsWall || (L->X1 == L->X2 && L->Y1 == L->Y2)) {
                            continue;
                        }
                        if (L->X2 == left && L->X1 < left) {
                            left = L->X1;
                            grew = true;
                        }
                        if (L->X1 == right && L->X2 > right) {
                            right = L->X2;
                            grew = true;
                        }
                    }
                }
                const int32_t margin = std::min(e.WalkerX - left, right - e.WalkerX);
                if (m.TightestLanding < 0 || margin < m.TightestLanding) {
                    m.TightestLanding = margin;
                }
            }
            air = 0;
        }
        wasGround = e.OnGround;
    }
    return m;
}

} // namespace

/// The measures of a level already made: pellory_lay_out_levels --measure MAP...
int MeasureMaps(int argc, char** argv) {
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const journey::JourneyEntry e = journey::ReadJourneyLevel(argv[i]);
        if (!e.Level) {
            std::printf("%s: %s\n", argv[i], e.Error.c_str());
            ++failed;
            continue;
        }
        const journey::FinishReport report = journey::CheckFinishable(e.MapBytes, *e.Level, e.Id);
        const RouteMeasures m = Measure(e.MapBytes, *e.Level, report.Route);
        std::printf("%-20s par %5lld  jumps %2d  tightest landing %4d px  %s\n", e.Id.c_str(),
                    static_cast<long long>(report.Par), m.Jumps, m.TightestLanding,
                    report.Finishable() ? "finishable" : "NOT FINISHABLE");
        failed += report.Finishable() ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--measure") {
        return MeasureMaps(argc, argv);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellory_lay_out_levels DIR | --measure MAP...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int failed = 0;
    for (const Layout& l : Levels()) {
        const std::vector<Record> records = l.Records();
        const std::vector<std::uint8_t> bytes = EncodeMapRecords(records);
        CLines lines;
        lines.LoadFromBytes(bytes);
        std::ostringstream text;
        text << "# " << l.Name << ": a level of the journey, laid out by\n"
             << "# pellory/assets/journey/layout/lay_out_levels.cpp.\n";
        pmap::WriteLevelText(lines, text);
        std::ofstream(dir / (l.Id + ".txt")) << text.str();
        journey::SaveDescriptionFile(dir / (l.Id + ".level"), l.Level);

        const journey::FinishReport report = journey::CheckFinishable(bytes, l.Level, l.Id);
        const RouteMeasures m = Measure(bytes, l.Level, report.Route);
        std::printf("%-20s lines %4zu  par %5lld  jumps %2d  tightest landing %4d px  %s\n",
                    l.Id.c_str(), records.size(), static_cast<long long>(report.Par), m.Jumps,
                    m.TightestLanding, report.Finishable() ? "finishable" : "NOT FINISHABLE");
        for (const std::string& p : report.Problems) {
            std::printf("    %s\n", p.c_str());
        }
        failed += report.Finishable() ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
