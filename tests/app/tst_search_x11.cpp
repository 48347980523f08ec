// The file search as a person uses it, with the real `quorvane` on an X server with a window
// manager and no file index (the folders are walked): the search key and `quorvane --chercher`
// open and close the window, a typed word finds real files of the home's user folders, Ctrl+Y shows
// Quick Look beside the list, and a petal button runs its action on the checked files, which are
// then found moved on disk. Screenshots of each step go to the test output folder.
#include "DesktopSession.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace quorvane::test;

namespace {

const QString kResultsTitle = QStringLiteral("Quorvane — résultats");
const QString kQuickLookTitle = QStringLiteral("Quorvane — coup d'œil");
// What xdotool's search is given for it: its pattern syntax reads no escaped apostrophe.
const QString kQuickLookPattern = QStringLiteral("coup d.œil$");
const QString kPreviewTitle = QStringLiteral("Quorvane — aperçu");

bool xdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).has_value();
}

bool press(const QString& keys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

QStringList windowsTitled(const QString& title)
{
    if (title != kQuickLookTitle)
        return visibleWindows(title);
    const std::optional<QString> found =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), kQuickLookPattern});
    return found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

bool waitForWindow(const QString& title, bool visible, int timeoutMs = kStartTimeoutMs)
{
    return QTest::qWaitFor([&] { return windowsTitled(title).isEmpty() != visible; }, timeoutMs);
}

std::optional<QRect> geometryOf(const QString& title)
{
    const QStringList windows = windowsTitled(title);
    return windows.isEmpty() ? std::nullopt : windowGeometry(windows.first());
}

} // namespace

class SearchX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<DesktopSession> m_session;
    std::unique_ptr<Quorvane> m_quorvane;

    QString home(const QString& relative = {}) const
    {
        return m_session->tree().path(QStringLiteral("home") +
                                      (relative.isEmpty() ? QString() : '/' + relative));
    }
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(home(relative)).absolutePath());
        QFile file(home(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<DesktopSession>();
        QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
        // The desktop's French user folders, as xdg-user-dirs writes them.
        write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                        "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                        "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        write("Téléchargements/facture-avril.pdf", "%PDF-1.4\n% facture d'avril\n");
        write("Documents/Factures/facture-mars.pdf", "%PDF-1.4\n% facture de mars\n");
        write("Documents/lettre.txt", "Chère Madame, voici la facture.\n");
        write("Bureau/notes.txt", "Penser à payer la facture.\n");
        write("Ailleurs/facture-cachée.pdf", "%PDF-1.4\n");
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400")}));
        m_quorvane = m_session->startWithTray();
        QVERIFY(m_quorvane);
    }

    void cleanupTestCase()
    {
        if (m_quorvane && m_quorvane->isRunning())
            QVERIFY2(DesktopSession::quitBySigterm(*m_quorvane).isEmpty(),
                     qPrintable(m_quorvane->describe()));
    }

    // `quorvane --chercher` opens the window and closes it, as the search key does.
    void commandLineToggles()
    {
        QCOMPARE(m_session->runSecond({QStringLiteral("--chercher")}), QString());
        QVERIFY(waitForWindow(kResultsTitle, true));
        QCOMPARE(m_session->runSecond({QStringLiteral("--chercher")}), QString());
        QVERIFY(waitForWindow(kResultsTitle, false));
    }

    // The search key opens the window a quarter below the top of the screen; a typed word finds
    // the invoices of the user folders (not the one elsewhere, not the letter whose text only
    // holds the word: no index reads text here); Ctrl+Y shows the focused file beside the list;
    // a petal button sorts the checked files by category; they are found moved on disk.
    void searchFindsAndSorts()
    {
        QVERIFY(press(QStringLiteral("ctrl+alt+shift+space")));
        QVERIFY2(waitForWindow(kResultsTitle, true), qPrintable(m_quorvane->describe()));
        const std::optional<QRect> empty = geometryOf(kResultsTitle);
        QVERIFY(empty);
        QCOMPARE(empty->y(), 256); // a quarter of 1024
        QVERIFY(screenshot(QStringLiteral("search_x11_empty")));

        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                         QStringLiteral("facture")}));
        // The list comes below the field once the folders have been walked.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::optional<QRect> now = geometryOf(kResultsTitle);
                return now && now->height() > empty->height() + 40;
            },
            kStartTimeoutMs));
        QTest::qWait(300);
        QVERIFY(screenshot(QStringLiteral("search_x11_found")));
        const QRect results = *geometryOf(kResultsTitle);

        // To the list, onto the first file, then Quick Look beside the window, tops aligned.
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY(press(QStringLiteral("Down")));
        QVERIFY(press(QStringLiteral("ctrl+y")));
        QVERIFY2(waitForWindow(kQuickLookTitle, true, 10000), qPrintable(m_quorvane->describe()));
        QTest::qWait(500);
        const std::optional<QRect> look = geometryOf(kQuickLookTitle);
        QVERIFY(look);
        QCOMPARE(look->size(), QSize(480, 360));
        QCOMPARE(look->y(), results.y());
        const bool right = look->x() == results.x() + results.width() + 12;
        const bool left = look->x() == results.x() - 12 - 480;
        const bool centred = qAbs(look->center().x() - results.center().x()) <= 1;
        QVERIFY2(right || left || centred,
                 qPrintable(QStringLiteral("%1 beside %2").arg(look->x()).arg(results.x())));
        // The list kept the keyboard.
        QVERIFY(!visibleWindows(kResultsTitle).isEmpty());
        QVERIFY(screenshot(QStringLiteral("search_x11_quick_look")));
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY(waitForWindow(kQuickLookTitle, false, 10000));
        QVERIFY(!visibleWindows(kResultsTitle).isEmpty());

        // The first petal button ("Par catégorie"), bottom left of the action bar.
        const QPoint button(results.x() + 16 + 40, results.y() + results.height() - 16 - 20);
        QVERIFY(
            xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y())}));
        QTest::qWait(200);
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY2(waitForWindow(kPreviewTitle, true), qPrintable(m_quorvane->describe()));
        QVERIFY(waitForWindow(kResultsTitle, false, 5000));
        QTest::qWait(500);
        QVERIFY(screenshot(QStringLiteral("search_x11_preview")));
        QVERIFY(press(QStringLiteral("Return")));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !QFile::exists(home("Téléchargements/facture-avril.pdf")) &&
                                !QFile::exists(home("Documents/Factures/facture-mars.pdf"));
                     },
                     kStartTimeoutMs),
                 qPrintable(m_quorvane->describe()));
        QVERIFY(screenshot(QStringLiteral("search_x11_sorted")));
        // Moved within their own folders; what was not checked or not found stays.
        QStringList moved;
        for (const QString& folder : {home("Téléchargements"), home("Documents/Factures")}) {
            QDirIterator it(folder, {QStringLiteral("facture-*.pdf")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                moved << it.next().mid(home().size() + 1);
        }
        QCOMPARE(moved.size(), 2);
        QVERIFY(QFile::exists(home("Documents/lettre.txt")));
        QVERIFY(QFile::exists(home("Bureau/notes.txt")));
        QVERIFY(QFile::exists(home("Ailleurs/facture-cachée.pdf")));
    }
};

QTEST_MAIN(SearchX11Test)
#include "tst_search_x11.moc"
