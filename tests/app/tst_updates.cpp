/*
 * Tests Updates together with a real Coordinator, against a fake framework that counts checks and
 * replays availability changes on demand. Each test builds its own Shell, whose factory lambda
 * gives the fake to Updates and keeps a raw pointer to it, so the fake can be reached only after
 * start() has called that factory. State is then pushed in from the framework's side or the
 * coordinator's, and the tests read back the answers and signals of Updates.
 */
#include "TempTree.h"
#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/Updates.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;

namespace {

struct FakeFramework final : platform::UpdateFramework
{
    bool can = true;
    int checks = 0;
    std::function<void(bool)> observer;

    bool canCheck() const override { return can; }
    void setCanCheckObserver(std::function<void(bool)> o) override { observer = std::move(o); }
    void checkForUpdates() override { ++checks; }
    // The value is stored before the observer runs, so an observer that calls canCheck() reads the
    // new one. A repeated value is passed on too, which lets a test send a duplicate.
    void setCan(bool value)
    {
        can = value;
        if (observer)
            observer(value);
    }
};

// The order of the members matters: the settings need the tree, the coordinator needs the
// settings, and the lambdas given to updates use the fields above it. Destruction runs the other
// way, so updates goes first.
struct Shell
{
    test::TempTree tree;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    Coordinator coordinator{ShellBackends{nullptr, nullptr, &settings, tree.path("journal.sqlite")}};
    int made = 0;
    // Not owned: the factory returns the unique_ptr to Updates. Null until the factory has run.
    FakeFramework* framework = nullptr;
    std::optional<bool> onboardingVisible;
    Updates updates{coordinator,
                    [this](const QString&, const QString&, platform::UpdateFrameworkDelegate&) {
                        ++made;
                        auto owned = std::make_unique<FakeFramework>();
                        framework = owned.get();
                        return owned;
                    },
                    [this] { return onboardingVisible; }};
};

const Updates::Entries entries{"https://quorvane.example/appcast.xml", "c2lnbmF0dXJl"};

} // namespace

class TestUpdates : public QObject
{
    Q_OBJECT
private slots:
    void inertWithoutBothEntries_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("key");
        QTest::newRow("the default build")
            << Updates::buildEntries().feedURL << Updates::buildEntries().signingKey;
        QTest::newRow("an empty signing key") << entries.feedURL << "";
        QTest::newRow("no feed") << "" << entries.signingKey;
    }
    void inertWithoutBothEntries()
    {
        QFETCH(QString, feed);
        QFETCH(QString, key);
        Shell shell;
        // One entry missing is enough: the factory is never called, so shell.framework stays null
        // here.
        shell.updates.start(Updates::Entries{feed, key});
        QCOMPARE(shell.made, 0);
        QVERIFY(!shell.updates.controller());
        QVERIFY(!shell.updates.canCheck());
    }

    void startsOnceAndMirrorsCanCheck()
    {
        Shell shell;
        QSignalSpy canCheck(&shell.updates, &Updates::canCheckChanged);
        shell.updates.start(entries);
        shell.updates.start(entries);
        QCOMPARE(shell.made, 1);
        QVERIFY(shell.updates.canCheck());
        shell.framework->setCan(false);
        shell.framework->setCan(false);
        QVERIFY(!shell.updates.canCheck());
        // One signal for false to true at start(), one for the first setCan(false). The repeated
        // false and the second start() add none.
        QCOMPARE(canCheck.count(), 2);
    }

    void whenTheFrameworkMayShow()
    {
        Shell shell;
        shell.coordinator.start();
        QVERIFY(shell.updates.prefersGentleReminders());
        QVERIFY(!shell.updates.letsFrameworkShow(false));
        QVERIFY(shell.updates.letsFrameworkShow(true));
        // From here on the argument stays true, so a refusal can only come from the shell's state.
        shell.onboardingVisible = true;
        QVERIFY(!shell.updates.letsFrameworkShow(true));
        shell.onboardingVisible = false; // made, then closed
        QVERIFY(shell.updates.letsFrameworkShow(true));
        shell.coordinator.toggleRosace();
        QVERIFY(!shell.updates.letsFrameworkShow(true));
        // Toggled back first, so that the next refusal is due to the run alone.
        shell.coordinator.toggleRosace();
        shell.coordinator.setRun(Task());
        QVERIFY(!shell.updates.letsFrameworkShow(true));
    }

    void gentleReminder()
    {
        Shell shell;
        shell.updates.start(entries);
        QSignalSpy waiting(&shell.updates, &Updates::waitingVersionChanged);
        shell.updates.noteUpdateShown(true, "2.1");
        QVERIFY(!shell.updates.waitingVersion());
        // Must be registered before the call that logs. QtTest also fails the test if the expected
        // message never comes.
        QTest::ignoreMessage(QtInfoMsg, "Une nouvelle version attend : 2.1");
        shell.updates.noteUpdateShown(false, "2.1");
        QCOMPARE(shell.updates.waitingVersion(), std::optional<QString>("2.1"));
        // The main window appearing during a run starts no check; once idle it does.
        shell.coordinator.setRun(Task());
        shell.updates.offerWaitingUpdateIfIdle();
        QCOMPARE(shell.framework->checks, 0);
        shell.coordinator.setRun(std::nullopt);
        shell.updates.offerWaitingUpdateIfIdle();
        QCOMPARE(shell.framework->checks, 1);
        shell.updates.noteUserAttention();
        QVERIFY(!shell.updates.waitingVersion());
        shell.updates.noteUpdateCycleEnd();
        // One change when 2.1 starts waiting, one when noteUserAttention() clears it. The end of
        // the cycle finds nothing waiting and emits nothing.
        QCOMPARE(waiting.count(), 2);
    }

    void relaunchWaitsForTheUndo()
    {
        Shell shell;
        int relaunches = 0;
        QVERIFY(!shell.updates.relaunchMayWait([&] { ++relaunches; }));
        QCOMPARE(relaunches, 0); // the framework relaunches itself at once
        shell.coordinator.setUndoing(true);
        QTest::ignoreMessage(QtInfoMsg, "La relance attend la fin du rangement");
        QVERIFY(shell.updates.relaunchMayWait([&] { ++relaunches; }));
        QCOMPARE(relaunches, 0);
        // The held callback runs inside this call: the count is compared next without a turn of
        // the event loop.
        shell.coordinator.setUndoing(false);
        QCOMPARE(relaunches, 1);
    }
};

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
