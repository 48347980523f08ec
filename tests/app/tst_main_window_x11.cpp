// The main window in the real program under Xvfb: runs made earlier are listed in its History tab,
// opened from the tray menu while the application runs, and one of them is undone from there; the
// files are back on disk. Screenshots are saved to look at.

#include "DesktopSession.h"
#include "execution/Executor.h"
#include "execution/Journal.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QString kWindowTitle = QStringLiteral("Quorvane");

// A click at a point of the window's own area.
bool click(const QString& window, const QPoint& at)
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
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
};

QTEST_GUILESS_MAIN(TestMainWindowX11)
#include "tst_main_window_x11.moc"
