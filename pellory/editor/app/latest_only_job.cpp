// SPDX-License-Identifier: GPL-3.0-or-later
#include "latest_only_job.h"

namespace editor {

LatestOnlyJob::LatestOnlyJob(QObject* Parent) : QObject(Parent) {
    // One worker: a cancelled run ends soon, and the next one waits for it
    // rather than sharing the processor with it.
    Pool_.setMaxThreadCount(1);
}

LatestOnlyJob::~LatestOnlyJob() {
    Cancel();
    Pool_.clear();
    Pool_.waitForDone();
}

uint64_t LatestOnlyJob::Start(std::function<void(const Run&)> Work) {
    Cancel();
    Pool_.clear(); // requests not yet begun are stale
    Cancelled_ = std::make_shared<std::atomic<bool>>(false);
    Run run{Ticket_, Cancelled_};
    // The destructor waits for the pool, so the work may name this object.
    Pool_.start([Work = std::move(Work), run] {
        if (!run.Cancelled->load()) {
            Work(run);
        }
    });
    return run.Ticket;
}

void LatestOnlyJob::Post(uint64_t Ticket, std::function<void()> Deliver) {
    // A queued call to an object already gone is dropped by Qt.
    QMetaObject::invokeMethod(
        this,
        [this, Ticket, Deliver = std::move(Deliver)] {
            if (IsLatest(Ticket)) {
                Deliver();
            }
        },
        Qt::QueuedConnection);
}

void LatestOnlyJob::Cancel() {
    if (Cancelled_) {
        Cancelled_->store(true);
    }
    ++Ticket_;
}

} // namespace editor
