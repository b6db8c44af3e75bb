// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of the overlay's background jobs: only the newest request counts.
#include "latest_only_job.h"

#include <QTest>

#include <atomic>
#include <vector>

using editor::LatestOnlyJob;

class LatestOnlyJobTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A request running when a newer one comes is told to stop, one queued
    // behind it never runs, and only the newest result is delivered even
    // though the older one posts later.
    void aNewerRequestCancelsTheOlderAndOnlyItsResultCounts() {
        LatestOnlyJob job;
        std::atomic<bool> firstStarted{false};
        std::atomic<bool> firstSawCancel{false};
        std::atomic<bool> queuedRan{false};
        std::vector<int> delivered;
        const uint64_t first = job.Start([&](const LatestOnlyJob::Run& Run) {
            firstStarted = true;
            while (!Run.Cancelled->load()) {
                QThread::msleep(1);
            }
            firstSawCancel = true;
            job.Post(Run.Ticket, [&] { delivered.push_back(1); });
        });
        QTRY_VERIFY(firstStarted.load());
        job.Start([&](const LatestOnlyJob::Run&) { queuedRan = true; });
        const uint64_t third = job.Start([&](const LatestOnlyJob::Run& Run) {
            job.Post(Run.Ticket, [&] { delivered.push_back(3); });
        });
        job.WaitForIdle();
        QVERIFY(firstSawCancel.load());
        QVERIFY(!queuedRan.load());
        QTRY_COMPARE(delivered, std::vector<int>{3});
        QCoreApplication::processEvents(); // a late stale delivery would land here
        QCOMPARE(delivered, std::vector<int>{3});
        QVERIFY(!job.IsLatest(first));
        QVERIFY(job.IsLatest(third));
    }

    // Cancel with nothing newer: a result already on its way is dropped.
    void aResultPostedBeforeCancelIsDroppedAfterIt() {
        LatestOnlyJob job;
        bool delivered = false;
        job.Start([&](const LatestOnlyJob::Run& Run) {
            job.Post(Run.Ticket, [&] { delivered = true; });
        });
        job.WaitForIdle(); // posted, not yet delivered: no events processed
        job.Cancel();
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }
};

QTEST_GUILESS_MAIN(LatestOnlyJobTest)
#include "latest_only_job_test.moc"
