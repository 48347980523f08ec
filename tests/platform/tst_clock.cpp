#include "ManualClock.h"
#include "platform/SystemClock.h"

#include <QTest>
#include <memory>

using namespace quorvane;
using namespace std::chrono_literals;

class ClockTest : public QObject
{
    Q_OBJECT

private slots:
    void systemTimersFireOnceNeverEarlyAndDieWithTheirContext()
    {
        platform::SystemClock clock;
        QObject context;
        auto doomed = std::make_unique<QObject>();
        const platform::Clock::Duration start = clock.now();
        QList<platform::Clock::Duration> fired;
        int immediate = 0, cancelled = 0;
        clock.singleShot(30ms, &context, [&] { fired << clock.now() - start; });
        clock.singleShot(-5ms, &context, [&] { ++immediate; });
        clock.singleShot(10ms, doomed.get(), [&] { ++cancelled; });
        // Nothing runs inside the call, not even an overdue timer.
        QCOMPARE(immediate, 0);
        doomed.reset();
        QTRY_COMPARE(fired.size(), 1);
        QVERIFY2(fired.first() >= 30ms, qPrintable(QString::number(fired.first().count())));
        QCOMPARE(immediate, 1);
        QTest::qWait(50);
        QCOMPARE(fired.size(), 1);
        QCOMPARE(cancelled, 0);
        QVERIFY(clock.now() >= start + 30ms);
    }

    void manualTimersFireInDueOrderAsTheTestAdvances()
    {
        test::ManualClock clock;
        QObject context;
        auto doomed = std::make_unique<QObject>();
        QStringList log;
        const auto note = [&](const char* name) {
            return [&log, &clock, name] { log << QString("%1@%2").arg(name).arg(clock.now().count()); };
        };
        clock.singleShot(3000ms, &context, note("toast"));
        clock.singleShot(280ms, &context, [&] {
            log << QString("progress@%1").arg(clock.now().count());
            // A timer started while another fires counts from that moment.
            clock.singleShot(100ms, &context, note("nested"));
        });
        clock.singleShot(3000ms, &context, note("second toast"));
        clock.singleShot(0ms, &context, note("now"));
        clock.singleShot(500ms, doomed.get(), note("cancelled"));
        QCOMPARE(clock.pendingCount(), 5);
        QCOMPARE(log, QStringList{});

        clock.advance(0ms);
        QCOMPARE(log, QStringList{"now@0"});
        clock.advance(279ms);
        QCOMPARE(log.size(), 1);
        doomed.reset();
        QCOMPARE(clock.pendingCount(), 3);
        QCOMPARE(clock.nextDue(), std::optional(280ms));
        clock.advance(2721ms);
        QCOMPARE(log,
                 (QStringList{"now@0", "progress@280", "nested@380", "toast@3000", "second toast@3000"}));
        QCOMPARE(clock.now(), 3000ms);
        QCOMPARE(clock.pendingCount(), 0);
        QCOMPARE(clock.nextDue(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
