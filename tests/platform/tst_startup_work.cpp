#include "platform/StartupWork.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace quorvane::platform;

class StartupWorkTest : public QObject
{
    Q_OBJECT

private slots:
    // Nothing runs on the first turns; then one piece a turn, in order, and what a piece's turn
    // brought (here a request it posts itself) is served before the next piece.
    void onePieceATurnAfterThePause()
    {
        QStringList log;
        QObject context;
        QElapsedTimer clock;
        clock.start();
        StartupWork::add(&context, [&] {
            log << QStringLiteral("first");
            QTimer::singleShot(0, &context, [&] { log << QStringLiteral("request"); });
        });
        StartupWork::add(&context, [&] { log << QStringLiteral("second"); });
        StartupWork::add(&context, [&] { log << QStringLiteral("third"); });
        QCoreApplication::processEvents();
        QVERIFY(log.isEmpty());
        QTRY_VERIFY(!StartupWork::pending());
        QCOMPARE(log, (QStringList{"first", "request", "second", "third"}));
        QVERIFY(clock.elapsed() >= StartupWork::pauseMs);
    }

    // A piece whose context is gone is passed over; the rest still run.
    void goneContextPassedOver()
    {
        QStringList log;
        QObject kept;
        auto gone = std::make_unique<QObject>();
        StartupWork::add(gone.get(), [&] { log << QStringLiteral("gone"); });
        StartupWork::add(&kept, [&] { log << QStringLiteral("kept"); });
        gone.reset();
        QTRY_VERIFY(!StartupWork::pending());
        QCOMPARE(log, QStringList{"kept"});
    }
};

QTEST_GUILESS_MAIN(StartupWorkTest)
#include "tst_startup_work.moc"
