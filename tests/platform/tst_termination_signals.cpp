/*
 * Raises real termination signals in the test process and checks that they arrive as Qt signals,
 * and that the earlier handlers return once the receiving object is gone.
 */
#include "platform/TerminationSignals.h"

#include <QtTest>
#include <csignal>

using quorvane::platform::TerminationSignals;

namespace {

sighandler_t currentHandler(int signal)
{
    // With no new action given, sigaction changes nothing and just reports the current one.
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

} // namespace

class TerminationSignalsTest : public QObject
{
    Q_OBJECT

private slots:
    void delivered_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // The process lives on, and hears of the request once.
    void delivered()
    {
        QFETCH(int, signal);
        // Taken before the object exists, for the comparison after the inner block has destroyed
        // it.
        const sighandler_t before = currentHandler(signal);
        {
            TerminationSignals termination;
            QVERIFY(termination.isActive());
            QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
            QCOMPARE(::raise(signal), 0);
            QTRY_COMPARE(requested.count(), 1);
            QCOMPARE(requested.first().first().toInt(), signal);
            // Leaves time for a wrong second notice to arrive.
            QTest::qWait(50);
            QCOMPARE(requested.count(), 1);

            // Two requests in a row are not merged: 1 + 2 = 3.
            QCOMPARE(::raise(signal), 0);
            QCOMPARE(::raise(signal), 0);
            QTRY_COMPARE(requested.count(), 3);
        }
        QVERIFY(currentHandler(signal) == before);
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "tst_termination_signals.moc"
