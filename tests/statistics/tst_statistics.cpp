/*
 * Follows usage statistics from the user's consent to the calls that reach an analytics client,
 * with a client that records those calls in place of a real one. Consent is set through the object
 * that keeps it in the settings; that object configures or stops the statistics module, and the
 * module decides which events go on to the client. Each test has its own settings file in a
 * temporary tree and, where time matters, a fixed date. The other tests need no client: they check
 * how events, counts, actions and petals are turned into the coarse names and values that are
 * sent, and when the installation identifier is replaced.
 */
#include "TempTree.h"
#include "app/UsageStatistics.h"
#include "statistics/CountBucket.h"
#include "statistics/InstallationIdentifier.h"
#include "statistics/Statistics.h"

#include <QtTest>

using namespace quorvane;
using Consent = Statistics::Consent;

namespace {

// Records what the module asks of the analytics client.
struct RecordingClient final : platform::AnalyticsClient
{
    QStringList calls; // "initialise", "terminate", "flush", or a signal's name
    // Grows with initialise alone, so its last entry is the configuration in force.
    QList<platform::AnalyticsConfiguration> configurations;
    // One entry for each event sent, so its positions do not match those in calls, which also
    // lists the other requests.
    QList<QMap<QString, QString>> parameters;

    void initialise(const platform::AnalyticsConfiguration& configuration) override
    {
        calls << "initialise";
        configurations << configuration;
    }
    void send(const QString& name, const QMap<QString, QString>& values) override
    {
        calls << name;
        parameters << values;
    }
    void flush() override { calls << "flush"; }
    void terminate() override { calls << "terminate"; }
};

// Stands in for the clock, so that dates written by the code can be compared exactly.
const QDateTime today(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC);

} // namespace

// Needed to use the two types as columns of test data.
Q_DECLARE_METATYPE(Consent)
Q_DECLARE_METATYPE(StatisticsEvent)

class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void freshInstallation()
    {
        // Both consents read true, the client starts and the installation gets its identifier.
        test::TempTree tree;
        // The file does not exist yet, so what is read before the start comes from the defaults in
        // the code.
        QSettings defaults(tree.path("quorvane.conf"), QSettings::IniFormat);
        // Declared before the module that calls it, so it is destroyed after it.
        RecordingClient client;
        Statistics statistics(client, [] { return today; });
        UsageStatistics usage(statistics, defaults);
        // Reading the consent does not start anything; the client is first called by start.
        QCOMPARE(usage.consent(), (Consent{true, true}));
        usage.start();
        QVERIFY(statistics.isConfigured());
        QCOMPARE(client.calls, QStringList{"initialise"});
        const platform::AnalyticsConfiguration configuration = client.configurations.first();
        QVERIFY(!configuration.appID.isEmpty());
        QCOMPARE(configuration.salt.size(), 64);
        QVERIFY(!configuration.server);
        QVERIFY(configuration.sendsSessionStart && configuration.collectsSessionStatistics);
        QVERIFY(!configuration.sendsFromDebugBuilds);
        // The identifier sent as the user is the one written to the settings, so a later start can
        // find it again.
        QCOMPARE(configuration.defaultUser, defaults.value(InstallationIdentifier::identifierKey).toString());
        QCOMPARE(defaults.value(InstallationIdentifier::createdAtKey).toDateTime(), today);
    }

    void consentChanges_data()
    {
        QTest::addColumn<Consent>("from");
        QTest::addColumn<Consent>("to");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("configured");
        // The first value is usage, the second error reports. Error reports are filtered when an
        // event is sent, so the running client need not hear of the change.
        QTest::newRow("error reports off: no restart")
            << Consent{true, true} << Consent{true, false} << QStringList{} << true;
        // Whether sessions are sent is fixed when the client is initialised, so a change of usage
        // has to stop it and start it again.
        QTest::newRow("usage off: restart without sessions")
            << Consent{true, true} << Consent{false, true} << QStringList{"terminate", "initialise"} << true;
        // One consent is enough to keep the client running; it stops when the last one goes.
        QTest::newRow("both off: the client stops")
            << Consent{true, true} << Consent{false, false} << QStringList{"terminate"} << false;
        QTest::newRow("one back on from nothing")
            << Consent{false, false} << Consent{false, true} << QStringList{"initialise"} << true;
    }
    void consentChanges()
    {
        QFETCH(Consent, from);
        QFETCH(Consent, to);
        QFETCH(QStringList, calls);
        QFETCH(bool, configured);
        test::TempTree tree;
        QSettings defaults(tree.path("quorvane.conf"), QSettings::IniFormat);
        RecordingClient client;
        Statistics statistics(client, [] { return today; });
        UsageStatistics usage(statistics, defaults);
        // The starting state is reached by the same call as the change under test, so its traces
        // are cleared before the second one.
        usage.setConsent(from);
        client.calls.clear();
        client.configurations.clear();
        usage.setConsent(to);
        QCOMPARE(client.calls, calls);
        QCOMPARE(statistics.isConfigured(), configured);
        // A stopped module falls back to an empty consent, while the choice itself stays in the
        // settings.
        QCOMPARE(statistics.consent(), configured ? to : Consent{});
        QCOMPARE(usage.consent(), to); // kept in the user defaults
        // Rows without a restart have no new configuration to look at.
        if (!client.configurations.isEmpty())
            QCOMPARE(client.configurations.last().sendsSessionStart, to.usage);
    }

    void whatIsSent()
    {
        // With usage off and error reports on, only errors go; before configuration and after
        // stop, nothing.
        test::TempTree tree;
        QSettings defaults(tree.path("quorvane.conf"), QSettings::IniFormat);
        RecordingClient client;
        Statistics statistics(client, [] { return today; });
        const StatisticsEvent opened{StatisticsEvent::RosaceOpened{RosaceSource::shortcut}};
        const StatisticsEvent failed{StatisticsEvent::Error{StatisticsErrorCode::undoFailed}};
        // Nothing has been configured yet, so both calls are dropped. They are not kept for later
        // either: the list after the consent holds a single error.
        statistics.send(failed);
        statistics.flush();
        QCOMPARE(client.calls, QStringList{});
        UsageStatistics usage(statistics, defaults);
        usage.setConsent(Consent{false, true});
        // Dropped, since opening is usage and usage is off; the error after it passes.
        statistics.send(opened);
        statistics.send(failed);
        statistics.flush();
        QCOMPARE(client.calls, QStringList({"initialise", "Quorvane.Error", "flush"}));
        QCOMPARE(client.parameters.last(), (QMap<QString, QString>{{"code", "undoFailed"}}));
        // Terminate has to remain the last call, although an event and a flush follow.
        statistics.stop();
        statistics.send(failed);
        statistics.flush();
        QCOMPARE(client.calls.last(), QString("terminate"));
        QVERIFY(!statistics.isConfigured());
        // No application identifier: the client never runs.
        RecordingClient other;
        Statistics unconfigured(other);
        // Both consents are given, so the missing application identifier alone keeps the client
        // from starting.
        unconfigured.configure(Consent{true, true}, Statistics::Settings{});
        unconfigured.send(opened);
        QCOMPARE(other.calls, QStringList{});
    }

    void eventSignals_data()
    {
        QTest::addColumn<StatisticsEvent>("event");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("parameters"); // key=value, sorted by key
        using E = StatisticsEvent;
        // Counts leave as ranges, so 9 items become 2-9 and 0 failures stay 0; true becomes yes.
        QTest::newRow("validated") << E{E::PlanValidated{MeasuredAction::convertImages, 9, 0, true}}
                                   << "Quorvane.Plan.validated"
                                   << QStringList{"action=convertImages", "failures=0", "items=2-9",
                                                  "stopped=yes"};
        QTest::newRow("closed") << E{E::PreviewClosed{MeasuredAction::spreadsheetToCSV}}
                                << "Quorvane.Preview.closed" << QStringList{"action=spreadsheetToCSV"};
        QTest::newRow("opened") << E{E::RosaceOpened{RosaceSource::finder}} << "Quorvane.Rosace.opened"
                                << QStringList{"source=finder"};
        QTest::newRow("petal") << E{E::PetalChosen{MeasuredPetal::cleanUp}} << "Quorvane.Rosace.petalChosen"
                               << QStringList{"petal=cleanUp"};
        QTest::newRow("step") << E{E::OnboardingStepViewed{MeasuredOnboardingStep::firstTidy}}
                              << "Quorvane.Onboarding.stepViewed" << QStringList{"step=firstTidy"};
        QTest::newRow("model") << E{E::ModelDownloaded{MeasuredModel::understand, false}}
                               << "Quorvane.Model.downloaded"
                               << QStringList{"model=understand", "succeeded=no"};
        QTest::newRow("error") << E{E::Error{StatisticsErrorCode::selectionChanged}} << "Quorvane.Error"
                               << QStringList{"code=selectionChanged"};
        // Plain events carry a name and nothing else.
        QTest::newRow("undone") << E{E::Plain::planUndone} << "Quorvane.Plan.undone" << QStringList{};
        QTest::newRow("bar") << E{E::Plain::writeBarOpened} << "Quorvane.WriteBar.opened" << QStringList{};
        QTest::newRow("search") << E{E::Plain::searchOpened} << "Quorvane.Search.opened" << QStringList{};
        QTest::newRow("completed") << E{E::Plain::onboardingCompleted} << "Quorvane.Onboarding.completed"
                                   << QStringList{};
    }
    void eventSignals()
    {
        QFETCH(StatisticsEvent, event);
        QFETCH(QString, name);
        QFETCH(QStringList, parameters);
        const StatisticsEvent::Signal signal = event.signal();
        QCOMPARE(signal.name, name);
        QStringList pairs;
        // The pairs are taken in the order of the map, so the expected lists have to be sorted by
        // key, as with action, failures, items, stopped.
        for (auto it = signal.parameters.begin(); it != signal.parameters.end(); ++it)
            pairs << it.key() + "=" + it.value();
        QCOMPARE(pairs, parameters);
    }

    void buckets_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Both edges of the ranges are covered: 9 and 10, 49 and 50, 199 and 200. A negative count
        // is treated as 0.
        const QList<QPair<qint64, QString>> cases{
            {-3, "0"},     {0, "0"},       {1, "1"},        {2, "2-9"},    {9, "2-9"},       {10, "10-49"},
            {49, "10-49"}, {50, "50-199"}, {199, "50-199"}, {200, "200+"}, {1000000, "200+"}};
        // The count is the row's name, so no count may appear twice.
        for (const auto& [count, text] : cases)
            QTest::addRow("%lld", count) << count << text;
    }
    void buckets()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(CountBucket::text(count), text);
    }

    void identifierRotation_data()
    {
        QTest::addColumn<QVariant>("created"); // invalid: none stored
        QTest::addColumn<bool>("kept");
        QTest::newRow("a month old") << QVariant(today.addMonths(-1)) << true;
        // With today at 12 December 2026 this is 13 December 2025, the oldest date that still
        // keeps the identifier; 12 December 2025 already replaces it.
        QTest::newRow("a day short of a year") << QVariant(today.addMonths(-12).addDays(1)) << true;
        QTest::newRow("a year old") << QVariant(today.addMonths(-12)) << false;
        // A date ahead of today would otherwise keep the identifier for longer than a year.
        QTest::newRow("in the future") << QVariant(today.addDays(2)) << false;
        QTest::newRow("not a date") << QVariant("hier") << false;
        QTest::newRow("no date") << QVariant() << false;
    }
    void identifierRotation()
    {
        QFETCH(QVariant, created);
        QFETCH(bool, kept);
        test::TempTree tree;
        QSettings defaults(tree.path("quorvane.conf"), QSettings::IniFormat);
        // A known old value, so that keeping and replacing can be told apart.
        defaults.setValue(InstallationIdentifier::identifierKey, "ANCIEN");
        // For the row without a date the key is left out altogether, which differs from a stored
        // text that is no date.
        if (created.isValid())
            defaults.setValue(InstallationIdentifier::createdAtKey, created);
        const QString identifier = InstallationIdentifier::current(defaults, today);
        QCOMPARE(identifier == "ANCIEN", kept);
        if (!kept) {
            QCOMPARE(identifier.size(), 36);
            QCOMPARE(identifier, identifier.toUpper());
            QCOMPARE(defaults.value(InstallationIdentifier::createdAtKey).toDateTime(), today);
            // The new date was stored with the new identifier, so the next day's question gives
            // the same one again and does not replace it once more.
            QCOMPARE(InstallationIdentifier::current(defaults, today.addDays(1)), identifier);
        }
    }

    void measuredActions()
    {
        // The rename stays in its folder and changes the name; the move keeps the name and changes
        // the folder.
        const FileOperation rename = FileOperation::rename(Path("/a/x.pdf"), Path("/a/Facture.pdf"));
        const FileOperation move = FileOperation::move(Path("/a/x.pdf"), Path("/b/x.pdf"));
        // Without a rule the operations decide: renames alone count as a rename, and so does an
        // empty list, while a single move among them makes it other.
        QCOMPARE(UsageStatistics::measuredAction(std::nullopt, {rename, rename}), MeasuredAction::rename);
        QCOMPARE(UsageStatistics::measuredAction(std::nullopt, {}), MeasuredAction::rename);
        QCOMPARE(UsageStatistics::measuredAction(std::nullopt, {rename, move}), MeasuredAction::other);
        // With a rule its action decides, whatever the operations are, so a move made by date is
        // measured as byDate.
        QCOMPARE(UsageStatistics::measuredAction(RuleAction::byDate(), {move}), MeasuredAction::byDate);
        QCOMPARE(UsageStatistics::measuredAction(RuleAction::convertVideo(ConvertVideos::Kind::toMP4), {}),
                 MeasuredAction::convertVideos);
        QCOMPARE(UsageStatistics::measuredPetal(PetalItem::action(PetalAction::extensions)),
                 MeasuredPetal::extensions);
        // A petal made by the user is measured as custom; its identifier does not go into the
        // result.
        QCOMPARE(UsageStatistics::measuredPetal(PetalItem::custom(QUuid::createUuid())),
                 MeasuredPetal::custom);
    }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
