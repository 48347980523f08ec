// The main window in the real program under Xvfb: runs made earlier are listed in its History tab,
// opened from the tray menu while the application runs, and one of them is undone from there; the
// files are back on disk. With the settings open, the rosette and the preview keep the keyboard
// from one to the other. Screenshots are saved to look at.

#include "DesktopSession.h"
#include "execution/Executor.h"
#include "execution/Journal.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QString kWindowTitle = QStringLiteral("Quorvane");
const QString kRosaceTitle = QStringLiteral("Quorvane — rosace");
const QString kPreviewTitle = QStringLiteral("Quorvane — aperçu");
const QString kResultsTitle = QStringLiteral("Quorvane — résultats");

// A click at a point of the window's own area.
bool click(const QString& window, const QPoint& at)
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

bool press(const QString& keys)
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys})
        .has_value();
}

// Whether the window titled `title` gets the keyboard and keeps it a while.
bool takesAndKeepsKeyboard(const QString& title)
{
    if (!QTest::qWaitFor([&] { return hasKeyboard(title); }, 10000))
        return false;
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(70);
        if (!hasKeyboard(title))
            return false;
    }
    return true;
}

} // namespace

class TestMainWindowX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<DesktopSession> m_session;
    std::unique_ptr<Quorvane> m_quorvane;

    QString home() const { return m_session->tree().path(QStringLiteral("home")); }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"xdotool", "import", "dbus-daemon"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X display (xvfb-run)");
    }

    void cleanup()
    {
        if (m_quorvane && m_quorvane->isRunning())
            DesktopSession::quitBySigterm(*m_quorvane);
        m_quorvane.reset();
        m_session.reset();
    }

    void historyUndoesARun()
    {
        m_session = std::make_unique<DesktopSession>();
        QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));

        // Two tidies done before this start, journalled where the application keeps its journal.
        const QString downloads = home() + QStringLiteral("/Téléchargements");
        QVERIFY(QDir().mkpath(downloads));
        QStringList names{"facture.pdf", "photo.jpg", "notes.txt"};
        for (const QString& name : names) {
            QFile file(downloads + '/' + name);
            QVERIFY(file.open(QIODevice::NewOnly));
            file.write(name.toUtf8());
        }
        std::int64_t newest = 0;
        {
            auto journal =
                std::make_shared<Journal>(home() + QStringLiteral("/.local/share/Quorvane/journal.sqlite"));
            Executor executor(journal);
            const Plan older{
                {downloads},
                {FileOperation::move(downloads + "/notes.txt", downloads + "/Textes/notes.txt")}};
            QCOMPARE(executor.run(older, QStringLiteral("Par type")).succeededCount(), 1);
            const Plan plan{
                {downloads},
                {FileOperation::move(downloads + "/facture.pdf", downloads + "/Documents/facture.pdf"),
                 FileOperation::move(downloads + "/photo.jpg", downloads + "/Images/photo.jpg")}};
            const ExecutionReport report = executor.run(plan, QStringLiteral("Par type"));
            QCOMPARE(report.succeededCount(), 2);
            newest = report.runID;
        }
        QVERIFY(newest > 0);

        m_quorvane = m_session->startWithTray();
        QVERIFY(m_quorvane);
        // Not at launch: only when asked.
        QTest::qWait(500);
        QVERIFY(visibleWindows(kWindowTitle).isEmpty());
        const QString chosen = m_session->chooseInTrayMenu(QStringLiteral("Ouvrir Quorvane…"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(kWindowTitle).isEmpty(); }, kStartTimeoutMs));
        const std::optional<QRect> window = windowGeometry(visibleWindows(kWindowTitle).first());
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(960, 640));
        QTest::qWait(1500); // the journal read and the checks
        QVERIFY(screenshot(QStringLiteral("main_window_history")));

        // "Annuler ce plan" of the newest run, the first row of "Aujourd'hui".
        QVERIFY(click(visibleWindows(kWindowTitle).first(), QPoint(839, 154)));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return QFile::exists(downloads + "/facture.pdf") &&
                                QFile::exists(downloads + "/photo.jpg");
                     },
                     20000),
                 qPrintable(m_quorvane->describe()));
        QVERIFY(!QFile::exists(downloads + "/Documents/facture.pdf"));
        // The older run stays as it was.
        QVERIFY(QFile::exists(downloads + "/Textes/notes.txt"));
        QTest::qWait(1500);
        QVERIFY(screenshot(QStringLiteral("main_window_history_undone")));

        // A second opening brings the same window forward.
        QVERIFY(m_session->chooseInTrayMenu(QStringLiteral("Ouvrir Quorvane…")).isEmpty());
        QTest::qWait(300);
        QCOMPARE(visibleWindows(kWindowTitle).size(), 1);

        // "Réglages…" turns the same window to its General tab.
        QVERIFY(m_session->chooseInTrayMenu(QStringLiteral("Réglages…")).isEmpty());
        QTest::qWait(500);
        QCOMPARE(visibleWindows(kWindowTitle).size(), 1);
        QVERIFY(screenshot(QStringLiteral("main_window_general")));
    }

    // With the settings open, Escape on a preview brings the rosette back with the keyboard: its
    // petal numbers open the preview again, round after round, and nothing reaches the settings.
    void rosetteBackFromThePreviewOverTheSettings_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("folder handed over") << "handed";
        QTest::newRow("search key over the settings, Return on the results") << "search";
    }
    void rosetteBackFromThePreviewOverTheSettings()
    {
        QFETCH(QString, road);
        m_session = std::make_unique<DesktopSession>();
        QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        QDir().mkpath(home() + QStringLiteral("/.config"));
        QFile dirs(home() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        dirs.close();
        // In two folders: the rosette opens on found files without showing their folder first.
        const QString folder = home() + QStringLiteral("/Téléchargements");
        for (const char* name : {"Téléchargements/facture-avril.pdf", "Téléchargements/facture-mai.jpg",
                                 "Téléchargements/facture-juin.txt", "Téléchargements/facture-eau.csv",
                                 "Documents/facture-gaz.txt"}) {
            QVERIFY(QDir().mkpath(QFileInfo(home() + '/' + name).absolutePath()));
            QFile file(home() + '/' + name);
            QVERIFY(file.open(QIODevice::NewOnly));
            file.write(name);
        }
        m_quorvane = m_session->startWithTray();
        QVERIFY(m_quorvane);
        QVERIFY(m_session->chooseInTrayMenu(QStringLiteral("Réglages…")).isEmpty());
        QVERIFY(QTest::qWaitFor([] { return hasKeyboard(kWindowTitle); }, kStartTimeoutMs));

        if (road == QLatin1String("handed")) {
            QCOMPARE(m_session->runSecond({folder}), QString());
        } else {
            QVERIFY(press(QStringLiteral("ctrl+alt+shift+space")));
            QVERIFY2(takesAndKeepsKeyboard(kResultsTitle), qPrintable(m_quorvane->describe()));
            const std::optional<QRect> empty = windowGeometry(visibleWindows(kResultsTitle).value(0));
            QVERIFY(empty);
            QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("facture")}));
            // Once the search has listed them, Return goes to the list, then opens the rosette.
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             const std::optional<QRect> now =
                                 windowGeometry(visibleWindows(kResultsTitle).value(0));
                             return now && now->height() > empty->height() + 40;
                         },
                         kStartTimeoutMs),
                     qPrintable(m_quorvane->describe()));
            QVERIFY(press(QStringLiteral("Return")));
            QVERIFY(press(QStringLiteral("Return")));
        }
        QVERIFY2(takesAndKeepsKeyboard(kRosaceTitle), qPrintable(m_quorvane->describe()));
        const int rounds = qEnvironmentVariableIsSet("QUORVANE_PANEL_ROUNDS")
                               ? qEnvironmentVariableIntValue("QUORVANE_PANEL_ROUNDS")
                               : 4;
        for (int round = 0; round < rounds; ++round) {
            const QString where = QStringLiteral("round %1\n%2").arg(round + 1);
            // A digit pressed while the petals are planned waits for them.
            QVERIFY(press(QStringLiteral("1")));
            QVERIFY2(
                QTest::qWaitFor([] { return !visibleWindows(kPreviewTitle).isEmpty(); }, kStartTimeoutMs),
                qPrintable(where.arg(m_quorvane->describe())));
            QVERIFY2(takesAndKeepsKeyboard(kPreviewTitle), qPrintable(where.arg(m_quorvane->describe())));
            // On a busy desktop the window manager reads what the program did a while after.
            const pid_t windowManager = pid_t(qEnvironmentVariableIntValue("QUORVANE_X11_WM_PID"));
            QVERIFY(windowManager > 0);
            QCOMPARE(::kill(windowManager, SIGSTOP), 0);
            auto resume = qScopeGuard([windowManager] { ::kill(windowManager, SIGCONT); });
            QVERIFY(press(QStringLiteral("Escape")));
            QTest::qWait(500);
            resume.dismiss();
            QCOMPARE(::kill(windowManager, SIGCONT), 0);
            QVERIFY2(QTest::qWaitFor([] { return visibleWindows(kPreviewTitle).isEmpty(); }, 10000),
                     qPrintable(where.arg(m_quorvane->describe())));
            const bool kept = takesAndKeepsKeyboard(kRosaceTitle);
            if (!kept)
                screenshot(QStringLiteral("main_window_rosette_without_keyboard"));
            QVERIFY2(kept, qPrintable(where.arg(QStringLiteral("the rosette is back without the keyboard\n") +
                                                m_quorvane->describe())));
        }
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(QTest::qWaitFor([] { return visibleWindows(kRosaceTitle).isEmpty(); }, 10000));
        // Nothing was tidied.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "tst_main_window_x11.moc"
