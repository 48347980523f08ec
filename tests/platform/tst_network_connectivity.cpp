/*
 * Checks how the network state becomes a yes or no for being online. The table fixes the verdict
 * for five reachability values; the other test compares a live NetworkConnectivity with whatever
 * backend Qt finds, before and after the pending start-up work has run.
 */
#include "platform/StartupWork.h"
#include "platform/network/NetworkConnectivity.h"

#include <QtTest>

using namespace quorvane::platform;
using Reachability = QNetworkInformation::Reachability;

class NetworkConnectivityTest : public QObject
{
    Q_OBJECT

private slots:
    void reachability_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<bool>("online");
        // Not knowing counts as online; only a state known to fall short of the internet counts as
        // offline.
        QTest::newRow("unknown") << Reachability::Unknown << true;
        QTest::newRow("online") << Reachability::Online << true;
        QTest::newRow("disconnected") << Reachability::Disconnected << false;
        QTest::newRow("local network only") << Reachability::Local << false;
        QTest::newRow("site network only") << Reachability::Site << false;
    }

    void reachability()
    {
        QFETCH(Reachability, reachability);
        QFETCH(bool, online);
        QCOMPARE(NetworkConnectivity::countsAsOnline(reachability), online);
    }

    // Whatever this machine offers, the answer follows the backend, loaded with the start-up work
    // done after the tray icon, or is online without one.
    void followsTheDesktop()
    {
        const NetworkConnectivity connectivity;
        // No event loop has run since the construction, so this is the answer given before any
        // backend is consulted.
        QVERIFY(connectivity.isOnline());
        QTRY_VERIFY(!StartupWork::pending());
        // Loaded by then, if it loads at all.
        const bool loaded = QNetworkInformation::instance() != nullptr;
        // Asking again must change nothing: a backend that loads only now would mean the start-up
        // work had not tried.
        QCOMPARE(loaded, QNetworkInformation::loadDefaultBackend());
        const QNetworkInformation* information = QNetworkInformation::instance();
        if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
            QVERIFY(connectivity.isOnline());
        else
            QCOMPARE(connectivity.isOnline(),
                     NetworkConnectivity::countsAsOnline(information->reachability()));
    }
};

QTEST_GUILESS_MAIN(NetworkConnectivityTest)
#include "tst_network_connectivity.moc"
