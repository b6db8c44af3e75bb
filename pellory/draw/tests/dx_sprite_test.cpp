// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite engine: passes, drawing rule and collision sweep on a real surface.
#include "bmp_builder.h"
#include "dxsprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace dx;
using dxtest::MakeBmp;

namespace {

constexpr TColor Cyan = RGB(32, 194, 204);

// Records what the engine does to it.
class TProbe : public TSprite {
public:
    TProbe(TSprite* parent, std::string name, std::vector<std::string>* log)
        : TSprite(parent), name_(std::move(name)), log_(log) {}
    void DoDraw() override { log_->push_back("draw " + name_); }
    void DoMove(int moveCount) override {
        log_->push_back("move " + name_ + " " + std::to_string(moveCount));
        if (onMove) {
            onMove();
        }
    }
    void DoCollision(TSprite* other, bool& done) override {
        auto* probe = dynamic_cast<TProbe*>(other);
        log_->push_back("hit " + (probe ? probe->name_ : std::string("?")));
        if (onHit) {
            onHit(other, done);
        }
    }
    std::function<void()> onMove;
    std::function<void(TSprite*, bool&)> onHit;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// A component that owns a surface, as the platform's TDXDraw does.
struct OffscreenDraw {
    TDirectDrawSurface surface{640, 480};
    TDirectDrawSurface& Surface() { return surface; }
};

struct Fixture {
    OffscreenDraw draw;
    TDXSpriteEngine engine{&draw};
    TDXImageList list;
    std::vector<std::string> log;

    Fixture() {
        // A 5 x 5 cyan square with a white key colour, like the burst dots.
        auto& dot = list.Items.Add();
        dot.LoadFromMemory(MakeBmp(5, 5, [](int, int) { return Cyan; }));
        dot.Transparent = true;
        dot.TransparentColor = clWhite;
    }
    TProbe* Probe(const std::string& name, double x, double y, int w, int h, int z = 0) {
        auto* p = CreateSprite<TProbe>(engine.Engine(), name, &log);
        p->X = x;
        p->Y = y;
        p->Width = w;
        p->Height = h;
        p->Z = z;
        return p;
    }
    // Top-left pixel of the cyan square on the surface, or (-1, -1).
    std::pair<int, int> DotCorner() {
        const std::uint16_t cyan = ColorTo565(Cyan);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (draw.Surface().Pixel(x, y) == cyan) {
                    return {x, y};
                }
            }
        }
        return {-1, -1};
    }
};

} // namespace

// The picture is centred in the sprite's box with truncating division: a 5x5
// dot lands 9 pixels into a 24x24 box, and 2 pixels up-left of a zero-size
// sprite's point.
TEST(SpriteDraw, PictureIsCentredInTheBoxWithTruncatingDivision) {
    struct Case {
        double x, y;
        int w, h;
        int expectX, expectY;
    } cases[] = {
        {100, 50, 24, 24, 109, 59},   {100, 50, 0, 0, 98, 48},
        {100.9, 50.99, 0, 0, 98, 48}, // positions truncate to whole pixels
        {100, 50, 72, 97, 133, 96},   // (72-5) div 2 = 33, (97-5) div 2 = 46
        {100, 50, 6, 6, 100, 50},     // (6-5) div 2 = 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Fixture f;
        auto* s = CreateSprite<TImageSprite>(f.engine.Engine());
        s->Image = &f.list.Items[0];
        s->X = c.x;
        s->Y = c.y;
        s->Width = c.w;
        s->Height = c.h;
        f.draw.Surface().Fill(0);
        f.engine.Draw();
        EXPECT_EQ(f.DotCorner(), std::make_pair(c.expectX, c.expectY));
    }
}

// A sprite is drawn when its box overlaps the surface strictly, so a
// zero-size sprite only while its point lies strictly inside the screen.
TEST(SpriteDraw, DrawnOnlyWhenTheBoxOverlapsTheScreenStrictly) {
    struct Case {
        double x, y;
        int w, h;
        bool drawn;
    } cases[] = {
        {0, 0, 0, 0, false},
        {1, 1, 0, 0, true},
        {639, 479, 0, 0, true},
        {640, 100, 0, 0, false},
        {100, 480, 0, 0, false},
        {0, 100, 0, 0, false},
        {-24, 0, 24, 24, false},
        {-23, 0, 24, 24, true},
        {639, 479, 24, 24, true},
        {640, 0, 24, 24, false},
        {0, -0.5, 0, 0, false}, // -0.5 truncates to 0
        {1e300, 1e300, 24, 24, false},
        {-1e300, 5, 24, 24, false},
        {std::numeric_limits<double>::quiet_NaN(), 5, 24, 24, true}, // NaN counts as 0
        {5, 5, std::numeric_limits<int>::max(), 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w));
        Fixture f;
        f.Probe("s", c.x, c.y, c.w, c.h);
        f.engine.Draw();
        EXPECT_EQ(f.log.size(), c.drawn ? 1u : 0u);
    }
    Fixture f;
    f.Probe("hidden", 10, 10, 5, 5)->Visible = false;
    f.engine.Draw();
    EXPECT_TRUE(f.log.empty());
}

// Within one depth the later-created sprite is drawn first, so it lies
// behind: the player (created before any burst) stays in front of the dots
// that share its depth.
TEST(SpriteDraw, AscendingDepthThenLaterCreatedBehind) {
    Fixture f;
    f.Probe("a0", 10, 10, 5, 5, 0);
    f.Probe("b-1", 10, 10, 5, 5, -1);
    f.Probe("c0", 10, 10, 5, 5, 0);
    auto* d = f.Probe("d-2", 10, 10, 5, 5, -2);
    f.Probe("e-1", 10, 10, 5, 5, -1);
    f.engine.Draw();
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"draw d-2", "draw e-1", "draw b-1", "draw c0", "draw a0"}));
    // A depth changed later counts from the next draw, where the sprite takes
    // its creation rank among its new depth.
    d->Z = 0;
    f.log.clear();
    f.engine.Draw();
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"draw e-1", "draw b-1", "draw d-2", "draw c0", "draw a0"}));
    // Sprites made between draws join behind the others of their depth.
    f.Probe("f-1", 10, 10, 5, 5, -1);
    f.log.clear();
    f.engine.Draw();
    EXPECT_EQ(f.log, (std::vector<std::string>{"draw f-1", "draw e-1", "draw b-1", "draw d-2",
                                               "draw c0", "draw a0"}));
}

TEST(SpriteMove, CreationOrderAndNewSpritesWaitForTheNextPass) {
    Fixture f;
    auto* a = f.Probe("a", 0, 0, 1, 1);
    f.Probe("b", 0, 0, 1, 1);
    a->onMove = [&] {
        if (f.engine.Engine()->Children().size() == 2) {
            f.Probe("made-by-a", 0, 0, 1, 1);
        }
    };
    f.engine.Move(17);
    EXPECT_EQ(f.log, (std::vector<std::string>{"move a 17", "move b 17"}));
    f.log.clear();
    f.engine.Move(16);
    EXPECT_EQ(f.log, (std::vector<std::string>{"move a 16", "move b 16", "move made-by-a 16"}));
}

TEST(SpriteDead, MarkedSpritesAreDrawnOnceMoreThenFreedWithTheirChildren) {
    Fixture f;
    auto* a = f.Probe("a", 10, 10, 5, 5);
    auto* b = f.Probe("b", 10, 10, 5, 5);
    CreateSprite<TProbe>(b, "b-child", &f.log)->Width = 0;
    f.Probe("c", 10, 10, 5, 5);
    ASSERT_EQ(f.engine.Engine()->AllCount(), 4);

    b->Dead();
    b->Dead(); // marking twice is harmless
    EXPECT_TRUE(b->Deaded());
    f.engine.Draw();
    EXPECT_EQ(f.log, (std::vector<std::string>{"draw c", "draw b", "draw a"}));

    f.engine.Dead();
    EXPECT_EQ(f.engine.Engine()->AllCount(), 2);
    ASSERT_EQ(f.engine.Engine()->Children().size(), 2u);
    EXPECT_EQ(f.engine.Engine()->Children()[0].get(), a);
    f.log.clear();
    f.engine.Draw();
    f.engine.Move(1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"draw c", "draw a", "move a 1", "move c 1"}));

    f.engine.Engine()->Dead(); // the root cannot die
    f.engine.Dead();
    EXPECT_EQ(f.engine.Engine()->AllCount(), 2);
}

// With the animation settings at their defaults the inherited move sets the
// animation position to 0, whatever it was.
TEST(ImageSprite, DefaultAnimationMoveResetsThePosition) {
    Fixture f;
    auto* s = CreateSprite<TImageSprite>(f.engine.Engine());
    EXPECT_EQ(s->AnimCount, 0);
    EXPECT_EQ(s->AnimSpeed, 0);
    EXPECT_EQ(s->AnimStart, 0);
    EXPECT_FALSE(s->AnimLooped);
    for (double pos : {0.0, 5.0, 6.9, -3.0, 1e9}) {
        s->AnimPos = pos;
        s->DoMove(16);
        EXPECT_EQ(s->AnimPos, 0) << pos;
    }
    // A looped animation wraps; a one-shot one stops at its last pattern.
    s->AnimStart = 2;
    s->AnimCount = 4;
    s->AnimSpeed = 0.25;
    s->AnimLooped = true;
    s->AnimPos = 5.5;
    s->DoMove(2);
    EXPECT_DOUBLE_EQ(s->AnimPos, 2.0);
    s->AnimLooped = false;
    s->AnimPos = 5.5;
    s->DoMove(2);
    EXPECT_DOUBLE_EQ(s->AnimPos, 5.0);
    s->AnimPos = 4.75;
    EXPECT_EQ(s->DrawImageIndex(), 4);
    s->AnimPos = std::nan("");
    EXPECT_EQ(s->DrawImageIndex(), -1);
}

// The player's sweep as the game relies on it: creation order, strict
// overlap, non-collidable sprites and the sweeper itself skipped.
TEST(Collision, SweepReportsOverlapsInCreationOrder) {
    Fixture f;
    f.Probe("touching-right", 172, 10, 24, 24); // shares the edge x = 172
    f.Probe("one-pixel", 171, 10, 24, 24);
    auto* sweeper = f.Probe("player", 100, 10, 72, 97, -1);
    f.Probe("inside", 120, 30, 24, 24)->Collisioned = false;
    f.Probe("above", 110, -14, 24, 24);    // bottom edge at y = 10
    f.Probe("dot-on-edge", 100, 50, 0, 0); // point on the left edge
    f.Probe("dot-inside", 101, 50, 0, 0);  // point strictly inside
    CreateSprite<TProbe>(sweeper, "player-child", &f.log)->Width = 5;
    sweeper->Collision();
    EXPECT_EQ(f.log, (std::vector<std::string>{"hit one-pixel", "hit dot-inside"}));
}

TEST(Collision, SweepStopsOnDoneOrWhenTheSweeperStopsCollidingOrDies) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        Fixture f;
        auto* sweeper = f.Probe("player", 0, 0, 100, 100);
        f.Probe("a", 10, 10, 5, 5);
        f.Probe("b", 20, 20, 5, 5);
        sweeper->onHit = [&](TSprite*, bool& done) {
            if (mode == 0) {
                done = true;
            } else if (mode == 1) {
                sweeper->Collisioned = false;
            } else {
                sweeper->Dead();
            }
        };
        sweeper->Collision();
        EXPECT_EQ(f.log, (std::vector<std::string>{"hit a"}));
    }
}

TEST(Collision, SpritesMadeDuringTheSweepAreNotVisited) {
    Fixture f;
    auto* sweeper = f.Probe("player", 0, 0, 100, 100);
    f.Probe("item", 10, 10, 5, 5);
    sweeper->onHit = [&](TSprite* other, bool&) {
        other->Collisioned = false; // an item bursts once
        f.Probe("dot", 50, 50, 0, 0);
    };
    sweeper->Collision();
    EXPECT_EQ(f.log, (std::vector<std::string>{"hit item"}));
    f.log.clear();
    sweeper->Collision();
    EXPECT_EQ(f.log, (std::vector<std::string>{"hit dot"}));
}

TEST(Sprite, NeedsAParentInAnEngine) {
    EXPECT_THROW(CreateSprite<TSprite>(nullptr), EDXError);
    TSprite loose(nullptr);
    EXPECT_THROW(CreateSprite<TSprite>(&loose), EDXError);
}

// A batch stands for zero-size image sprites of its depth made one after
// another: the same pixels, the same order among themselves and among the
// other sprites, whatever the points (edges, fractions, far off, not a
// number). Checked with the rows stored under a mask or merged.
void ExpectBatchDrawsWhatZeroSizeImageSpritesWould(bool masked) {
    struct Dot {
        double x, y;
        int picture;
    };
    const std::vector<Dot> dots = {
        {100, 100, 0},  {101, 102, 1},    {103, 101, 2}, {99.7, 100.2, 1}, {-0.5, 40, 0},
        {0, 40, 0},     {1, 1, 2},        {639, 479, 1}, {640, 200, 0},    {638.9, 0.5, 2},
        {-1.7, 300, 1}, {200, 479.99, 0}, {1e12, 5, 1},  {5, -1e12, 2},    {NAN, 30, 0},
        {320, 240, 2},  {321, 241, 0},    {322, 242, 1},
    };
    // Three pictures, each with its own colour: one with a key-coloured
    // corner, a cross with blank rows above and below, one too wide for a
    // single block.
    auto addPictures = [](TDXImageList& list) {
        const TColor red = RGB(200, 30, 30);
        const TColor green = RGB(30, 200, 30);
        const TColor blue = RGB(30, 30, 200);
        const std::vector<std::uint8_t> pictures[] = {
            MakeBmp(5, 5, [&](int x, int y) { return x + y < 2 ? clWhite : red; }),
            MakeBmp(5, 5,
                    [&](int x, int y) {
                        return (y == 2 && x > 0 && x < 4) || (x == 2 && y > 0 && y < 4) ? green
                                                                                        : clWhite;
                    }),
            MakeBmp(11, 3, [&](int x, int y) { return (x + y) % 3 == 0 ? clWhite : blue; }),
        };
        for (const auto& bmp : pictures) {
            auto& item = list.Items.Add();
            item.LoadFromMemory(bmp);
            item.Transparent = true;
            item.TransparentColor = clWhite;
        }
    };
    struct Way {
        int depth;
        bool masked;
    };
    const std::vector<Way> ways = masked ? std::vector<Way>{{-2, true}, {0, true}, {2, true}}
                                         : std::vector<Way>{{-2, false}, {0, false}, {2, false}};
    for (const Way way : ways) {
        const int depth = way.depth;
        SCOPED_TRACE(std::to_string(depth) + (way.masked ? " masked" : " merged"));
        ASSERT_EQ(UseMaskedStores(way.masked), way.masked);
        // A 24x24 cyan sprite of depth 0 made first, under the dots of depth
        // 0 and 2 and over those of -2; the dots split in two groups.
        Fixture sprites;
        Fixture batched;
        addPictures(sprites.list);
        addPictures(batched.list);
        for (Fixture* f : {&sprites, &batched}) {
            auto* box = CreateSprite<TImageSprite>(f->engine.Engine());
            box->Image = &f->list.Items[0];
            box->X = 95;
            box->Y = 95;
            box->Width = 24;
            box->Height = 24;
        }
        const std::size_t half = dots.size() / 2;
        for (const auto& group :
             {std::pair<std::size_t, std::size_t>{0, half}, {half, dots.size()}}) {
            auto* batch = CreateSprite<TImageBatch>(batched.engine.Engine(),
                                                    static_cast<int>(group.second - group.first));
            batch->Z = depth;
            for (std::size_t i = group.first; i < group.second; ++i) {
                auto* s = CreateSprite<TImageSprite>(sprites.engine.Engine());
                s->Image = &sprites.list.Items[1 + dots[i].picture];
                s->Z = depth;
                s->X = dots[i].x;
                s->Y = dots[i].y;
                TBatchImage& b = batch->Add(&batched.list.Items[1 + dots[i].picture]);
                EXPECT_EQ(b.X, 0);
                EXPECT_EQ(b.Y, 0);
                b.X = PixelOf(dots[i].x);
                b.Y = PixelOf(dots[i].y);
            }
        }
        std::vector<std::uint16_t> drawn[2];
        int k = 0;
        for (Fixture* f : {&sprites, &batched}) {
            f->draw.Surface().Fill(0);
            f->engine.Move(1);
            f->engine.Draw();
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 640; ++x) {
                    drawn[k].push_back(f->draw.Surface().Pixel(x, y));
                }
            }
            ++k;
        }
        UseMaskedStores(true);
        ASSERT_EQ(drawn[0], drawn[1]);
        // The comparison saw the dots: some of each colour are on the surface.
        for (const TColor c : {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200)}) {
            EXPECT_GT(std::count(drawn[1].begin(), drawn[1].end(), ColorTo565(c)), 0);
        }
    }
}

TEST(ImageBatch, DrawsWhatZeroSizeImageSpritesOfItsDepthWouldWithMergedRows) {
    ExpectBatchDrawsWhatZeroSizeImageSpritesWould(false);
}

TEST(ImageBatch, DrawsWhatZeroSizeImageSpritesOfItsDepthWouldWithMaskedStores) {
    if (!UseMaskedStores(true)) {
        GTEST_SKIP() << "this processor has no AVX-512BW/VL masked stores; the merged rows, "
                        "which it draws with, are checked by the test beside this one";
    }
    ExpectBatchDrawsWhatZeroSizeImageSpritesWould(true);
}

TEST(ImageBatch, HoldsItsPicturesInPlaceAndTakesNoPartInSweeps) {
    Fixture f;
    auto* batch = CreateSprite<TImageBatch>(f.engine.Engine(), 2);
    TBatchImage& first = batch->Add(&f.list.Items[0]);
    TBatchImage& second = batch->Add(nullptr); // no picture: never drawn
    EXPECT_EQ(batch->Count(), 2);
    EXPECT_EQ(&(*batch)[0], &first);
    EXPECT_EQ(&(*batch)[1], &second);
    EXPECT_THROW(batch->Add(&f.list.Items[0]), EDXError);
    EXPECT_EQ(batch->Count(), 2);
    EXPECT_FALSE(batch->Collisioned);

    first.X = 50;
    first.Y = 60;
    second.X = 70;
    second.Y = 80;
    f.draw.Surface().Fill(0);
    f.engine.Draw();
    EXPECT_EQ(f.DotCorner(), std::make_pair(48, 58));
    batch->Visible = false;
    f.draw.Surface().Fill(0);
    f.engine.Draw();
    EXPECT_EQ(f.DotCorner(), std::make_pair(-1, -1));

    // A sweeper over the whole surface meets the batch's points nowhere.
    auto* sweeper = f.Probe("sweeper", 0, 0, 640, 480);
    sweeper->Collision();
    EXPECT_TRUE(f.log.empty());
}
