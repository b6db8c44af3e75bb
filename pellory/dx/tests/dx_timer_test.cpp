// SPDX-License-Identifier: GPL-3.0-or-later
// Frame timer arithmetic and frame pacing, on an injected clock.
#include "dxclass.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dx;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// A timer on a manual clock that records every LagCount and frame rate it shows.
struct TimerRig {
    TManualClock clock;
    TDXTimer timer;
    std::vector<int> lags;
    std::vector<int> rates;
    explicit TimerRig(TDXForm* owner = nullptr) : timer(owner) {
        timer.SetClock(clock);
        timer.OnTimer = [this](int lag) {
            lags.push_back(lag);
            rates.push_back(timer.FrameRate());
        };
    }
    void TickAfter(std::int64_t ms) {
        clock.AdvanceMs(ms);
        timer.Tick();
    }
};

SDL_Event FocusEvent(TDXForm& form, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = form.WindowID();
    e.window.event = static_cast<Uint8>(id);
    return e;
}

} // namespace

// The rate is frames * 1000 / elapsed ms over a window of at least 1000 ms,
// rounded half to even, and 0 until the first window closes. The first
// window opens on the first frame (each case's first tick, after loading).
TEST(Timer, FrameRateIsMeasuredPerSecondAndRoundedHalfToEven) {
    struct Case {
        std::vector<std::int64_t> intervals; // ms before each tick
        int expected;                        // rate shown by the last tick
    } cases[] = {
        {std::vector<std::int64_t>(63, 16), 62}, // 63 frames / 1008 ms = 62.5 -> 62
        {std::vector<std::int64_t>(50, 20), 50}, // exactly 1000 ms
        {{1, 1, 1, 1, 1, 1, 1994}, 4},           // 7 / 2000 = 3.5 -> 4
        {{400, 400, 400}, 2},                    // 3 / 1200 = 2.5 -> 2
        {{600, 600}, 2},                         // 2 / 1200 = 1.67 -> 2
        {{5000}, 0},                             // 1 / 5000 = 0.2 -> 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intervals.size());
        TimerRig rig;
        rig.TickAfter(700);
        for (std::int64_t ms : c.intervals) {
            rig.TickAfter(ms);
        }
        for (std::size_t i = 0; i + 1 < rig.rates.size(); ++i) {
            EXPECT_EQ(rig.rates[i], 0) << "no rate before the first second, tick " << i;
        }
        EXPECT_EQ(rig.rates.back(), c.expected);
    }
    // The next window starts where the last one closed.
    TimerRig rig;
    rig.TickAfter(700);
    for (int i = 0; i < 50; ++i) {
        rig.TickAfter(20);
    }
    for (int i = 0; i < 30; ++i) {
        rig.TickAfter(40);
    }
    EXPECT_EQ(rig.timer.FrameRate(), 25);
}

// The first window opens on the first frame, not when the timer is built:
// loading the pictures and the map and waiting for the first focus take no
// part in the first rate shown.
TEST(Timer, TheFirstRateWindowOpensOnTheFirstFrame) {
    TDXForm form;
    form.Handle();
    TimerRig rig(&form);
    rig.clock.AdvanceMs(400); // loading
    form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_GAINED));
    rig.clock.AdvanceMs(300); // the first focus came late
    rig.timer.Tick();         // the first frame
    for (int i = 0; i < 62; ++i) {
        rig.TickAfter(16);
    }
    EXPECT_EQ(rig.timer.FrameRate(), 0) << "992 ms after the first frame";
    rig.TickAfter(16);
    EXPECT_EQ(rig.timer.FrameRate(), 62); // 63 frames / 1008 ms = 62.5 -> 62

    // A new clock starts the count afresh: its first tick opens the window.
    TManualClock other;
    rig.timer.SetClock(other);
    other.AdvanceMs(5000);
    rig.timer.Tick();
    for (int i = 0; i < 50; ++i) {
        other.AdvanceMs(20);
        rig.timer.Tick();
    }
    EXPECT_EQ(rig.timer.FrameRate(), 50);
}

TEST(Timer, LagCountIsWholeMillisecondsAndAtLeastOne) {
    TimerRig rig;
    rig.TickAfter(16);
    rig.clock.Advance(microseconds(16'900));
    rig.timer.Tick();
    rig.TickAfter(0);
    rig.TickAfter(250);
    EXPECT_EQ(rig.lags, (std::vector<int>{16, 16, 1, 250}));
}

TEST(Timer, DisabledTimerDoesNotTickAndCountsLagFromEnabling) {
    TimerRig rig;
    rig.timer.SetEnabled(false);
    EXPECT_FALSE(rig.timer.Running());
    rig.clock.AdvanceMs(100);
    rig.timer.DoIdle();
    EXPECT_TRUE(rig.lags.empty());
    rig.clock.AdvanceMs(5000);
    rig.timer.SetEnabled(true);
    rig.TickAfter(20);
    EXPECT_EQ(rig.lags, (std::vector<int>{20}));
}

// ActiveOnly: no ticks while the window has no focus; when it comes back the
// lag counts from that moment.
TEST(Timer, PausesWithoutFocusAndResumesFromTheMomentFocusReturns) {
    TDXForm form;
    form.Handle();
    TimerRig rig(&form);
    // Paused from the start: nothing runs before the window first gets the focus.
    EXPECT_FALSE(form.Active());
    EXPECT_FALSE(form.Idle());
    EXPECT_FALSE(form.IdleWait().has_value());
    rig.clock.AdvanceMs(500);
    form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_GAINED));
    rig.clock.AdvanceMs(16);
    EXPECT_TRUE(form.Idle());
    ASSERT_EQ(rig.lags, (std::vector<int>{16}));
    form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(form.Active());
    EXPECT_FALSE(rig.timer.Running());
    EXPECT_FALSE(form.Idle());
    EXPECT_FALSE(form.IdleWait().has_value());
    rig.clock.AdvanceMs(3000);
    form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(form.Active());
    rig.clock.AdvanceMs(7);
    EXPECT_TRUE(form.Idle());
    EXPECT_EQ(rig.lags, (std::vector<int>{16, 7}));

    // A timer that is not ActiveOnly keeps running.
    rig.timer.ActiveOnly = false;
    form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(rig.timer.Running());
}

// Only LagCount starts afresh when the focus returns or the timer is enabled
// again (Alt+Enter remakes the surface): the frame-rate count runs on, so the
// window that was open closes a second after it began, pause included.
TEST(Timer, FocusReturnAndReenablingKeepTheFrameRateCount) {
    TDXForm form;
    form.Handle();
    form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_GAINED));
    {
        TimerRig rig(&form);
        rig.TickAfter(0); // the first frame opens the window
        for (int i = 0; i < 30; ++i) {
            rig.TickAfter(20); // 600 ms, 30 frames
        }
        form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_LOST));
        rig.clock.AdvanceMs(3000);
        form.HandleEvent(FocusEvent(form, SDL_WINDOWEVENT_FOCUS_GAINED));
        rig.TickAfter(20);
        EXPECT_EQ(rig.lags.back(), 20);
        EXPECT_EQ(rig.timer.FrameRate(), 9); // 31 frames / 3620 ms = 8.56
    }
    {
        TimerRig rig(&form);
        rig.TickAfter(0);
        for (int i = 0; i < 30; ++i) {
            rig.TickAfter(20);
        }
        rig.timer.SetEnabled(false);
        rig.clock.AdvanceMs(100);
        rig.timer.SetEnabled(true);
        for (int i = 0; i < 14; ++i) {
            rig.TickAfter(20);
        }
        EXPECT_EQ(rig.timer.FrameRate(), 0) << "the first window is still open at 980 ms";
        rig.TickAfter(20);
        EXPECT_EQ(rig.timer.FrameRate(), 45); // 45 frames / 1000 ms, the pause included
    }
}

// Pacing: never more than one frame per 1/60 s; a late frame is not made up
// for (no debt), so the frame after a stall is again a full period later.
TEST(Pacing, AtMostSixtyFramesPerSecondWithoutDebt) {
    TManualClock clock;
    TFramePacer pacer(clock);
    const auto period = TFramePacer::DefaultPeriod;
    std::vector<TClock::Duration> starts;
    // Frame work in ms: fast frames, one stall of 50 ms, fast again.
    const std::vector<int> work = {1, 1, 2, 50, 1, 1, 16, 17, 1};
    for (int ms : work) {
        pacer.Wait();
        starts.push_back(clock.Now());
        clock.AdvanceMs(ms);
    }
    for (std::size_t i = 1; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        const auto gap = starts[i] - starts[i - 1];
        const auto workDone = milliseconds(work[i - 1]);
        if (workDone < period) {
            EXPECT_EQ(gap, period) << "on time: exactly one period";
        } else {
            EXPECT_EQ(gap, workDone) << "late: starts at once, no sleep";
        }
    }
    // After the stall (frame 3) the schedule restarts from its end: frame 5
    // comes one full period after frame 4, not sooner.
    EXPECT_EQ(starts[5] - starts[4], period);

    // Over a long fast run the rate is 60 per second, not more.
    TManualClock fast;
    TFramePacer p2(fast);
    const auto t0 = fast.Now();
    for (int i = 0; i < 601; ++i) {
        p2.Wait();
        fast.Advance(microseconds(100));
    }
    EXPECT_GE(fast.Now() - t0, std::chrono::seconds(10));
}

// The timer paces its idle ticks, so a fast loop (vsync or not, any monitor)
// still ticks at most 60 times a second, while direct ticks (tests) are not paced.
TEST(Pacing, TimerIdleTicksArePacedDirectTicksAreNot) {
    TimerRig rig;
    // 121 ticks: the second one-second window closes on the last.
    for (int i = 0; i < 121; ++i) {
        rig.timer.DoIdle();
        rig.clock.AdvanceMs(1); // a very fast frame
    }
    EXPECT_EQ(rig.lags.size(), 121u);
    EXPECT_EQ(rig.timer.FrameRate(), 60);
    EXPECT_GT(rig.clock.Sleeps(), 100);

    TimerRig direct;
    const int sleeps = direct.clock.Sleeps();
    for (int i = 0; i < 10; ++i) {
        direct.timer.Tick();
    }
    EXPECT_EQ(direct.clock.Sleeps(), sleeps);
}
