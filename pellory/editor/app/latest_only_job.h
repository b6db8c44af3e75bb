// SPDX-License-Identifier: GPL-3.0-or-later
// A background job of which only the newest request counts: a new request
// cancels the one running, drops the ones not yet begun, and a result that
// comes back after a newer request (or a Cancel) is never delivered. The
// window's thread never waits for a worker, except when the job is destroyed.
#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace editor {

class LatestOnlyJob : public QObject {
    Q_OBJECT
public:
    /// What a request's work is handed: its ticket (for Post) and the flag a
    /// newer request or Cancel sets.
    struct Run {
        uint64_t Ticket = 0;
        std::shared_ptr<const std::atomic<bool>> Cancelled;
    };

    explicit LatestOnlyJob(QObject* Parent = nullptr);
    /// Cancels the running request and waits for its worker to notice.
    ~LatestOnlyJob() override;

    /// Starts Work on the job's one worker as the newest request; returns its
    /// ticket.
    uint64_t Start(std::function<void(const Run&)> Work);
    /// Thread-safe: runs Deliver on this object's thread, later, if Ticket is
    /// still the newest request by then; otherwise drops it.
    void Post(uint64_t Ticket, std::function<void()> Deliver);
    /// Nothing asked so far counts any more: the running work is told to
    /// stop and its results are dropped.
    void Cancel();
    bool IsLatest(uint64_t Ticket) const { return Ticket == Ticket_; }
    /// Blocks until the worker is idle (for tests).
    void WaitForIdle() { Pool_.waitForDone(); }

private:
    QThreadPool Pool_;
    uint64_t Ticket_ = 0;
    std::shared_ptr<std::atomic<bool>> Cancelled_;
};

} // namespace editor
