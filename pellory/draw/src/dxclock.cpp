// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxclock.h"

#include <thread>

namespace dx {

namespace {

class TSteadyClock final : public TClock {
public:
    Duration Now() override {
        return std::chrono::duration_cast<Duration>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void SleepUntil(Duration t) override {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(t)));
    }
};

} // namespace

TClock& SystemClock() {
    static TSteadyClock clock;
    return clock;
}

TClock::Duration TFramePacer::TimeUntilDue() const {
    if (!started_) {
        return TClock::Duration::zero();
    }
    return deadline_ - clock_->Now();
}

void TFramePacer::Wait() {
    const TClock::Duration now = clock_->Now();
    if (started_ && now < deadline_) {
        clock_->SleepUntil(deadline_);
        deadline_ += period_;
        return;
    }
    // First frame, or late: the period starts now and no debt is carried, so
    // a stall is never followed by a burst of fast frames.
    started_ = true;
    deadline_ = now + period_;
}

} // namespace dx
