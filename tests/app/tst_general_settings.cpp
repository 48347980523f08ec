#include "ChildProcess.h"
#include "FakeLoginItem.h"
#include "OptionalPrinting.h"
#include "TempTree.h"
#include "app/GeneralController.h"
#include "app/InterfaceLanguage.h"
#include "app/Relaunch.h"
#include "app/WebPages.h"
#include "platform/AutostartLoginItem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace quorvane;
using platform::AutostartLoginItem;
using platform::LoginItem;
using test::FakeLoginItem;

using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)

namespace {

// A program that notes each start in `marker`, under a folder whose name a shell or a desktop
// entry would split or expand if it were not quoted.
QString writeProgram(test::TempTree& tree, const QString& marker)
{
    const QString path = tree.file("dossier avec espaces $HOME/lancer.sh",
                                   QStringLiteral("#!/bin/sh\necho lancé >> '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestGeneralSettings : public QObject
{
    Q_OBJECT
private slots:
    // ---- Launch at login: the autostart entry -------------------------------------------------

    // Written, read back, started by GLib as the session would start it, and removed.
    void autostartEntry()
    {
        test::TempTree tree;
        const QString marker = tree.path("démarrages");
        AutostartLoginItem item(tree.path("config"), writeProgram(tree, marker));
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
        QCOMPARE(item.unregisterItem(), std::nullopt);
        QCOMPARE(item.registerItem(), std::nullopt);
        QCOMPARE(item.entryPath(), tree.path("config/autostart/quorvane.desktop"));
        QCOMPARE(item.status(), LoginItem::Status::enabled);

        if (!QStandardPaths::findExecutable("gio").isEmpty()) {
            QProcess gio;
            gio.start("gio", {"launch", item.entryPath()});
            QVERIFY(gio.waitForFinished(10000));
            QCOMPARE(gio.readAllStandardError(), QByteArray());
            QTRY_COMPARE(contents(marker), QByteArray("lancé\n"));
        }

        // A percent sign is doubled, inside the quotes a backslash is escaped, then escaped again as
        // every value's backslash is.
        QCOMPARE(AutostartLoginItem::execArgument("/opt/quorvane"), "/opt/quorvane");
        QCOMPARE(AutostartLoginItem::execArgument("/opt/100% sûr/a\\b"), "\"/opt/100%% sûr/a\\\\\\\\b\"");

        QCOMPARE(item.unregisterItem(), std::nullopt);
        QVERIFY(!QFile::exists(item.entryPath()));
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
    }

    // An entry a desktop's settings panel turned off counts as off, and so does one that starts
    // another program (an older install elsewhere).
    void autostartEntryTurnedOffElsewhere_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<LoginItem::Status>("status");
        const QByteArray type = "[Desktop Entry]\nType=Application\n";
        QTest::newRow("another install") << type + "Exec=/opt/ancien/quorvane --rosace\n"
                                         << LoginItem::Status::notRegistered;
        QTest::newRow("a program whose name starts alike") << type + "Exec=quorvane-ancien\n"
                                                           << LoginItem::Status::notRegistered;
        QTest::newRow("no Exec") << type << LoginItem::Status::notRegistered;
        QTest::newRow("ours with arguments") << type + "Exec=quorvane --rosace\n"
                                             << LoginItem::Status::enabled;
        QTest::newRow("ours quoted") << type + "Exec=\"quorvane\"\n" << LoginItem::Status::enabled;
        QTest::newRow("ours by TryExec") << type + "TryExec=quorvane\nExec=sh -c quorvane\n"
                                         << LoginItem::Status::enabled;
        const QByteArray head = "[Desktop Entry]\nType=Application\nExec=quorvane\n";
        QTest::newRow("plain") << head << LoginItem::Status::enabled;
        QTest::newRow("hidden") << head + "Hidden=true\n" << LoginItem::Status::notRegistered;
        QTest::newRow("GNOME off") << head + "X-GNOME-Autostart-enabled=false\n"
                                   << LoginItem::Status::notRegistered;
        QTest::newRow("GNOME on") << head + "X-GNOME-Autostart-enabled=true\n" << LoginItem::Status::enabled;
        QTest::newRow("hidden in another group") << head + "[Desktop Action x]\nHidden=true\n"
                                                 << LoginItem::Status::enabled;
    }

    void autostartEntryTurnedOffElsewhere()
    {
        QFETCH(QByteArray, text);
        QFETCH(LoginItem::Status, status);
        test::TempTree tree;
        tree.file("autostart/quorvane.desktop", text);
        QCOMPARE(AutostartLoginItem(tree.path(), "quorvane").status(), status);
    }

    // Turning the switch on over an older install's entry writes ours in its place.
    void autostartEntryOfAnotherInstallIsReplaced()
    {
        test::TempTree tree;
        const QString program = tree.file("bin/quorvane");
        tree.file("autostart/quorvane.desktop",
                  "[Desktop Entry]\nType=Application\nExec=/opt/ancien/quorvane\n");
        AutostartLoginItem item(tree.path(), program);
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
        // The same program through a link is ours.
        tree.link("lien", tree.path("bin"));
        QCOMPARE(AutostartLoginItem(tree.path(), tree.path("lien/quorvane")).status(),
                 LoginItem::Status::notRegistered);
        QCOMPARE(item.registerItem(), std::nullopt);
        QCOMPARE(item.status(), LoginItem::Status::enabled);
        QCOMPARE(AutostartLoginItem(tree.path(), tree.path("lien/quorvane")).status(),
                 LoginItem::Status::enabled);
    }

    // ---- The controller -----------------------------------------------------------------------

    // The switch ends on the desktop's real state; a failure is noted until a change succeeds, and
    // each property notifies only when it changes.
    void launchAtLoginChanges()
    {
        FakeLoginItem item;
        GeneralController controller(item, std::nullopt);
        QSignalSpy state(&controller, &GeneralController::launchAtLoginChanged);
        QSignalSpy failed(&controller, &GeneralController::couldNotChangeChanged);
        QCOMPARE(controller.launchAtLogin(), LaunchAtLogin::off);

        item.state = LoginItem::Status::enabled; // changed in the desktop's settings
        controller.refreshLaunchAtLogin();
        QCOMPARE(controller.launchAtLogin(), LaunchAtLogin::on);
        controller.refreshLaunchAtLogin();
        QCOMPARE(state.size(), 1);

        item.nextFailure = LoginItem::Failure::notRemoved;
        controller.setLaunchAtLogin(false);
        QVERIFY(controller.couldNotChange());
        QCOMPARE(controller.launchAtLogin(), LaunchAtLogin::on);
        // Failing again notifies nothing; meanwhile the state moved elsewhere, and the refresh shows it.
        item.state = LoginItem::Status::notRegistered;
        controller.setLaunchAtLogin(false);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(controller.launchAtLogin(), LaunchAtLogin::off);
        QCOMPARE(state.size(), 2);

        item.nextFailure.reset();
        item.approvalState = LoginItem::Status::requiresApproval;
        controller.setLaunchAtLogin(true);
        QVERIFY(!controller.couldNotChange());
        QCOMPARE(controller.launchAtLogin(), LaunchAtLogin::needsApproval);
        controller.setLaunchAtLogin(true);
        QCOMPARE(failed.size(), 2);
        QCOMPARE(item.changes, 4);
    }

    // On the real entry: a configuration folder that cannot hold an autostart folder fails.
    void launchAtLoginOnTheRealEntry()
    {
        test::TempTree tree;
        AutostartLoginItem item(tree.path("config"), "/usr/bin/quorvane");
        GeneralController controller(item, std::nullopt);
        controller.setLaunchAtLogin(true);
        QCOMPARE(controller.launchAtLogin(), LaunchAtLogin::on);
        QVERIFY(contents(item.entryPath()).contains("\nExec=/usr/bin/quorvane\n"));
        controller.setLaunchAtLogin(false);
        QCOMPARE(controller.launchAtLogin(), LaunchAtLogin::off);

        tree.file("blocked/autostart", "a file where the folder should be");
        AutostartLoginItem blocked(tree.path("blocked"), "/usr/bin/quorvane");
        QCOMPARE(blocked.registerItem(), LoginItem::Failure::notWritten);
        GeneralController refused(blocked, std::nullopt);
        refused.setLaunchAtLogin(true);
        QVERIFY(refused.couldNotChange());
        QCOMPARE(refused.launchAtLogin(), LaunchAtLogin::off);
    }

    // ---- The interface language ---------------------------------------------------------------

    void chosenLanguage_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no key
        QTest::addColumn<OptionalText>("chosen");
        QTest::newRow("no override") << QVariant() << OptionalText();
        QTest::newRow("empty list") << QVariant(QStringList{}) << OptionalText();
        QTest::newRow("English") << QVariant(QStringList{"en"}) << OptionalText("en");
        QTest::newRow("two, the first counts") << QVariant(QStringList{"fr", "en"}) << OptionalText("fr");
        QTest::newRow("region") << QVariant(QStringList{"en-GB"}) << OptionalText("en");
        QTest::newRow("French of Canada") << QVariant(QStringList{"fr_CA"}) << OptionalText("fr");
        QTest::newRow("a language we lack") << QVariant(QStringList{"de"}) << OptionalText();
        QTest::newRow("a number") << QVariant(42) << OptionalText();
        QTest::newRow("a flag") << QVariant(true) << OptionalText();
    }

    void chosenLanguage()
    {
        QFETCH(QVariant, stored);
        QFETCH(OptionalText, chosen);
        test::TempTree tree;
        {
            QSettings writing(tree.path("quorvane.conf"), QSettings::IniFormat);
            if (stored.isValid())
                writing.setValue(InterfaceLanguage::overrideKey, stored);
        }
        // Read back from the file, as the next launch reads it.
        const QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        QCOMPARE(InterfaceLanguage::chosenLanguage(settings), chosen);
        QCOMPARE(InterfaceLanguage::atLaunch(settings, {"de-DE", "en-US"}), chosen.value_or("en"));
    }

    // A choice is written as a one-language list and takes effect at the next launch; choosing the
    // computer's language removes it. The row's snapshot keeps the running language meanwhile.
    void choosingALanguage()
    {
        test::TempTree tree;
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        const QStringList computer{"de-DE", "en-US", "fr-FR"};
        std::optional<LanguageSetting> setting =
            InterfaceLanguage::currentLanguageSetting(&settings, "en", computer);
        QCOMPARE(setting, (LanguageSetting{{"fr", "en"}, "en", "en", std::nullopt}));
        QVERIFY(!setting->needsRelaunch());

        InterfaceLanguage::applyLanguageOverride(settings, "fr");
        QCOMPARE(QSettings(tree.path("quorvane.conf"), QSettings::IniFormat)
                     .value("AppleLanguages")
                     .toStringList(),
                 QStringList{"fr"});
        setting = InterfaceLanguage::currentLanguageSetting(&settings, "en", computer);
        QCOMPARE(setting, (LanguageSetting{{"fr", "en"}, "en", "en", "fr"}));
        QVERIFY(setting->needsRelaunch());
        QCOMPARE(InterfaceLanguage::atLaunch(QSettings(tree.path("quorvane.conf"), QSettings::IniFormat),
                                             computer),
                 "fr");

        InterfaceLanguage::applyLanguageOverride(settings, std::nullopt);
        QVERIFY(!QSettings(tree.path("quorvane.conf"), QSettings::IniFormat).contains("AppleLanguages"));
        setting = InterfaceLanguage::currentLanguageSetting(&settings, "fr", computer);
        QCOMPARE(setting, (LanguageSetting{{"fr", "en"}, "en", "fr", std::nullopt}));
        QVERIFY(setting->needsRelaunch());
    }

    void languageSettingRules_data()
    {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("French and English pinned, the others by their own names")
            << QStringList{"en", "de", "fr", "es"} << QStringList{"fr", "en", "de", "es"};
        QTest::newRow("English first without French")
            << QStringList{"ja", "it", "en"} << QStringList{"en", "it", "ja"};
        // "Ελληνικά" after "Deutsch", "English"; a code without a name sorts as itself: "qqq" after
        // "Nederlands", before "Svenska".
        QTest::newRow("unknown code by itself")
            << QStringList{"sv", "qqq", "el", "nl", "de"} << QStringList{"de", "nl", "qqq", "sv", "el"};
    }

    void languageSettingRules()
    {
        QFETCH(QStringList, available);
        QFETCH(QStringList, ordered);
        const LanguageSetting setting{available, available.first(), available.first(), std::nullopt};
        QCOMPARE(setting.orderedAvailable(), ordered);
        LanguageSetting reordered = setting;
        std::reverse(reordered.available.begin(), reordered.available.end());
        QVERIFY(!(reordered == setting));
    }

    // ---- Relaunch, version, web pages -----------------------------------------------------------

    // The waiting shell starts the program (a path with spaces, kept whole) only once the old
    // process has ended. The old process lives until the test ends it, and the shell is seen
    // sleeping twice in between (it sleeps after each look that finds the process alive) with the
    // program not started: it goes on looking, rather than waiting once.
    void relaunchWaitsForTheOldProcess()
    {
        test::TempTree tree;
        const QString marker = tree.path("démarrages");
        const QString program = writeProgram(tree, marker);
        QProcess old;
        old.start("sleep", {"infinity"});
        QVERIFY(old.waitForStarted());
        QVERIFY(Relaunch::start(program, old.processId()));
        QSet<qint64> sleeps;
        const auto sleptTwice = [&] {
            for (const qint64 shell : test::ChildProcess::withArgument(QFile::encodeName(program))) {
                for (const test::ChildProcess& sleep : test::ChildProcess::childrenNamed(shell, "sleep"))
                    sleeps.insert(sleep.pid);
            }
            return sleeps.size() >= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(sleptTwice() || !contents(marker).isEmpty(), 30'000);
        QCOMPARE(contents(marker), QByteArray());
        old.kill();
        QVERIFY(old.waitForFinished(30'000));
        QTRY_COMPARE_WITH_TIMEOUT(contents(marker), QByteArray("lancé\n"), 30'000);
    }

    void versionAndPages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("url");
        QTest::newRow("Brazilian Portuguese") << "pt-BR"
                                              << "https://quorvane.app/pt-br/privacy/";
        QTest::newRow("French") << "fr"
                                << "https://quorvane.app/fr/privacy/";
        QTest::newRow("English at the root") << "en"
                                             << "https://quorvane.app/privacy/";
        QTest::newRow("French of Canada at the root") << "fr-CA"
                                                      << "https://quorvane.app/privacy/";
        QTest::newRow("case counts") << "pt-br"
                                     << "https://quorvane.app/privacy/";
    }

    void versionAndPages()
    {
        QFETCH(QString, language);
        QFETCH(QString, url);
        QCOMPARE(WebPages::webPageURL("privacy/", language), QUrl(url));
        QCOMPARE(WebPages::versionString("2.1", "57"), "2.1 (57)");
        QCOMPARE(WebPages::versionString({}, {}), "? (?)");
    }
};

QTEST_MAIN(TestGeneralSettings)
#include "tst_general_settings.moc"
