#include "core/ParallelFor.h"
#include "platform/AllowedProcessors.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quorvane;

class ParallelForTest : public QObject
{
    Q_OBJECT
private slots:
    // Every index runs once, on a worker below the count asked for; worker 0 is the calling thread,
    // and the workers really run side by side.
    void everyIndexOnce_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<int>("workers");
        QTest::newRow("none") << qsizetype(0) << 4;
        QTest::newRow("fewer items than workers") << qsizetype(3) << 8;
        QTest::newRow("one worker") << qsizetype(100) << 1;
        QTest::newRow("many items") << qsizetype(5000) << 4;
    }
    void everyIndexOnce()
    {
        QFETCH(qsizetype, count);
        QFETCH(int, workers);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count) + 1);
        std::mutex mutex;
        std::vector<std::thread::id> threadOf(static_cast<size_t>(workers));
        bool sameWorkerOnTwoThreads = false;
        const std::thread::id caller = std::this_thread::get_id();
        bool workerZeroElsewhere = false;
        bool workerOutOfRange = false;
        QVERIFY(parallelFor(count, workers, [&](qsizetype index, int worker, std::stop_token) {
            ++runs[size_t(index)];
            const std::lock_guard lock(mutex);
            if (worker < 0 || worker >= workers) {
                workerOutOfRange = true;
                return;
            }
            std::thread::id& seen = threadOf[size_t(worker)];
            if (seen != std::thread::id() && seen != std::this_thread::get_id())
                sameWorkerOnTwoThreads = true;
            seen = std::this_thread::get_id();
            if (worker == 0 && seen != caller)
                workerZeroElsewhere = true;
        }));
        for (qsizetype i = 0; i < count; ++i)
            QCOMPARE(runs[size_t(i)].load(), 1);
        QCOMPARE(runs[size_t(count)].load(), 0);
        QVERIFY(!workerOutOfRange);
        QVERIFY(!sameWorkerOnTwoThreads);
        QVERIFY(!workerZeroElsewhere);

        // Two items that wait for each other end only when they run at the same time.
        if (count >= 2 && workers >= 2) {
            std::atomic<int> arrived{0};
            parallelFor(2, 2, [&](qsizetype, int, std::stop_token) {
                ++arrived;
                while (arrived.load() < 2)
                    std::this_thread::yield();
            });
            QCOMPARE(arrived.load(), 2);
        }
    }

    // An item that throws stops the taking of further items; its exception reaches the caller once
    // the items running have ended (they are told to stop), that of the lowest index when several
    // threw.
    void exceptionsReachTheCaller()
    {
        std::atomic<int> started{0};
        std::atomic<bool> sawStop{false};
        std::atomic<bool> runningAtReturn{false};
        std::atomic<int> running{0};
        try {
            parallelFor(1000, 4, [&](qsizetype index, int, std::stop_token stop) {
                ++started;
                ++running;
                if (index == 3 || index == 2) {
                    // Both throw, the higher one first.
                    if (index == 2)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    --running;
                    throw std::runtime_error(index == 2 ? "two" : "three");
                }
                if (index < 4) {
                    while (!stop.stop_requested())
                        std::this_thread::yield();
                    sawStop = true;
                }
                --running;
            });
            QFAIL("the exception was lost");
        } catch (const std::runtime_error& error) {
            runningAtReturn = running.load() != 0;
            QCOMPARE(QByteArray(error.what()), QByteArray("two"));
        }
        QVERIFY(!runningAtReturn);
        QVERIFY(sawStop);
        QVERIFY2(started.load() < 100, "items went on being taken after a failure");
    }

    // A stop token requested before or during the work: no further item is taken, the items
    // running see it, and the call answers false.
    void stopToken()
    {
        std::stop_source before;
        before.request_stop();
        std::atomic<int> ran{0};
        QVERIFY(!parallelFor(
            10, 4, [&](qsizetype, int, std::stop_token) { ++ran; }, before.get_token()));
        QCOMPARE(ran.load(), 0);

        std::stop_source during;
        std::atomic<bool> itemSawStop{false};
        QVERIFY(!parallelFor(
            100000, 3,
            [&](qsizetype index, int, std::stop_token stop) {
                ++ran;
                if (index == 50) {
                    during.request_stop();
                    itemSawStop = stop.stop_requested();
                }
            },
            during.get_token()));
        QVERIFY(itemSawStop);
        QVERIFY(ran.load() < 1000);
    }

    // The poll is asked on the calling thread only, also while it waits for slower workers; true
    // stops the work.
    void pollOnTheCallingThread()
    {
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> elsewhere{false};
        std::atomic<int> polls{0};
        std::atomic<bool> helperRunning{false};
        std::atomic<bool> slowItemStopped{false};
        const bool finished = parallelFor(
            2, 2,
            [&](qsizetype, int worker, std::stop_token stop) {
                if (worker == 0) {
                    // The other item is the helper's.
                    while (!helperRunning)
                        std::this_thread::yield();
                    return;
                }
                // The slow item: only the poll, asked while the caller waits, can stop it.
                helperRunning = true;
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                slowItemStopped = true;
            },
            {},
            [&] {
                if (std::this_thread::get_id() != caller)
                    elsewhere = true;
                return ++polls >= 4;
            });
        QVERIFY(!finished);
        QVERIFY(!elsewhere);
        QVERIFY(slowItemStopped);
    }

    void ranges()
    {
        for (const qsizetype count : {qsizetype(0), qsizetype(7), qsizetype(100'000)}) {
            std::vector<std::atomic<int>> covered(static_cast<size_t>(count));
            const int ranges = forEachRange(count, 1000, [&](int, qsizetype begin, qsizetype end) {
                for (qsizetype i = begin; i < end; ++i)
                    ++covered[size_t(i)];
            });
            QVERIFY(ranges >= 1 && ranges <= 4);
            if (count < 2000)
                QCOMPARE(ranges, 1);
            for (const std::atomic<int>& c : covered)
                QCOMPARE(c.load(), 1);
        }
        // Every range runs although the first throws.
        std::atomic<int> ran{0};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 forEachRange(100'000, 10, [&](int range, qsizetype, qsizetype) {
                                     ++ran;
                                     if (range == 0)
                                         throw std::runtime_error("range");
                                 }));
        QCOMPARE(ran.load(), parallelWorkers(4));
    }

    // Only the processors the thread may run on count, not all the machine's.
    void workersFollowTheAllowedProcessors()
    {
        cpu_set_t allowed;
        QCOMPARE(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
        int first = 0;
        while (!CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
        const int workers = parallelWorkers(8);
        QCOMPARE(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
        QCOMPARE(workers, 1);
        QCOMPARE(parallelWorkers(1024), CPU_COUNT(&allowed));
    }

    // A process held to a few of its processors sees those alone, the run its group picks: groups
    // that follow each other take the runs that follow each other, round the machine's, and a hold to
    // as many as it has leaves them all. In a thread of its own, whose processors end with it.
    void heldToARunOfProcessors()
    {
        cpu_set_t allowed;
        QCOMPARE(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
        QList<int> processors;
        for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
            if (CPU_ISSET(processor, &allowed))
                processors.append(processor);
        }
        const qsizetype count = processors.size();
        QList<QList<int>> seen;
        std::thread([&] {
            const auto held = [](int most, unsigned group) {
                QList<int> now;
                cpu_set_t set;
                if (!platform::AllowedProcessors::holdTo(most, group) ||
                    ::sched_getaffinity(0, sizeof set, &set) != 0)
                    return now;
                for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
                    if (CPU_ISSET(processor, &set))
                        now.append(processor);
                }
                return now;
            };
            for (unsigned group = 0; group < unsigned(count) + 1; ++group) {
                seen.append(held(1, group));
                ::sched_setaffinity(0, sizeof allowed, &allowed);
            }
            seen.append(held(int(count), 7));
            seen.append(held(int(count) + 3, 7));
            if (count >= 2)
                seen.append(held(2, 1));
            seen.append(QList<int>{platform::AllowedProcessors::count()});
        }).join();
        for (qsizetype group = 0; group <= count; ++group)
            QCOMPARE(seen.at(group), QList<int>{processors.at(group % count)});
        QCOMPARE(seen.at(count + 1), processors);
        QCOMPARE(seen.at(count + 2), processors);
        if (count >= 2) {
            const QList<int> second = count >= 4 ? processors.mid(2, 2) : processors.mid(0, 2);
            QCOMPARE(seen.at(count + 3), second);
            QCOMPARE(seen.last(), QList<int>{2});
        }
    }
};

QTEST_GUILESS_MAIN(ParallelForTest)
#include "tst_parallel_for.moc"
