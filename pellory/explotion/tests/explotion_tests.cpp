// SPDX-License-Identifier: GPL-3.0-or-later
#include "explotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr long double HalfPi = 1.5707963267948966192313216916397514L;
constexpr long double Pi = 3.1415926535897932384626433832795029L;
constexpr std::int32_t MaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MinInt = std::numeric_limits<std::int32_t>::min();

// The burst is over 250 KB; keep it off the stack.
std::unique_ptr<TFlash> MakeFlash() {
    return std::make_unique<TFlash>();
}

TEST(PixelTest, FreshParticleHasTheDefaultsAndStaysAtTheOrigin) {
    auto flash = MakeFlash();
    ASSERT_TRUE(flash->AddPixel(20.0L, 1.25L));
    TPixel* p = flash->GetPixel(0);
    ASSERT_NE(p, nullptr);
    // speed comes first, then the angle
    EXPECT_EQ(p->LaunchSpeed, 20.0L);
    EXPECT_EQ(p->LaunchAngle, 1.25L);
    EXPECT_EQ(p->OffsetX, 0);
    EXPECT_EQ(p->OffsetY, 0);
    EXPECT_EQ(p->Time, 0.0L);
    EXPECT_EQ(p->Gravity, 0.98L);
    EXPECT_EQ(p->ImageIndex, 0);
    EXPECT_EQ(p->Lifetime, 100);
    EXPECT_EQ(flash->TimeStep, 0.1L);

    // at time 0 a new gravity still leaves the particle at the origin
    p->SetGravity(7.0L);
    EXPECT_EQ(p->Gravity, 7.0L);
    EXPECT_EQ(p->OffsetX, 0);
    EXPECT_EQ(p->OffsetY, 0);

    p->SetImageIndex(3);
    p->SetLifetime(30);
    EXPECT_EQ(p->ImageIndex, 3);
    EXPECT_EQ(p->Lifetime, 30);
}

struct RecalcCase {
    const char* what;
    long double angle, speed, gravity, time;
    std::int32_t x, y;
};

// Ties go to the even neighbour; values that do not fit in 32 bits saturate and a NaN
// gives the origin instead of undefined behaviour.
TEST(PixelTest, RecalcRoundsTheBallisticPathToIntegers) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double angle345 = atan2l(3.0L, 4.0L); // cos 0.8, sin 0.6
    const RecalcCase cases[] = {
        {"straight up, gravity 3, time 2: 40 - 6", HalfPi, 20, 3, 2, 0, 34},
        {"along +x, gravity pulls down", 0, 10, 4, 3, 30, -18},
        {"x tie 2.5 goes to 2", 0, 2.5L, 0, 1, 2, 0},
        {"x tie 3.5 goes to 4", 0, 3.5L, 0, 1, 4, 0},
        {"x tie -0.5 goes to 0", Pi, 0.5L, 0, 1, 0, 0},
        {"y tie -0.5 goes to 0", 0, 0, 1, 1, 0, 0},
        {"y tie -1.5 goes to -2", 0, 0, 3, 1, 0, -2},
        {"y tie -2.5 goes to -2", 0, 0, 5, 1, 0, -2},
        {"gravity 0, time 1: straight line", angle345, 50, 0, 1, 40, 30},
        {"gravity 0, time 3: straight line", angle345, 50, 0, 3, 120, 90},
        {"gravity 0, backwards and down", angle345 + Pi, 50, 0, 2, -80, -60},
        {"largest int32 fits", 0, 2147483647.0L, 0, 1, MaxInt, 0},
        {"beyond int32 saturates high", 0, 1e30L, 0, 1, MaxInt, 0},
        {"beyond int32 saturates low", Pi, 1e30L, 1e30L, 1, MinInt, MinInt},
        {"-2^31 - 0.5 rounds to even -2^31", Pi, 2147483648.5L, 0, 1, MinInt, 0},
        {"infinite speed at time 0 is NaN: origin", 0, inf, 0, 0, 0, 0},
        {"NaN angle: origin", nan, 10, 1, 1, 0, 0},
        {"infinite speed saturates", 0, inf, 0, 1, MaxInt, 0},
    };
    for (const RecalcCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPixel p;
        p.LaunchAngle = c.angle;
        p.LaunchSpeed = c.speed;
        p.Gravity = c.gravity;
        p.Time = c.time;
        p.Recalc();
        EXPECT_EQ(p.OffsetX, c.x);
        EXPECT_EQ(p.OffsetY, c.y);
    }
}

TEST(PixelTest, SetGravityRecomputesAtOnce) {
    TPixel p;
    p.LaunchAngle = HalfPi;
    p.LaunchSpeed = 20;
    p.Time = 2;
    p.SetGravity(3);
    EXPECT_EQ(p.OffsetY, 34);
    p.SetGravity(0);
    EXPECT_EQ(p.OffsetY, 40);
}

// Ten steps of 0.1 come to 1 + 2^-63 in extended precision, not 1: time must build up by
// addition (10 * 0.1L would round to exactly 1).
TEST(FlashTest, TenStepsOfOneTenthEndJustAboveOne) {
    auto flash = MakeFlash();
    ASSERT_TRUE(flash->AddPixel(100.0L, 0.0L));
    for (int i = 0; i < 10; ++i) {
        flash->Advance();
    }
    const TPixel* p = flash->GetPixel(0);
    EXPECT_EQ(p->Time, 1.0L + ldexpl(1.0L, -63));
    EXPECT_EQ(p->OffsetX, 100);
    EXPECT_EQ(p->OffsetY, 0); // nearest integer to -0.49
}

struct RestartCase {
    const char* what;
    long double step;
    std::int32_t lifetime;
    int restartAt; // the Advance that first sends the particle back to the origin
};

TEST(FlashTest, ParticleRestartsOnlyWhenTimeExceedsItsLifetime) {
    const RestartCase cases[] = {
        {"step 0.1, lifetime 1: the tenth step already exceeds 1", 0.1L, 1, 10},
        {"step 0.3, lifetime 1: 1.2 > 1 on the fourth step", 0.3L, 1, 4},
        {"step 0.5, lifetime 1: time equal to the lifetime does not restart", 0.5L, 1, 3},
        {"step 0.1, lifetime 30: never within an item's 151 burst frames", 0.1L, 30, 300},
        {"lifetime 0: every step restarts", 0.1L, 0, 1},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto flash = MakeFlash();
        ASSERT_TRUE(flash->AddPixel(60.0L, 0.7L));
        TPixel* p = flash->GetPixel(0);
        p->SetGravity(3);
        p->SetLifetime(c.lifetime);
        flash->SetTimeStep(c.step);

        long double previous = 0;
        for (int i = 1; i < c.restartAt; ++i) {
            flash->Advance();
            ASSERT_GT(p->Time, previous) << "restarted early, at step " << i;
            previous = p->Time;
        }
        flash->Advance();
        EXPECT_EQ(p->Time, 0.0L); // exactly 0, not the time minus the lifetime
        EXPECT_EQ(p->OffsetX, 0);
        EXPECT_EQ(p->OffsetY, 0);

        // and flies out along the same path again
        auto fresh = MakeFlash();
        ASSERT_TRUE(fresh->AddPixel(60.0L, 0.7L));
        fresh->GetPixel(0)->SetGravity(3);
        fresh->GetPixel(0)->SetLifetime(c.lifetime);
        fresh->SetTimeStep(c.step);
        flash->Advance();
        fresh->Advance();
        EXPECT_EQ(p->Time, fresh->GetPixel(0)->Time);
        EXPECT_EQ(p->OffsetX, fresh->GetPixel(0)->OffsetX);
        EXPECT_EQ(p->OffsetY, fresh->GetPixel(0)->OffsetY);
    }
}

// The items' burst: 61 particles, gravity 3..10, lifetime 30, step 0.1, 151 frames. Each
// particle follows its own path and none restarts; offsets stay within a few thousand.
TEST(FlashTest, ItemBurstKeepsEveryParticleOnItsOwnPath) {
    auto flash = MakeFlash();
    for (int i = 0; i < 61; ++i) {
        ASSERT_TRUE(flash->AddPixel(20.0L + (i * 37) % 150, ((i * 53) % 360) / Pi));
        TPixel* p = flash->GetPixel(i);
        p->SetGravity(3 + i % 8);
        p->SetImageIndex(2 + i % 3);
        p->SetLifetime(30);
    }
    flash->SetTimeStep(0.1L);
    for (int frame = 1; frame <= 151; ++frame) {
        flash->Advance();
    }
    ASSERT_EQ(flash->PixelCount, 61);
    for (int i = 0; i < 61; ++i) {
        SCOPED_TRACE(i);
        const TPixel* p = flash->GetPixel(i);
        TPixel expected;
        expected.LaunchSpeed = p->LaunchSpeed;
        expected.LaunchAngle = p->LaunchAngle;
        expected.Gravity = p->Gravity;
        expected.Time = p->Time;
        expected.Recalc();
        EXPECT_GT(p->Time, 15.0L);
        EXPECT_LT(p->Time, 15.2L);
        EXPECT_EQ(p->OffsetX, expected.OffsetX);
        EXPECT_EQ(p->OffsetY, expected.OffsetY);
        EXPECT_LT(std::abs(p->OffsetX), 5000);
        EXPECT_LT(std::abs(p->OffsetY), 15000);
        EXPECT_EQ(p->ImageIndex, 2 + i % 3);
    }
}

// Every particle, every step, against its path reckoned directly: its own time summed
// step by step, cosl and sinl taken afresh, the offsets rounded to even. Neighbours
// share a time in runs, broken by a different lifetime, a time set from outside and
// a restart; angles and speeds change between steps (+0 to -0 among them), and the
// step itself changes. Times are compared bit for bit, sign included.
TEST(FlashTest, EveryStepMatchesThePathReckonedDirectly) {
    struct Reference {
        long double time = 0;
    };
    auto flash = MakeFlash();
    constexpr int Count = 61;
    std::uint32_t seed = 7;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 8) % n);
    };
    for (int i = 0; i < Count; ++i) {
        ASSERT_TRUE(flash->AddPixel(next(150) + 20, next(360) / Pi));
        TPixel* p = flash->GetPixel(i);
        p->SetGravity(next(8) + 3);
        // runs of one lifetime with a few odd ones between them
        p->SetLifetime(i % 9 == 4 ? 2 : (i % 13 == 7 ? 1 : 30));
    }
    std::vector<Reference> ref(Count);
    auto round = [](long double v) {
        return std::isnan(v) ? 0 : static_cast<std::int32_t>(rintl(v));
    };
    for (int step = 1; step <= 400; ++step) {
        if (step == 50) {
            flash->GetPixel(10)->Time = 2.5L;
            ref[10].time = 2.5L;
            flash->GetPixel(11)->LaunchAngle = 0.0L;
            flash->GetPixel(12)->LaunchSpeed = 33.0L;
        }
        if (step == 60) {
            flash->GetPixel(11)->LaunchAngle = -0.0L;
            flash->GetPixel(13)->LaunchAngle = std::numeric_limits<long double>::quiet_NaN();
        }
        if (step == 200) {
            flash->SetTimeStep(0.3L);
        }
        flash->Advance();
        for (int i = 0; i < Count; ++i) {
            const TPixel& p = *flash->GetPixel(i);
            Reference& r = ref[static_cast<std::size_t>(i)];
            r.time = r.time + flash->TimeStep;
            if (r.time > static_cast<long double>(p.Lifetime)) {
                r.time = 0;
            }
            const long double t = r.time;
            const long double a = p.LaunchAngle;
            const long double v = p.LaunchSpeed;
            const std::int32_t x = round(cosl(a) * v * t);
            const std::int32_t y = round(sinl(a) * v * t - p.Gravity * t * t / 2);
            ASSERT_EQ(p.Time, t) << "particle " << i << ", step " << step;
            ASSERT_EQ(std::signbit(p.Time), std::signbit(t));
            ASSERT_EQ(p.OffsetX, x) << "particle " << i << ", step " << step;
            ASSERT_EQ(p.OffsetY, y) << "particle " << i << ", step " << step;
        }
    }
}

TEST(FlashTest, AdvanceOnAnEmptyBurstDoesNothing) {
    auto flash = MakeFlash();
    flash->Advance();
    EXPECT_EQ(flash->PixelCount, 0);
    EXPECT_EQ(flash->GetPixel(0), nullptr);
}

// The table holds exactly 32201 particles; one more is refused without touching the
// table, and indices outside 0..PixelCount-1 give no particle.
TEST(FlashTest, TableHoldsExactly32201Particles) {
    auto flash = MakeFlash();
    EXPECT_EQ(flash->GetPixel(-1), nullptr);
    ASSERT_TRUE(flash->AddPixel(1.0L, 0.0L));
    EXPECT_EQ(flash->GetPixel(1), nullptr);

    for (std::int32_t i = 1; i < 32201; ++i) {
        ASSERT_TRUE(flash->AddPixel(static_cast<long double>(i), 0.0L));
    }
    EXPECT_EQ(flash->PixelCount, 32201);
    TPixel* last = flash->GetPixel(32200);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->LaunchSpeed, 32200.0L);

    EXPECT_FALSE(flash->AddPixel(5.0L, 0.0L));
    EXPECT_EQ(flash->PixelCount, 32201);
    EXPECT_EQ(flash->GetPixel(32200), last);
    EXPECT_EQ(flash->GetPixel(32201), nullptr);
    EXPECT_EQ(flash->GetPixel(MinInt), nullptr);
    EXPECT_EQ(flash->GetPixel(MaxInt), nullptr);

    flash->Advance();
    EXPECT_EQ(last->OffsetX, 3220); // 32200 * 0.1, rounded
}

} // namespace
