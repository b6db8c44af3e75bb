// SPDX-License-Identifier: GPL-3.0-or-later
#include "explotion.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

constexpr long double HalfPi = 1.5707963267948966192313216916397514L;
constexpr long double Pi = 3.1415926535897932384626433832795029L;
constexpr std::int32_t MaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MinInt = std::numeric_limits<std::int32_t>::min();

// The burst is over 250 KB; keep it off the stack.
std::unique_ptr<TFlash> MakeFlash() {
    return std::make_unique<TFlash>();
}

// The path reckoned directly, for comparison: the formula evaluated left to right in
// extended precision, rounded to the nearest integer (ties to even), saturating at the
// ends of the 32-bit range, a NaN at the origin.
std::int32_t RoundDirectly(long double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.5L) {
        return MaxInt;
    }
    if (v <= -2147483648.5L) {
        return MinInt;
    }
    return static_cast<std::int32_t>(rintl(v));
}

struct Offsets {
    std::int32_t x, y;
    bool operator==(const Offsets&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Offsets& o) {
    return out << "(" << o.x << ", " << o.y << ")";
}

Offsets Directly(long double angle, long double speed, long double gravity, long double t) {
    return {RoundDirectly(cosl(angle) * speed * t),
            RoundDirectly(sinl(angle) * speed * t - gravity * t * t / 2)};
}

Offsets OffsetsOf(const TPixel& p) {
    return {p.OffsetX, p.OffsetY};
}

// An extended float with the given bits, for values no arithmetic makes (unnormals).
long double FromBits(std::uint64_t significand, std::uint16_t signExponent) {
    long double v = 0;
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &signExponent, 2);
    return v;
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

struct ExactCase {
    const char* what;
    long double angle, speed, gravity, time;
    Offsets expected;
};

// Advance reckons in doubles where they settle the rounding and exactly otherwise; either
// way it must give the exact offsets: ties, values a hair either side of a half-integer,
// values the doubles cannot hold, and hostile ones; and so with subnormal doubles flushed
// to zero, as some libraries set the SSE unit. Each particle is advanced twice to the same
// time, so its launch values are taken on the first step and the second reckons from
// what was taken.
TEST(FlashTest, AdvanceRoundsExactlyWhereverTheDoublesCannotDecide) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double denormal = std::numeric_limits<long double>::denorm_min();
    // exponent 2^1 with the integer bit clear: an unnormal, which the FPU takes as a NaN
    const long double unnormal = FromBits(0x4000000000000000ULL, 0x4000);
    const long double two30 = ldexpl(1.0L, 30);
    // a time whose square is below the doubles' normal range
    const long double tiny = 1.5L * ldexpl(1.0L, -512);
    const ExactCase cases[] = {
        {"x tie 2.5 goes to 2", 0, 5, 0, 0.5L, {2, 0}},
        {"x tie 3.5 goes to 4", 0, 7, 0, 0.5L, {4, 0}},
        {"x tie -2.5 goes to -2", Pi, 5, 0, 0.5L, {-2, 0}},
        {"x tie -3.5 goes to -4", Pi, 7, 0, 0.5L, {-4, 0}},
        {"y tie -2.5 goes to -2", 0, 0, 5, 1, {0, -2}},
        {"y tie -1.5 goes to -2", 0, 0, 3, 1, {0, -2}},
        {"y tie 2.5, rise less fall, goes to 2", HalfPi, 4, 3, 1, {0, 2}},
        {"tie at 2^29 + 0.5 goes to 2^29", 0, ldexpl(1.0L, 29) + 0.5L, 0, 1, {1 << 29, 0}},
        {"tie at 2^30 - 0.5 goes to 2^30", 0, two30 - 0.5L, 0, 1, {1 << 30, 0}},
        {"2^30 + 1.5 goes to 2^30 + 2", 0, two30 + 1.5L, 0, 1, {(1 << 30) + 2, 0}},
        {"2^-62 above 2.5 goes up", 0, nextafterl(2.5L, 3), 0, 1, {3, 0}},
        {"2^-62 below 2.5 goes down", 0, nextafterl(2.5L, 2), 0, 1, {2, 0}},
        {"2^-41 above 2.5 goes up", 0, 2.5L + ldexpl(1.0L, -41), 0, 1, {3, 0}},
        {"2^-41 below 2.5 goes down", 0, 2.5L - ldexpl(1.0L, -41), 0, 1, {2, 0}},
        {"2^-20 above 2.5 goes up", 0, 2.5L + ldexpl(1.0L, -20), 0, 1, {3, 0}},
        {"2^-20 below 2.5 goes down", 0, 2.5L - ldexpl(1.0L, -20), 0, 1, {2, 0}},
        {"2^-41 beyond -3.5 goes to -4", Pi, 3.5L + ldexpl(1.0L, -41), 0, 1, {-4, 0}},
        {"2^-41 short of -3.5 goes to -3", Pi, 3.5L - ldexpl(1.0L, -41), 0, 1, {-3, 0}},
        {"2^-40 above 1000000.5 goes up", 0, 1000000.5L + ldexpl(1.0L, -40), 0, 1, {1000001, 0}},
        {"2^-40 below 1000000.5 goes down", 0, 1000000.5L - ldexpl(1.0L, -40), 0, 1, {1000000, 0}},
        {"y 2^-62 beyond -2.5 goes to -3", 0, 0, nextafterl(5.0L, 6), 1, {0, -3}},
        {"y 2^-63 short of -2.5 goes to -2", 0, 0, nextafterl(5.0L, 4), 1, {0, -2}},
        {"denormal speed", 0, denormal, 0, 1, {0, 0}},
        {"unnormal speed", 0, unnormal, 0, 1, {0, 0}},
        {"speed beyond the doubles' range", 0, ldexpl(1.0L, 3000), 0, ldexpl(1.0L, -2995), {32, 0}},
        {"y 2^-25 short of 2.5 with a drop below the doubles' normal range",
         HalfPi,
         (2.5L + ldexpl(1.0L, -25)) / tiny,
         ldexpl(1.0L, -23) / (tiny * tiny),
         tiny,
         {0, 2}},
        {"speed and time near the ends of the doubles' range",
         0,
         ldexpl(1.0L, 600),
         0,
         ldexpl(1.0L, -595),
         {32, 0}},
        {"gravity beyond the doubles' range",
         0,
         0,
         ldexpl(3.0L, 2000),
         ldexpl(1.0L, -1000),
         {0, -2}},
        {"time beyond the doubles' range",
         0,
         ldexpl(1.0L, -1500),
         0,
         -ldexpl(1.0L, 1505),
         {-32, 0}},
        {"infinite speed", 0, inf, 0, 1, {MaxInt, 0}},
        {"infinite angle", inf, 10, 1, 1, {0, 0}},
        {"NaN gravity", 0, 10, nan, 1, {10, 0}},
        {"infinite gravity", 0, 10, inf, 1, {10, MinInt}},
        {"NaN time", 0, 10, 1, nan, {0, 0}},
        {"infinite time restarts", 0, 10, 1, inf, {0, 0}},
        {"beyond 32 bits saturates high", 0, 3e9L, 0, 1, {MaxInt, 0}},
        {"beyond 32 bits saturates low", Pi, 3e9L, 3e9L, 2, {MinInt, MinInt}},
    };
    auto check = [&cases] {
        for (const ExactCase& c : cases) {
            SCOPED_TRACE(c.what);
            auto flash = MakeFlash();
            ASSERT_TRUE(flash->AddPixel(c.speed, c.angle));
            TPixel* p = flash->GetPixel(0);
            p->Gravity = c.gravity;
            p->SetLifetime(MaxInt);
            flash->SetTimeStep(c.time);
            for (int step = 1; step <= 2; ++step) {
                p->Time = 0;
                flash->Advance();
                EXPECT_EQ(OffsetsOf(*p), c.expected) << "step " << step;
                EXPECT_EQ(OffsetsOf(*p), Directly(c.angle, c.speed, c.gravity, p->Time));
            }
        }
    };
    check();
#if defined(__SSE2__)
    SCOPED_TRACE("subnormals flushed to zero");
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040); // flush to zero, denormals are zero
    check();
    _mm_setcsr(csr);
#endif
}

struct WriteCase {
    const char* what;
    long double angle, speed, gravity;
    void (*write)(TPixel&);
    Offsets before, after;
};

// A launch value or gravity written between steps counts from the next step, whichever
// of its ten bytes changed. Away from ties, so that nothing but the change itself can
// send the particle to the exact reckoning.
TEST(FlashTest, AWrittenLaunchValueCountsFromTheNextStep) {
    const WriteCase cases[] = {
        {"speed's top significand byte",
         0,
         2.4L,
         0,
         [](TPixel& p) { p.LaunchSpeed = 3.6L; },
         {2, 0},
         {4, 0}},
        {"speed's exponent", 0, 2.4L, 0, [](TPixel& p) { p.LaunchSpeed = 4.8L; }, {2, 0}, {5, 0}},
        {"speed's sign", 0, 2.4L, 0, [](TPixel& p) { p.LaunchSpeed = -2.4L; }, {2, 0}, {-2, 0}},
        {"speed's lowest byte, at a tie",
         0,
         2.5L,
         0,
         [](TPixel& p) { p.LaunchSpeed = nextafterl(2.5L, 3); },
         {2, 0},
         {3, 0}},
        {"angle's exponent",
         HalfPi,
         2.4L,
         0,
         [](TPixel& p) { p.LaunchAngle = Pi; },
         {0, 2},
         {-2, 0}},
        {"angle's sign",
         HalfPi,
         2.4L,
         0,
         [](TPixel& p) { p.LaunchAngle = -HalfPi; },
         {0, 2},
         {0, -2}},
        {"gravity's top significand byte",
         0,
         0,
         4.6L,
         [](TPixel& p) { p.Gravity = 7.4L; },
         {0, -2},
         {0, -4}},
        {"gravity's exponent", 0, 0, 4.6L, [](TPixel& p) { p.Gravity = 9.2L; }, {0, -2}, {0, -5}},
        {"gravity's sign", 0, 0, 4.6L, [](TPixel& p) { p.Gravity = -4.6L; }, {0, -2}, {0, 2}},
        {"gravity's lowest byte, at a tie",
         0,
         0,
         5,
         [](TPixel& p) { p.Gravity = nextafterl(5.0L, 6); },
         {0, -2},
         {0, -3}},
        {"gravity by SetGravity", 0, 0, 4.6L, [](TPixel& p) { p.SetGravity(7); }, {0, -2}, {0, -4}},
        {"gravity to NaN",
         0,
         0,
         4.6L,
         [](TPixel& p) { p.Gravity = std::numeric_limits<long double>::quiet_NaN(); },
         {0, -2},
         {0, 0}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto flash = MakeFlash();
        ASSERT_TRUE(flash->AddPixel(c.speed, c.angle));
        TPixel* p = flash->GetPixel(0);
        p->Gravity = c.gravity;
        flash->SetTimeStep(1);
        for (int step = 0; step < 3; ++step) {
            p->Time = 0;
            flash->Advance();
            ASSERT_EQ(OffsetsOf(*p), c.before);
        }
        c.write(*p);
        p->Time = 0;
        flash->Advance();
        EXPECT_EQ(OffsetsOf(*p), c.after);
        EXPECT_EQ(OffsetsOf(*p), Directly(p->LaunchAngle, p->LaunchSpeed, p->Gravity, 1));
    }
}

// Many thousands of random launches against the direct reckoning: angles over many
// turns; speeds, gravities, times and steps over many orders of magnitude, so that
// offsets run from 0 to beyond the 32-bit range; a third steered to within a few units
// in the last place of a half-integer; neighbours sharing a time in runs, some broken by
// a short lifetime. Three steps each, the later ones reckoned from the launch values
// taken on the first.
TEST(FlashTest, AdvanceAgreesWithTheDirectReckoningOverRandomLaunches) {
    std::mt19937_64 random(20261216);
    auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto between = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    // Either sign, 2^lo up to 2^(hi+1), every bit of the significand random.
    auto magnitude = [&](int lo, int hi) {
        const long double m = ldexpl(static_cast<long double>(random() | (1ULL << 63)),
                                     -63 + static_cast<int>(between(lo, hi)));
        return chance(50) ? -m : m;
    };
    // A few units in the last place either way.
    auto nudge = [&](long double v) {
        const long double toward = chance(50) ? std::numeric_limits<long double>::infinity()
                                              : -std::numeric_limits<long double>::infinity();
        for (std::int64_t n = between(0, 4); n > 0; --n) {
            v = nextafterl(v, toward);
        }
        return v;
    };
    struct Launch {
        long double angle, speed, gravity, time;
        std::int32_t lifetime;
    };
    constexpr int Rounds = 60;
    constexpr int Count = 500;
    for (int round = 0; round < Rounds; ++round) {
        auto flash = MakeFlash();
        const long double step = chance(20) ? 0.1L : magnitude(-20, 6);
        flash->SetTimeStep(step);
        std::vector<Launch> launches;
        for (int i = 0; i < Count; ++i) {
            Launch l{};
            l.angle = chance(10) ? 0.0L : magnitude(-3, 7);
            l.speed = magnitude(-10, 36);
            l.gravity = chance(20) ? 0.0L : magnitude(-10, 36);
            l.time = i > 0 && chance(60) ? launches.back().time : magnitude(-20, 20);
            l.lifetime = chance(10) ? static_cast<std::int32_t>(between(0, 100)) : MaxInt;
            long double t = l.time + step;
            if (t > static_cast<long double>(l.lifetime)) {
                t = 0;
            }
            const long double half = static_cast<long double>(between(-(1 << 20), 1 << 20)) + 0.5L;
            const long double cos = cosl(l.angle);
            const long double sin = sinl(l.angle);
            if (t != 0 && cos != 0 && chance(17)) {
                l.speed = nudge(half / (cos * t)); // x near half
            } else if (t != 0 && chance(20)) {
                l.gravity = nudge((sin * l.speed * t - half) * 2 / (t * t)); // y near half
            }
            ASSERT_TRUE(flash->AddPixel(l.speed, l.angle));
            TPixel* p = flash->GetPixel(i);
            p->Gravity = l.gravity;
            p->Time = l.time;
            p->Lifetime = l.lifetime;
            launches.push_back(l);
        }
        for (int s = 1; s <= 3; ++s) {
            flash->Advance();
            for (int i = 0; i < Count; ++i) {
                Launch& l = launches[static_cast<std::size_t>(i)];
                l.time = l.time + step;
                if (l.time > static_cast<long double>(l.lifetime)) {
                    l.time = 0;
                }
                const TPixel& p = *flash->GetPixel(i);
                ASSERT_EQ(std::memcmp(&p.Time, &l.time, 10), 0) << "round " << round << ", " << i;
                ASSERT_EQ(OffsetsOf(p), Directly(l.angle, l.speed, l.gravity, l.time))
                    << "round " << round << ", particle " << i << ", step " << s << ": angle "
                    << l.angle << ", speed " << l.speed << ", gravity " << l.gravity << ", time "
                    << l.time;
            }
        }
    }
}

// The game's bursts, drawn as an item draws them (speed 20..169, angle degrees / pi,
// gravity 3..10, lifetime 30, step 0.1), over 320 steps, through the restart at the end
// of the lifetime, against the direct reckoning; gravities, angles and lifetimes are
// written mid-flight, and particles held by pointer stay where they were.
TEST(FlashTest, GameBurstsAgreeWithTheDirectReckoningOver320Steps) {
    std::uint32_t seed = 11;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 8) % n);
    };
    struct Reference {
        TPixel* held;
        long double cosSpeed, sinSpeed, time;
    };
    constexpr int Bursts = 50;
    constexpr int Count = 61;
    std::vector<std::unique_ptr<TFlash>> bursts;
    std::vector<Reference> refs;
    auto retake = [](Reference& r) {
        r.cosSpeed = cosl(r.held->LaunchAngle) * r.held->LaunchSpeed;
        r.sinSpeed = sinl(r.held->LaunchAngle) * r.held->LaunchSpeed;
    };
    for (int b = 0; b < Bursts; ++b) {
        auto flash = MakeFlash();
        for (int i = 0; i < Count; ++i) {
            ASSERT_TRUE(flash->AddPixel(next(150) + 20, next(360) / Pi));
            TPixel* p = flash->GetPixel(i);
            p->SetGravity(next(8) + 3);
            p->SetImageIndex(next(3) + 2);
            p->SetLifetime(30);
            Reference r{p, 0, 0, 0};
            retake(r);
            refs.push_back(r);
        }
        flash->SetTimeStep(0.1L);
        bursts.push_back(std::move(flash));
    }
    for (int step = 1; step <= 320; ++step) {
        for (std::size_t k = static_cast<std::size_t>(step % 97); k < refs.size(); k += 97) {
            TPixel& p = *refs[k].held;
            if (step % 3 == 0) {
                p.Gravity = next(8) + 3;
            } else if (step % 3 == 1) {
                p.LaunchAngle = next(360) / Pi;
                retake(refs[k]);
            } else if (step == 152) {
                p.Lifetime = 12;
            }
        }
        for (auto& flash : bursts) {
            flash->Advance();
        }
        for (std::size_t k = 0; k < refs.size(); ++k) {
            Reference& r = refs[k];
            const TPixel& p = *r.held;
            ASSERT_EQ(bursts[k / Count]->GetPixel(static_cast<std::int32_t>(k % Count)), r.held);
            r.time = r.time + 0.1L;
            if (r.time > static_cast<long double>(p.Lifetime)) {
                r.time = 0;
            }
            const long double t = r.time;
            ASSERT_EQ(p.Time, t) << "particle " << k << ", step " << step;
            ASSERT_EQ(OffsetsOf(p),
                      (Offsets{RoundDirectly(r.cosSpeed * t),
                               RoundDirectly(r.sinSpeed * t - p.Gravity * t * t / 2)}))
                << "particle " << k << ", step " << step;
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

// PixelCount is a public field: written past the particles held, below them or
// negative, no call reaches beyond what the burst holds (the sanitizers would tell),
// and a place added again starts as a new particle.
TEST(FlashTest, AWrittenPixelCountNeverReachesPastTheParticlesHeld) {
    auto flash = MakeFlash();
    ASSERT_TRUE(flash->AddPixel(10.0L, 0.0L));
    ASSERT_TRUE(flash->AddPixel(20.0L, 0.0L));
    flash->PixelCount = 1000; // far past the two, in a block never made
    EXPECT_EQ(flash->GetPixel(500), nullptr);
    flash->Advance();
    EXPECT_EQ(flash->GetPixel(1)->OffsetX, 2);
    ASSERT_TRUE(flash->AddPixel(30.0L, 0.0L)); // at index 1000
    EXPECT_EQ(flash->GetPixel(1000)->LaunchSpeed, 30.0L);
    EXPECT_EQ(flash->GetPixel(999), nullptr);
    flash->Advance();
    EXPECT_EQ(flash->GetPixel(1000)->OffsetX, 3);

    flash->PixelCount = 1; // the second place is added again
    ASSERT_TRUE(flash->AddPixel(40.0L, 0.0L));
    const TPixel& again = *flash->GetPixel(1);
    EXPECT_EQ(again.LaunchSpeed, 40.0L);
    EXPECT_EQ(again.Time, 0.0L);
    EXPECT_EQ(again.OffsetX, 0);

    flash->PixelCount = -3;
    EXPECT_FALSE(flash->AddPixel(1.0L, 0.0L));
    EXPECT_EQ(flash->GetPixel(0), nullptr);
    flash->Advance();
}

} // namespace
