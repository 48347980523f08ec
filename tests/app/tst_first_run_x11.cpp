// The first run of the real `quorvane` as a new user goes through it: a home of its own on the
// test's X display, a GNOME desktop (so the file manager is Nautilus) and the models served by a
// loopback server. Each page is photographed; the files the run leaves behind are checked.
#include "DesktopSession.h"
#include "LoopbackHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>
#include <memory>

using namespace quorvane::test;
using Route = LoopbackHttpServer::Route;

namespace {

const QString kTitle = QStringLiteral("Bienvenue dans Quorvane");
const QString kRosaceTitle = QStringLiteral("Quorvane — rosace");
// The folder dialog's title begins so (the rest has characters xdotool's patterns take apart).
const QString kFolderDialogTitle = QStringLiteral("Choisis le dossier");

// A page has faded in and its title has the keyboard.
constexpr int kPageMs = 800;

} // namespace

class FirstRunX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<DesktopSession> m_session;
    LoopbackHttpServer m_server;
    QStringList m_modelNames;

    QString home(const QString& path) const { return m_session->tree().path(QStringLiteral("home/") + path); }

    // Sends keys to the window, made active first.
    static bool keys(const QString& window, const QStringList& keys)
    {
        QStringList arguments{
            QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
            QStringLiteral("--delay"),        QStringLiteral("80")};
        arguments += keys;
        const bool sent = runTool(QStringLiteral("xdotool"), arguments).has_value();
        QTest::qWait(kPageMs);
        return sent;
    }

    QVariant setting(const QString& key) const
    {
        return QSettings(m_session->settingsPath(), QSettings::IniFormat).value(key);
    }

    // Three small models of known digest, served here, as the catalogue the program reads.
    QString writeCatalogue()
    {
        QJsonArray entries;
        const QList<std::pair<QString, char>> files{{QStringLiteral("embedding.gguf"), 'e'},
                                                    {QStringLiteral("language.gguf"), 'l'},
                                                    {QStringLiteral("projector.gguf"), 'p'}};
        for (const auto& [name, fill] : files) {
            const QByteArray body(256 * 1024, fill);
            m_server.serve(QLatin1Char('/') + name, Route::serving(body));
            entries.append(QJsonObject{
                {QStringLiteral("name"), name},
                {QStringLiteral("source"), m_server.url(QLatin1Char('/') + name).toString()},
                {QStringLiteral("size"), body.size()},
                {QStringLiteral("sha256"),
                 QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())}});
            m_modelNames.append(name);
        }
        const QString path = m_session->tree().path(QStringLiteral("catalogue.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QJsonDocument(entries).toJson());
        return path;
    }

    bool modelInstalled(const QString& name) const
    {
        return QFileInfo(home(QStringLiteral(".local/share/Quorvane/") + name)).size() == 256 * 1024;
    }

private slots:
    void initTestCase()
    {
        const QString missing = missingDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void init()
    {
        m_session = std::make_unique<DesktopSession>();
        QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    }

    void cleanup() { m_session.reset(); }

    // Welcome, the context action installed, a new key recorded, both downloads, a first folder
    // opened in the rosette, launch at login, the end; the next start shows no window.
    void aNewUserGoesThroughTheFirstRun()
    {
        m_session->forgetOnboarding();
        m_session->setVariable(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        const QString catalogue = writeCatalogue();
        QVERIFY(!catalogue.isEmpty());
        m_session->setVariable(QStringLiteral("QUORVANE_MODEL_CATALOGUE"), catalogue);
        const QString mess = m_session->tree().folder(QStringLiteral("home/Bazar"));
        for (const QString& name : {QStringLiteral("facture.pdf"), QStringLiteral("photo.jpg")}) {
            QFile file(mess + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }

        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        std::unique_ptr<Quorvane> first = m_session->startWithTray();
        QVERIFY(first);
        // Each window is looked for once and kept: a second look may come after it closed.
        QStringList windows;
        QVERIFY2(
            QTest::qWaitFor([&] { return !(windows = visibleWindows(kTitle)).isEmpty(); }, kStartTimeoutMs),
            qPrintable(first->describe()));
        const QString window = windows.first();
        QTest::qWait(kPageMs);
        QVERIFY(screenshot(QStringLiteral("first_run-1-welcome")));

        // The file manager page: Nautilus is found; Tab reaches "Installer".
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        QVERIFY(screenshot(QStringLiteral("first_run-2-file-manager")));
        const QString action = home(QStringLiteral(".local/share/nautilus/scripts/Ranger avec Quorvane"));
        QVERIFY(!QFileInfo::exists(action));
        QVERIFY(keys(window, {QStringLiteral("Tab"), QStringLiteral("space")}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(action).isExecutable(), 10000);
        QVERIFY(screenshot(QStringLiteral("first_run-2-file-manager-installed")));

        // The rosette page: a new key, recorded in place.
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        QVERIFY(keys(window, {QStringLiteral("Tab"), QStringLiteral("space")}));
        QVERIFY(screenshot(QStringLiteral("first_run-3-rosace-recording")));
        QVERIFY(keys(window, {QStringLiteral("ctrl+alt+k")}));
        QTRY_VERIFY_WITH_TIMEOUT(
            setting(QStringLiteral("raccourci")).toString().contains(QStringLiteral("\"keyCode\":40")),
            10000);
        QVERIFY(screenshot(QStringLiteral("first_run-3-rosace")));

        // The models' page fetches the embedding model by itself; Return starts the pack.
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(modelInstalled(m_modelNames.at(0)), 30000);
        QVERIFY(screenshot(QStringLiteral("first_run-4-intelligence")));
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(modelInstalled(m_modelNames.at(1)) && modelInstalled(m_modelNames.at(2)),
                                 30000);
        QTest::qWait(kPageMs);
        QVERIFY(screenshot(QStringLiteral("first_run-4-intelligence-installed")));

        // The first tidy: the folder chosen in the dialog opens the rosette on it.
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        QVERIFY(screenshot(QStringLiteral("first_run-5-first-tidy")));
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        // Looked for until found, never again after (QTRY_ would look again and could miss it).
        QStringList dialogs;
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return !(dialogs = visibleWindowsStartingWith(kFolderDialogTitle)).isEmpty(); }, 10000),
            qPrintable(first->describe()));
        const QString dialog = dialogs.first();
        QVERIFY(runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog,
                         QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), mess}));
        QVERIFY(screenshot(QStringLiteral("first_run-5-folder-dialog")));
        QVERIFY(keys(dialog, {QStringLiteral("Return")}));
        // The path's completion may take the first Return (a dialog that closes meanwhile takes
        // no second one, and the rosette's check below tells).
        if (!visibleWindowsStartingWith(kFolderDialogTitle).isEmpty())
            keys(dialog, {QStringLiteral("Return")});
        QStringList rosettes;
        QVERIFY2(QTest::qWaitFor([&] { return !(rosettes = visibleWindows(kRosaceTitle)).isEmpty(); }, 20000),
                 qPrintable(first->describe()));
        QTest::qWait(kPageMs);
        QVERIFY(screenshot(QStringLiteral("first_run-5-rosace-on-the-folder")));
        // The rosette closes with Escape (it also closes by itself when it loses the keyboard).
        if (!visibleWindows(kRosaceTitle).isEmpty())
            keys(rosettes.first(), {QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(kRosaceTitle).isEmpty(), 10000);

        // The last page: launch at login, then "Commencer à ranger".
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        QVERIFY(screenshot(QStringLiteral("first_run-6-ready")));
        const QString autostart = home(QStringLiteral(".config/autostart/quorvane.desktop"));
        QVERIFY(!QFileInfo::exists(autostart));
        QVERIFY(keys(window, {QStringLiteral("Tab"), QStringLiteral("space")}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(autostart), 10000);
        QVERIFY(screenshot(QStringLiteral("first_run-6-ready-launch-at-login")));
        QVERIFY(keys(window, {QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(kTitle).isEmpty(), 10000);
        QVERIFY(first->isRunning());
        QVERIFY(setting(QStringLiteral("priseEnMainMontree")).toBool());
        QCOMPARE(DesktopSession::quitBySigterm(*first), QString());

        first = m_session->startWithTray();
        QVERIFY(first);
        QTest::qWait(2000);
        QVERIFY(visibleWindows(kTitle).isEmpty());
        QCOMPARE(DesktopSession::quitBySigterm(*first), QString());
    }
};

QTEST_GUILESS_MAIN(FirstRunX11Test)
#include "tst_first_run_x11.moc"
