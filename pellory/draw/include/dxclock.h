// SPDX-License-Identifier: GPL-3.0-or-later
// The replaceable clock behind the frame timer, and the pacer that holds
// frames to one a period on it.
#pragma once

#include <chrono>
#include <cstdint>

namespace dx {

/// Monotonic time source behind the frame timer and the frame pacing. The
/// program uses SystemClock(); tests substitute a TManualClock.
class TClock {
public:
    using Duration = std::chrono::nanoseconds;
    virtual ~TClock() = default;
    /// Time since an arbitrary fixed origin.
    virtual Duration Now() = 0;
    /// Blocks until Now() >= t (returns at once if t has passed).
    virtual void SleepUntil(Duration t) = 0;
};

/// The steady clock of the machine.
TClock& SystemClock();

/// A clock that only moves when told to; sleeping moves it to the wake-up time.
class TManualClock : public TClock {
public:
    Duration Now() override { return now_; }
    void SleepUntil(Duration t) override {
        ++sleeps_;
        if (t > now_) {
            now_ = t;
        }
    }
    void Advance(Duration d) { now_ += d; }
    void AdvanceMs(std::int64_t ms) { now_ += std::chrono::milliseconds(ms); }
    /// How many times SleepUntil was called.
    int Sleeps() const { return sleeps_; }

private:
    Duration now_{std::chrono::seconds(1)};
    int sleeps_ = 0;
};

/// Holds frames to at most one per Period, as a 60 Hz vertical blank did, with
/// or without vsync and whatever the monitor's refresh rate. A late frame is
/// not made up for: the next period starts when the late frame begins, so a
/// slow machine runs slower instead of bursting to catch up.
class TFramePacer {
public:
    static constexpr TClock::Duration DefaultPeriod{16'666'667}; // 1/60 s

    explicit TFramePacer(TClock& clock = SystemClock(), TClock::Duration period = DefaultPeriod)
        : clock_(&clock), period_(period) {}

    void SetClock(TClock& clock) {
        clock_ = &clock;
        Reset();
    }
    TClock& Clock() const { return *clock_; }
    TClock::Duration Period() const { return period_; }

    /// Time left before the next frame may start; zero or less when due.
    TClock::Duration TimeUntilDue() const;
    /// Sleeps until the next frame may start, then opens the period after it.
    void Wait();
    /// Forgets the schedule: the next Wait() returns at once.
    void Reset() { started_ = false; }

private:
    TClock* clock_;
    TClock::Duration period_;
    TClock::Duration deadline_{};
    bool started_ = false;
};

} // namespace dx
