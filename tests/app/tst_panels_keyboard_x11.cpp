// The floating panels own the keyboard, with the real `quorvane` on an X server with a window
// manager: each road from a key or a button to a panel reaches that panel and leaves it open,
// again and again (a hand-over between two of our windows is no loss of the keyboard); a panel
// closed with its key and opened again at once has the keyboard and closes when the person goes
// to another window; a panel opened over another one takes its place, and none is left on screen
// once the person is in another window; a phrase typed at once after the rosette key lands whole in the
// command bar and nothing in the window underneath; no panel is a task of the taskbar; the result toast's
// Ctrl+Z undoes the run while the person is back in the window they worked in, or in the file
// manager's window that a folder chosen from the tray opened.
//
// QUORVANE_TEST_FILE_MANAGER names the file manager the desktop opens folders with ("thunar",
// "nemo"): its windows, which each folder shown opens, take the keyboard as they come; only the
// roads that show a folder are taken then. Without it, folders open in nothing.
#include "DesktopSession.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace quorvane::test;

namespace {

const QString kRosaceTitle = QStringLiteral("Quorvane — rosace");
const QString kResultsTitle = QStringLiteral("Quorvane — résultats");
const QString kPreviewTitle = QStringLiteral("Quorvane — aperçu");
const QString kBarTitle = QStringLiteral("Quorvane — commande");
const QString kMainTitle = QStringLiteral("Quorvane");
const QString kRecorderTitle = QStringLiteral("Enregistreur de touches");
// Quick Look's title holds an apostrophe, which the window search's pattern cannot spell.
const QString kQuickLookStart = QStringLiteral("Quorvane — coup d");
// The tray's folder chooser, Qt's own dialog here (no portal answers on the test's bus).
const QString kFolderDialogStart = QStringLiteral("Choisis le dossier");
const QString kFileManager = qEnvironmentVariable("QUORVANE_TEST_FILE_MANAGER");
const QStringList kPanels{kRosaceTitle, kResultsTitle, kPreviewTitle, kBarTitle};
// The runs with a file manager take only the roads that show it a folder.
constexpr const char* kNoFileManagerPart =
    "the file manager takes no part here: the run without one covers it";

// How many times each road is taken: a race lost one time in four shows in 8 rounds all but one
// time in ten (0.75^8), and the seven roads at about 6 to 10 s a round in the sanitized build, with
// the program's start, stay inside the 1,200 s a test may take on a loaded machine; 20 rounds would
// not. The eighth, from the tray to Ctrl+Z, is taken only with a file manager, in the Release build.
// QUORVANE_PANEL_ROUNDS sets another count (3 for a quick look by hand, 20 for a long hunt).
const int kRepeats = qEnvironmentVariableIsSet("QUORVANE_PANEL_ROUNDS")
                         ? qEnvironmentVariableIntValue("QUORVANE_PANEL_ROUNDS")
                         : 8;
// QUORVANE_PANEL_ROADS=leaving takes only the roads that leave the panels for another application's
// window or a dialog, =mainWindow only those that leave them for our own main window, each run as a
// test of its own; without it they are left out.
const QString kRoads = qEnvironmentVariable("QUORVANE_PANEL_ROADS");
// How long a panel that was reached must stay before it counts as kept.
constexpr int kKeptMs = 700;
// What Quorvane says on its standard error when the result toast takes Ctrl+Z and when it lets it go,
// once its "quorvane.messages" lines are asked for.
const QString kUndoHeld = QStringLiteral("Ctrl+Z tenu par le message de résultat");
const QString kUndoReleased = QStringLiteral("Ctrl+Z rendu");

bool xdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).has_value();
}

bool press(const QString& keys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool isVisible(const QString& title)
{
    return !visibleWindows(title).isEmpty();
}

bool waitFor(const QString& title, bool visible, int timeoutMs = kStartTimeoutMs)
{
    return QTest::qWaitFor([&] { return isVisible(title) == visible; }, timeoutMs);
}

// The file manager's windows on screen (none without a file manager).
int fileManagerWindowCount()
{
    if (kFileManager.isEmpty())
        return 0;
    const std::optional<QString> windows =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--class"), '^' + kFileManager + '$'});
    return windows ? int(windows->split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) : 0;
}

// Whether the window the window manager gives the keyboard to is one of the file manager's, by its
// class: one look at that window, where a search reads every window on screen, which takes seconds
// on a loaded machine once the file manager has opened a few dozen.
bool fileManagerHasKeyboard()
{
    const QString active = activeWindow();
    const std::optional<QString> windowClass =
        active.isEmpty()
            ? std::nullopt
            : runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), active, QStringLiteral("WM_CLASS")});
    return !kFileManager.isEmpty() && windowClass &&
           windowClass->contains('"' + kFileManager + '"', Qt::CaseInsensitive);
}

// The files of a folder and of its subfolders, by their paths below it.
QStringList contents(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

// The files of a folder as a round found them, put back when the round ends with the folder
// otherwise (a failure before the undo): the rows after it find the files they tidy. What the run
// moved out of the folder stays where it went.
class FolderKeeper
{
public:
    explicit FolderKeeper(QString folder)
        : m_folder(std::move(folder))
    {
        for (const QString& file : contents(m_folder)) {
            QFile read(m_folder + '/' + file);
            if (read.open(QIODevice::ReadOnly))
                m_files.insert(file, read.readAll());
        }
    }
    FolderKeeper(const FolderKeeper&) = delete;
    FolderKeeper& operator=(const FolderKeeper&) = delete;
    ~FolderKeeper()
    {
        const QStringList now = contents(m_folder);
        for (const QString& file : now) {
            if (!m_files.contains(file))
                QFile::remove(m_folder + '/' + file);
        }
        for (auto file = m_files.cbegin(); file != m_files.cend(); ++file) {
            if (now.contains(file.key()))
                continue;
            const QString path = m_folder + '/' + file.key();
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile write(path);
            if (write.open(QIODevice::WriteOnly))
                write.write(file.value());
        }
    }

    QStringList before() const { return m_files.keys(); }

private:
    QString m_folder;
    QMap<QString, QByteArray> m_files;
};

// Whether the window stays on screen for the whole while: a panel closed by a hand-over goes
// within a few milliseconds of its showing, and stays gone. A look that misses it is taken again
// before it counts: xdotool's search of the screen's windows once missed a search window that,
// as Quorvane's trail showed, kept the keyboard and was never hidden.
bool stays(const QString& title)
{
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < kKeptMs) {
        if (!isVisible(title) && !isVisible(title))
            return false;
        QTest::qWait(50);
    }
    return true;
}

// A window that records every key it receives, as a file manager's type-ahead would take it. The
// modifiers of the global key are pressed in it before the key itself, as with any global key:
// they are no typed key.
class KeyRecorder : public QLineEdit
{
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        static const QList<int> modifiers{Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Meta};
        if (!modifiers.contains(event->key()))
            keys << (event->text().isEmpty() || !event->text().at(0).isPrint()
                         ? QKeySequence(event->keyCombination()).toString()
                         : event->text());
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

class PanelsKeyboardX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<DesktopSession> m_session;
    std::unique_ptr<Quorvane> m_quorvane;
    std::unique_ptr<KeyRecorder> m_recorder;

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
    QString failure(const QString& what, int round) const
    {
        return QStringLiteral("%1, round %2 of %3\n%4")
            .arg(what)
            .arg(round + 1)
            .arg(kRepeats)
            .arg(m_quorvane->describe());
    }

    // Closes whatever panel is left with Escape, one panel at a time. A search window left on
    // screen without the keyboard (a fault) hears no Escape: its own key closes it, so that the rows
    // after it start from a clear screen.
    bool closeAll()
    {
        // A folder dialog left by a row that failed: Escape closes it first.
        for (int attempt = 0; attempt < 3 && !visibleWindowsStartingWith(kFolderDialogStart).isEmpty();
             ++attempt) {
            const QString dialog = visibleWindowsStartingWith(kFolderDialogStart).value(0);
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
            press(QStringLiteral("Escape"));
            (void)QTest::qWaitFor([] { return visibleWindowsStartingWith(kFolderDialogStart).isEmpty(); },
                                  3000);
        }
        for (int attempt = 0; attempt < 6; ++attempt) {
            const bool anyOpen = std::any_of(kPanels.cbegin(), kPanels.cend(), isVisible);
            if (!anyOpen)
                return true;
            const bool searchLeft = isVisible(kResultsTitle) && !hasKeyboard(kResultsTitle);
            if (!press(searchLeft ? QStringLiteral("ctrl+alt+shift+space") : QStringLiteral("Escape")))
                return false;
            (void)QTest::qWaitFor([] { return std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible); },
                                  1500);
        }
        return std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible);
    }

    bool activate(const QString& title)
    {
        const QStringList windows = visibleWindows(title);
        return !windows.isEmpty() &&
               xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first()});
    }

    // The search window, on the word "facture", once its list is there.
    bool searchInvoices()
    {
        if (!press(QStringLiteral("ctrl+alt+shift+space")) || !waitFor(kResultsTitle, true))
            return false;
        // What is typed before the window has the keyboard is the other test's concern.
        if (!QTest::qWaitFor([] { return hasFocus(kResultsTitle); }, 10000))
            return false;
        const std::optional<QRect> empty = windowGeometry(visibleWindows(kResultsTitle).value(0));
        if (!empty || !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                                QStringLiteral("facture")}))
            return false;
        return QTest::qWaitFor(
            [&] {
                const QStringList windows = visibleWindows(kResultsTitle);
                const std::optional<QRect> now =
                    windows.isEmpty() ? std::nullopt : windowGeometry(windows.first());
                return now && now->height() > empty->height() + 40;
            },
            kStartTimeoutMs);
    }

    static bool hasFocus(const QString& title)
    {
        const std::optional<QString> focused = runTool(
            QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
        return focused && focused->trimmed() == title;
    }

    // The first petal by its number, once the petals are planned (before, the digit does nothing).
    // Petal 1, pressed once the rosette has the keyboard, and once only: planning a big folder takes
    // a while on a loaded machine, and a second press would reach the preview, where a petal's
    // number goes back to the rosette.
    static bool choosePetalOne()
    {
        return QTest::qWaitFor([] { return hasKeyboard(kRosaceTitle); }, kStartTimeoutMs) &&
               press(QStringLiteral("1")) && waitFor(kPreviewTitle, true, kStartTimeoutMs);
    }

    // The rosette, shown on a folder or on files that the file manager is asked to show first, has
    // the keyboard once the file manager's window for them is there (it comes before the rosette or
    // after it), and keeps it. `before`: the file manager's windows before it was asked.
    QString rosetteKeepsKeyboard(int before, int round) const
    {
        if (!kFileManager.isEmpty() &&
            !QTest::qWaitFor([&] { return fileManagerWindowCount() > before; }, kStartTimeoutMs))
            return failure(QStringLiteral("the file manager showed no window"), round);
        if (!QTest::qWaitFor([] { return hasKeyboard(kRosaceTitle); }, 20000))
            return failure(QStringLiteral("the rosette is not there with the keyboard"), round);
        if (!stays(kRosaceTitle) || !hasKeyboard(kRosaceTitle))
            return failure(QStringLiteral("the rosette lost the keyboard"), round);
        return {};
    }

    // Clicks the first petal button of the search window, bottom left of its action bar, once the
    // window's shape holds it: without a compositor a window is cut to what it draws, a moment
    // after it grows, and a click there before falls through to the desktop.
    bool clickFirstPetalButton() const
    {
        const QString window = visibleWindows(kResultsTitle).value(0);
        QPoint button;
        const auto shapeHoldsButton = [&] {
            const std::optional<QRect> results = windowGeometry(window);
            const std::optional<QString> shape = runTool(
                QStringLiteral("xwininfo"), {QStringLiteral("-shape"), QStringLiteral("-id"), window});
            if (!results || !shape)
                return false;
            button = QPoint(16 + 40, results->height() - 16 - 20);
            static const QRegularExpression extents(
                QStringLiteral("Window shape extents:\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
            const QRegularExpressionMatch match = extents.match(*shape);
            const bool held = !match.hasMatch() || QRect(match.captured(3).toInt(), match.captured(4).toInt(),
                                                         match.captured(1).toInt(), match.captured(2).toInt())
                                                       .contains(button);
            button += results->topLeft();
            return held;
        };
        return QTest::qWaitFor(shapeHoldsButton, kStartTimeoutMs) &&
               xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }

    // Whether a result toast newer than the `seen` first ones holds Ctrl+Z now, as Quorvane says
    // once its grab is made. A toast on screen is no sign of it: the run's progress, or the previous
    // round's notice that the undo was done, shows in the same window and holds no Ctrl+Z.
    bool holdsUndoKey(qsizetype seen) const
    {
        const QString said = m_quorvane->standardError();
        return said.count(kUndoHeld) > seen && said.lastIndexOf(kUndoHeld) > said.lastIndexOf(kUndoReleased);
    }

    // Return on the preview that has the keyboard runs it: `folder` changes and the result toast
    // shows. Once `keyboardBack` says the keyboard is in the window underneath, the toast's Ctrl+Z
    // undoes the run: `folder` holds `before` again, and the recorder got no key.
    QString runThenUndo(const QString& folder, const QStringList& before,
                        const std::function<bool()>& keyboardBack, int round) const
    {
        if (!QTest::qWaitFor([] { return hasKeyboard(kPreviewTitle); }, kStartTimeoutMs))
            return failure(QStringLiteral("no preview with the keyboard"), round);
        const qsizetype held = m_quorvane->standardError().count(kUndoHeld);
        if (!press(QStringLiteral("Return")))
            return QStringLiteral("xdotool failed");
        if (!QTest::qWaitFor([&] { return contents(folder) != before; }, kStartTimeoutMs))
            return failure(QStringLiteral("nothing was tidied"), round);
        if (!QTest::qWaitFor(keyboardBack, 10000))
            return failure(QStringLiteral("the keyboard did not go back to the window underneath"), round);
        if (!QTest::qWaitFor([&] { return holdsUndoKey(held); }, kStartTimeoutMs))
            return failure(QStringLiteral("no result toast holding Ctrl+Z"), round);
        if (!press(QStringLiteral("ctrl+z")))
            return QStringLiteral("xdotool failed");
        if (!QTest::qWaitFor([&] { return contents(folder) == before; }, 30000)) {
            return failure(QStringLiteral("Ctrl+Z did not undo the run (the recorder got « %1 »)")
                               .arg(m_recorder->keys.join(' ')),
                           round);
        }
        if (!m_recorder->keys.isEmpty())
            return failure(QStringLiteral("the recorder got ") + m_recorder->keys.join(' '), round);
        return {};
    }

    // Whether the panel titled `title` tells the desktop it is no task of its own.
    static QString taskbarEntry(const QString& title)
    {
        const QStringList windows = visibleWindows(title);
        if (windows.isEmpty())
            return title + QStringLiteral(" is not shown");
        const std::optional<QString> state =
            runTool(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), windows.first(), QStringLiteral("_NET_WM_STATE")});
        if (!state)
            return QStringLiteral("xprop failed");
        for (const QString& wanted :
             {QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"), QStringLiteral("_NET_WM_STATE_SKIP_PAGER")}) {
            if (!state->contains(wanted))
                return QStringLiteral("%1 lacks %2: %3").arg(title, wanted, state->trimmed());
        }
        return {};
    }

    // Opens the panel `which` ("search", "preview", "rosette" or "bar") by its usual road, and waits
    // for it to have the keyboard; what went wrong, or nothing.
    QString openPanel(const QString& which, int round) const
    {
        if (which == QLatin1String("search")) {
            if (!press(QStringLiteral("ctrl+alt+shift+space")) ||
                !QTest::qWaitFor([] { return hasKeyboard(kResultsTitle); }, kStartTimeoutMs))
                return failure(QStringLiteral("no search window with the keyboard"), round);
            return {};
        }
        if (which == QLatin1String("preview")) {
            const QString shown =
                m_session->runSecond({QStringLiteral("--"), home(QStringLiteral("Documents"))});
            if (!shown.isEmpty())
                return shown;
            if (!waitFor(kRosaceTitle, true) || !choosePetalOne())
                return failure(QStringLiteral("no preview"), round);
            if (!QTest::qWaitFor([] { return hasKeyboard(kPreviewTitle); }, kStartTimeoutMs))
                return failure(QStringLiteral("no preview with the keyboard"), round);
            return {};
        }
        if (!press(QStringLiteral("ctrl+alt+space")) ||
            !QTest::qWaitFor([] { return hasKeyboard(kRosaceTitle); }, kStartTimeoutMs))
            return failure(QStringLiteral("no rosette with the keyboard"), round);
        if (which == QLatin1String("bar") &&
            (!press(QStringLiteral("space")) ||
             !QTest::qWaitFor([] { return hasKeyboard(kBarTitle); }, kStartTimeoutMs)))
            return failure(QStringLiteral("no command bar with the keyboard"), round);
        return {};
    }

    // A point of the window titled `title` that no panel of ours covers: near its corners, then the
    // middles of its edges.
    static std::optional<QPoint> uncoveredSpot(const QString& title)
    {
        const std::optional<QRect> window = windowGeometry(visibleWindows(title).value(0));
        if (!window)
            return std::nullopt;
        QList<QRect> panels;
        for (const QString& panel : kPanels) {
            for (const QString& id : visibleWindows(panel)) {
                if (const std::optional<QRect> at = windowGeometry(id))
                    panels << *at;
            }
        }
        const QRect inside = window->adjusted(30, 30, -30, -30);
        for (const QPoint spot :
             {inside.topLeft(), inside.bottomLeft(), inside.topRight(), inside.bottomRight(),
              QPoint(inside.left(), inside.center().y()), QPoint(inside.center().x(), inside.bottom())}) {
            if (std::none_of(panels.cbegin(), panels.cend(),
                             [&](const QRect& at) { return at.contains(spot); }))
                return spot;
        }
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<DesktopSession>();
        QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
        write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                        "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                        "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        for (const char* name : {"facture-avril.pdf", "facture-mai.pdf", "facture-juin.txt",
                                 "facture-eau.csv", "facture-gaz.txt"})
            write(QStringLiteral("Téléchargements/") + QLatin1String(name), "une facture\n");
        // Documents that are no documents, which sorting by type takes out to folders of their own.
        for (const char* name : {"vacances.jpg", "chanson.mp3", "film.mp4", "sauvegarde.zip"})
            write(QStringLiteral("Documents/") + QLatin1String(name), "pas un document\n");
        // A big folder: planning its petals takes a while, which the preview must wait out.
        for (int i = 0; i < 3000; ++i)
            write(QStringLiteral("Gros/fichier-%1.%2")
                      .arg(i, 4, 10, QLatin1Char('0'))
                      .arg(i % 3 ? "txt" : "csv"),
                  QByteArray::number(i));
        // The application that opens folders, for this session only.
        if (kFileManager.isEmpty()) {
            write(".local/share/applications/rien.desktop", "[Desktop Entry]\nType=Application\nName=Rien\n"
                                                            "Exec=true %U\nMimeType=inode/directory;\n");
        }
        const QByteArray opener =
            kFileManager.isEmpty() ? "rien.desktop" : kFileManager.toUtf8() + ".desktop";
        write(".config/mimeapps.list", "[Default Applications]\ninode/directory=" + opener + '\n');
        QProcess query;
        query.setProcessEnvironment(m_session->environment());
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
        QVERIFY2(query.waitForFinished(15000) && query.readAllStandardOutput().trimmed() == opener,
                 "xdg-mime does not name the session's file manager: install scripts/debian-packages.txt");

        m_session->setVariable(QStringLiteral("QT_LOGGING_RULES"),
                               QStringLiteral("quorvane.messages.info=true;quorvane.touches.debug=true;"
                                              "quorvane.panneaux.debug=true"));
        m_session->setVariable(QStringLiteral("QT_MESSAGE_PATTERN"),
                               QStringLiteral("%{time boot} %{category}: %{message}"));
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400")}));
        m_quorvane = m_session->startWithTray();
        QVERIFY(m_quorvane);

        m_recorder = std::make_unique<KeyRecorder>();
        m_recorder->setWindowTitle(kRecorderTitle);
        m_recorder->setGeometry(100, 100, 500, 60);
        m_recorder->show();
        QVERIFY(waitFor(kRecorderTitle, true));
    }

    void cleanupTestCase()
    {
        if (m_quorvane && m_quorvane->isRunning())
            QVERIFY2(DesktopSession::quitBySigterm(*m_quorvane).isEmpty(),
                     qPrintable(m_quorvane->describe()));
    }

    void init()
    {
        const QLatin1String function(QTest::currentTestFunction());
        const QString roads = function == QLatin1String("leavingClosesEveryPanel") ? QStringLiteral("leaving")
                              : function == QLatin1String("mainWindowClosesEveryPanel")
                                  ? QStringLiteral("mainWindow")
                                  : QString();
        if (roads != kRoads)
            QSKIP("run by another registration of this test");
    }

    void cleanup()
    {
        // What Quorvane made of the last keys and focus changes, for a road that went wrong: the
        // failure's own message is cut short.
        if (QTest::currentTestFailed() && m_quorvane) {
            const QStringList said = m_quorvane->standardError().split(QLatin1Char('\n'));
            for (const QString& line : said.mid(std::max<qsizetype>(0, said.size() - 200)))
                qInfo().noquote() << line;
        }
        QVERIFY(closeAll());
    }

    void roads_data()
    {
        QTest::addColumn<QString>("road");
        // Whether the road shows a folder in the file manager, whose window then takes the keyboard.
        QTest::addColumn<bool>("showsFolder");
        QTest::newRow("search button → preview") << "searchButton" << false;
        QTest::newRow("search button → preview → Return → Ctrl+Z") << "searchUndo" << false;
        QTest::newRow("search Return → rosette → petal number → preview") << "searchReturn" << true;
        QTest::newRow("tray folder → rosette → petal number → Return → Ctrl+Z") << "trayUndo" << true;
        QTest::newRow("tray folder → rosette → petal number → preview") << "trayFolder" << true;
        QTest::newRow("hot key over the main window → rosette") << "mainRosace" << false;
        QTest::newRow("hot key over the main window → search") << "mainSearch" << false;
        QTest::newRow("petal on 3,000 files → preview") << "bigFolder" << false;
    }

    // Each road reaches its panel every time, and the panel stays until it is closed.
    void roads()
    {
        QFETCH(QString, road);
        QFETCH(bool, showsFolder);
        if (!showsFolder && !kFileManager.isEmpty())
            QSKIP(kNoFileManagerPart);
        // Without a file manager the keyboard goes back as it does from the search window.
        if (road == QLatin1String("trayUndo") && kFileManager.isEmpty())
            QSKIP("no file manager's window for the keyboard to go back to");
        if (road.startsWith(QLatin1String("main"))) {
            QCOMPARE(m_session->chooseInTrayMenu(QStringLiteral("Ouvrir Quorvane…")), QString());
            QVERIFY2(waitFor(kMainTitle, true), qPrintable(m_quorvane->describe()));
        }
        for (int round = 0; round < kRepeats; ++round) {
            QString reached;
            if (road == QLatin1String("searchButton")) {
                QVERIFY2(searchInvoices(), qPrintable(failure("no results", round)));
                QVERIFY(clickFirstPetalButton());
                reached = kPreviewTitle;
            } else if (road == QLatin1String("searchUndo")) {
                // From the window the person works in, to which the keyboard goes back once the
                // preview has gone.
                const FolderKeeper keeper(home(QStringLiteral("Téléchargements")));
                QVERIFY(activate(kRecorderTitle));
                m_recorder->keys.clear();
                QVERIFY2(searchInvoices(), qPrintable(failure("no results", round)));
                QVERIFY(clickFirstPetalButton());
                const QString undone = runThenUndo(
                    home(QStringLiteral("Téléchargements")), keeper.before(),
                    [this] { return activeWindow() == QString::number(m_recorder->winId()); }, round);
                QVERIFY2(undone.isEmpty(), qPrintable(undone));
            } else if (road == QLatin1String("searchReturn") || road.startsWith(QLatin1String("tray"))) {
                const QString folder = road == QLatin1String("trayUndo") ? QStringLiteral("Documents")
                                                                         : QStringLiteral("Téléchargements");
                const FolderKeeper keeper(home(folder));
                m_recorder->keys.clear();
                const int shown = fileManagerWindowCount();
                if (road == QLatin1String("searchReturn")) {
                    QVERIFY2(searchInvoices(), qPrintable(failure("no results", round)));
                    // To the list, then the rosette on the checked files, shown in the file manager.
                    QVERIFY(press(QStringLiteral("Return")));
                    QVERIFY(press(QStringLiteral("Return")));
                } else {
                    QCOMPARE(m_session->chooseInTrayMenu(folder), QString());
                }
                QVERIFY2(waitFor(kRosaceTitle, true, 20000), qPrintable(failure("no rosette", round)));
                const QString kept = rosetteKeepsKeyboard(shown, round);
                QVERIFY2(kept.isEmpty(), qPrintable(kept));
                QVERIFY2(choosePetalOne(), qPrintable(failure("no preview", round)));
                if (road != QLatin1String("trayUndo")) {
                    reached = kPreviewTitle;
                } else {
                    // The keyboard goes back to the file manager's window, which came at Quorvane's
                    // asking: no other application the person went to.
                    const QString undone =
                        runThenUndo(home(folder), keeper.before(), fileManagerHasKeyboard, round);
                    QVERIFY2(undone.isEmpty(), qPrintable(undone));
                }
            } else if (road == QLatin1String("mainRosace") || road == QLatin1String("mainSearch")) {
                QVERIFY(activate(kMainTitle));
                QVERIFY(press(road == QLatin1String("mainRosace") ? QStringLiteral("ctrl+alt+space")
                                                                  : QStringLiteral("ctrl+alt+shift+space")));
                reached = road == QLatin1String("mainRosace") ? kRosaceTitle : kResultsTitle;
            } else {
                QCOMPARE(m_session->runSecond({QStringLiteral("--"), home(QStringLiteral("Gros"))}),
                         QString());
                QVERIFY2(waitFor(kRosaceTitle, true), qPrintable(failure("no rosette", round)));
                QVERIFY2(choosePetalOne(), qPrintable(failure("no preview", round)));
                reached = kPreviewTitle;
            }
            if (!reached.isEmpty()) {
                QVERIFY2(waitFor(reached, true, 20000), qPrintable(failure(reached + " not shown", round)));
                QVERIFY2(stays(reached), qPrintable(failure(reached + " closed at once", round)));
                if (round == 0) {
                    const QString entry = taskbarEntry(reached);
                    QVERIFY2(entry.isEmpty(), qPrintable(entry));
                }
            }
            QVERIFY2(closeAll(), qPrintable(failure("panels left open", round)));
        }
    }

    void panelOverPanel_data()
    {
        // The keys pressed one after the other, each once the panel before has the keyboard: the
        // rosette's and the search window's, and Escape.
        QTest::addColumn<QStringList>("keys");
        const QString rosette = QStringLiteral("ctrl+alt+space");
        const QString search = QStringLiteral("ctrl+alt+shift+space");
        const QString escape = QStringLiteral("Escape");
        QTest::newRow("search, rosette, Escape") << QStringList{search, rosette, escape};
        QTest::newRow("search, rosette, another window") << QStringList{search, rosette};
        QTest::newRow("search, rosette, rosette's key again") << QStringList{search, rosette, rosette};
        QTest::newRow("rosette, search") << QStringList{rosette, search};
    }

    // A panel opened over another one of ours has the keyboard and the other one goes: left on
    // screen without the keyboard, nothing would close it. Whatever the person does next, once they
    // are in another window no panel of ours is left on screen.
    void panelOverPanel()
    {
        if (!kFileManager.isEmpty())
            QSKIP(kNoFileManagerPart);
        QFETCH(QStringList, keys);
        const QMap<QString, QString> panelOf{{QStringLiteral("ctrl+alt+space"), kRosaceTitle},
                                             {QStringLiteral("ctrl+alt+shift+space"), kResultsTitle}};
        for (int round = 0; round < kRepeats; ++round) {
            QVERIFY(activate(kRecorderTitle));
            QString open; // the panel that has the keyboard
            for (const QString& key : keys) {
                QVERIFY(press(key));
                const QString opened = panelOf.value(key);
                if (opened.isEmpty() || opened == open) {
                    // Escape, or the open panel's own key: it closes.
                    QVERIFY2(waitFor(open, false, 10000),
                             qPrintable(failure(QStringLiteral("%1 stayed after %2").arg(open, key), round)));
                    open.clear();
                    continue;
                }
                QVERIFY2(QTest::qWaitFor([&] { return hasKeyboard(opened); }, kStartTimeoutMs),
                         qPrintable(failure(opened + " not there with the keyboard", round)));
                if (!open.isEmpty()) {
                    QVERIFY2(
                        waitFor(open, false, 10000),
                        qPrintable(failure(QStringLiteral("%1 stayed under %2").arg(open, opened), round)));
                }
                open = opened;
            }
            QVERIFY(activate(kRecorderTitle));
            QVERIFY2(QTest::qWaitFor([] { return std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible); },
                                     10000),
                     qPrintable(failure(QStringLiteral("a panel stayed once another window had the keyboard"),
                                        round)));
        }
    }

    void leavingClosesEveryPanel_data()
    {
        QTest::addColumn<QString>("road");
        // The panel that must keep the keyboard and stay until another window is activated; none
        // where the road itself sends the keyboard elsewhere.
        QTest::addColumn<QString>("kept");
        // The keyboard goes to another application: the panel goes, with Quick Look over it.
        QTest::newRow("rosette, petal → preview, another window") << "preview" << kPreviewTitle;
        QTest::newRow("preview, Quick Look, another window") << "previewQuickLook" << kPreviewTitle;
        QTest::newRow("search, petal button → preview, another window") << "searchPreview" << kPreviewTitle;
        QTest::newRow("command bar, phrase, Return → preview, another window")
            << "barPreview" << kPreviewTitle;
        // The search key does nothing over a preview: the preview keeps the keyboard it had for the
        // key's hold, and no search window is left behind it.
        QTest::newRow("preview, search key, another window") << "previewSearch" << kPreviewTitle;
        // A dialog of ours waits for an answer: the key brings it forward and opens no panel.
        QTest::newRow("folder dialog, rosette key, Escape") << "dialog:rosette" << QString();
        QTest::newRow("folder dialog, search key, Escape") << "dialog:search" << QString();
        // Rows that keep their panel: a window that only tells, or a hand-over to the panel shown
        // in place of the one that had the keyboard.
        QTest::newRow("search, Quick Look") << "searchQuickLook" << kResultsTitle;
        QTest::newRow("rosette, space → command bar") << "rosetteBar" << kBarTitle;
    }

    // No panel of ours stays on screen without the keyboard once the keyboard went elsewhere,
    // whichever way it went: each road ends with another application's window activated and no panel
    // of ours left; a panel the road must keep has the keyboard and stays until then.
    void leavingClosesEveryPanel()
    {
        if (!kFileManager.isEmpty())
            QSKIP(kNoFileManagerPart);
        QFETCH(QString, road);
        QFETCH(QString, kept);
        const QString rosetteKey = QStringLiteral("ctrl+alt+space");
        const QString searchKey = QStringLiteral("ctrl+alt+shift+space");
        const auto quickLookShown = [] { return !visibleWindowsStartingWith(kQuickLookStart).isEmpty(); };
        for (int round = 0; round < kRepeats; ++round) {
            const FolderKeeper keeper(home(QStringLiteral("Documents")));
            QVERIFY(activate(kRecorderTitle));
            if (road == QLatin1String("preview")) {
                const QString opened = openPanel(QStringLiteral("preview"), round);
                QVERIFY2(opened.isEmpty(), qPrintable(opened));
            } else if (road == QLatin1String("previewQuickLook")) {
                const QString opened = openPanel(QStringLiteral("preview"), round);
                QVERIFY2(opened.isEmpty(), qPrintable(opened));
                // Onto the first file, then Quick Look beside the preview, which keeps the keyboard.
                QVERIFY(press(QStringLiteral("Down")));
                QVERIFY(press(QStringLiteral("Down")));
                QVERIFY(press(QStringLiteral("ctrl+y")));
                QVERIFY2(QTest::qWaitFor(quickLookShown, 10000), qPrintable(failure("no Quick Look", round)));
            } else if (road == QLatin1String("searchPreview")) {
                QVERIFY2(searchInvoices(), qPrintable(failure("no results", round)));
                QVERIFY(clickFirstPetalButton());
            } else if (road == QLatin1String("barPreview")) {
                // The rosette on a folder, then its command bar: a petal's name and Return.
                QCOMPARE(m_session->runSecond({QStringLiteral("--"), home(QStringLiteral("Documents"))}),
                         QString());
                QVERIFY2(QTest::qWaitFor([] { return hasKeyboard(kRosaceTitle); }, kStartTimeoutMs),
                         qPrintable(failure("no rosette with the keyboard", round)));
                QVERIFY(press(QStringLiteral("space")));
                QVERIFY2(QTest::qWaitFor([] { return hasKeyboard(kBarTitle); }, kStartTimeoutMs),
                         qPrintable(failure("no command bar with the keyboard", round)));
                QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                                 QStringLiteral("par date")}));
                QTest::qWait(300);
                QVERIFY(press(QStringLiteral("Return")));
            } else if (road == QLatin1String("previewSearch")) {
                const QString opened = openPanel(QStringLiteral("preview"), round);
                QVERIFY2(opened.isEmpty(), qPrintable(opened));
                const QString said = m_quorvane->standardError();
                QVERIFY(press(searchKey));
                // Heard (the trail names the key's role); the preview must keep the keyboard after it.
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 return m_quorvane->standardError()
                                     .mid(said.size())
                                     .contains(QStringLiteral("global key"));
                             },
                             kStartTimeoutMs),
                         qPrintable(failure("the search key was not heard", round)));
                QVERIFY2(!isVisible(kResultsTitle),
                         qPrintable(failure("a search window over the preview", round)));
            } else if (road.startsWith(QLatin1String("dialog:"))) {
                QCOMPARE(m_session->chooseInTrayMenu(QStringLiteral("Autre dossier…")), QString());
                QVERIFY2(
                    QTest::qWaitFor([] { return !visibleWindowsStartingWith(kFolderDialogStart).isEmpty(); },
                                    kStartTimeoutMs),
                    qPrintable(failure("no folder dialog", round)));
                const QString dialog = visibleWindowsStartingWith(kFolderDialogStart).value(0);
                QVERIFY(QTest::qWaitFor([&] { return activeWindow() == dialog; }, kStartTimeoutMs));
                const bool rosette = road.endsWith(QLatin1String("rosette"));
                const QString said = m_quorvane->standardError();
                QVERIFY(press(rosette ? rosetteKey : searchKey));
                // Quorvane heard the key (its trail says so) and showed no panel: the dialog keeps
                // the keyboard.
                const auto heard = [&] {
                    return m_quorvane->standardError()
                        .mid(said.size())
                        .contains(QStringLiteral("waits for an answer"));
                };
                QVERIFY2(
                    QTest::qWaitFor(
                        [&] { return heard() || std::any_of(kPanels.cbegin(), kPanels.cend(), isVisible); },
                        kStartTimeoutMs),
                    qPrintable(failure("the key was not heard", round)));
                QVERIFY2(std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible),
                         qPrintable(failure("a panel was shown under the dialog", round)));
                QCOMPARE(activeWindow(), dialog);
                QVERIFY(press(QStringLiteral("Escape")));
                QVERIFY2(QTest::qWaitFor(
                             [] { return visibleWindowsStartingWith(kFolderDialogStart).isEmpty(); }, 10000),
                         qPrintable(failure("the dialog stayed", round)));
                QVERIFY2(std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible),
                         qPrintable(failure("a panel came once the dialog went", round)));
            } else if (road == QLatin1String("searchQuickLook")) {
                QVERIFY2(searchInvoices(), qPrintable(failure("no results", round)));
                QVERIFY(press(QStringLiteral("Return")));
                QVERIFY(press(QStringLiteral("Down")));
                QVERIFY(press(QStringLiteral("ctrl+y")));
                QVERIFY2(QTest::qWaitFor(quickLookShown, 10000), qPrintable(failure("no Quick Look", round)));
            } else if (road == QLatin1String("rosetteBar")) {
                const QString opened = openPanel(QStringLiteral("bar"), round);
                QVERIFY2(opened.isEmpty(), qPrintable(opened));
                QVERIFY2(
                    waitFor(kRosaceTitle, false, 10000),
                    qPrintable(failure(QStringLiteral("the rosette stayed under the command bar"), round)));
            } else {
                QFAIL(qPrintable(QStringLiteral("no road ") + road));
            }
            if (!kept.isEmpty()) {
                QVERIFY2(QTest::qWaitFor([&] { return hasKeyboard(kept); }, kStartTimeoutMs),
                         qPrintable(failure(kept + " not there with the keyboard", round)));
                QVERIFY2(stays(kept) && hasKeyboard(kept),
                         qPrintable(failure(kept + " lost the keyboard", round)));
                if (road.endsWith(QLatin1String("QuickLook")))
                    QVERIFY2(quickLookShown(), qPrintable(failure("Quick Look went", round)));
            }
            QVERIFY(activate(kRecorderTitle));
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible) &&
                                    !quickLookShown();
                         },
                         10000),
                     qPrintable(failure(QStringLiteral("a panel stayed once another window had the keyboard"),
                                        round)));
        }
    }

    void mainWindowClosesEveryPanel_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("click");
        for (const char* panel : {"search", "rosette", "bar", "preview"}) {
            QTest::addRow("%s, « Ouvrir Quorvane… » from the tray", panel) << QString(panel) << false;
            QTest::addRow("%s over the main window, a click on the main window", panel)
                << QString(panel) << true;
        }
    }

    // Our own main window that takes the keyboard, opened from the tray over a panel or clicked
    // under it, leaves no panel on screen, as another application's window does not.
    void mainWindowClosesEveryPanel()
    {
        if (!kFileManager.isEmpty())
            QSKIP(kNoFileManagerPart);
        QFETCH(QString, panel);
        QFETCH(bool, click);
        const auto openMain = [&] {
            return m_session->chooseInTrayMenu(QStringLiteral("Ouvrir Quorvane…")).isEmpty() &&
                   QTest::qWaitFor([] { return hasKeyboard(kMainTitle); }, kStartTimeoutMs);
        };
        for (int round = 0; round < kRepeats; ++round) {
            const FolderKeeper keeper(home(QStringLiteral("Documents")));
            QVERIFY(activate(kRecorderTitle));
            if (click)
                QVERIFY2(openMain(), qPrintable(failure("no main window with the keyboard", round)));
            const QString opened = openPanel(panel, round);
            QVERIFY2(opened.isEmpty(), qPrintable(opened));
            if (click) {
                // On the main window, where no panel covers it.
                const std::optional<QPoint> spot = uncoveredSpot(kMainTitle);
                QVERIFY2(spot, qPrintable(failure("the main window is all covered", round)));
                QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(spot->x()),
                                 QString::number(spot->y()), QStringLiteral("click"), QStringLiteral("1")}));
                QVERIFY2(QTest::qWaitFor([] { return hasKeyboard(kMainTitle); }, kStartTimeoutMs),
                         qPrintable(failure("the click gave the main window no keyboard", round)));
            } else {
                QVERIFY2(openMain(), qPrintable(failure("no main window with the keyboard", round)));
            }
            QVERIFY2(QTest::qWaitFor([] { return std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible); },
                                     10000),
                     qPrintable(failure(QStringLiteral("a panel stayed over the main window"), round)));
            // Its close button, through the window manager.
            QVERIFY(press(QStringLiteral("alt+F4")));
            QVERIFY2(waitFor(kMainTitle, false, 10000), qPrintable(failure("the main window stayed", round)));
            QVERIFY(activate(kRecorderTitle));
            QVERIFY2(std::none_of(kPanels.cbegin(), kPanels.cend(), isVisible),
                     qPrintable(failure(QStringLiteral("a panel came back"), round)));
        }
    }

    void reopenedPanelsCloseWhenLeft_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("gapMs");
        for (const int gap : {30, 100, 300}) {
            QTest::addRow("rosette, pressed again %d ms after it closed", gap)
                << kRosaceTitle << QStringLiteral("ctrl+alt+space") << gap;
            QTest::addRow("search window, pressed again %d ms after it closed", gap)
                << kResultsTitle << QStringLiteral("ctrl+alt+shift+space") << gap;
        }
    }

    // A panel closed with its key and opened again by the next press keeps the keyboard, and
    // closes once the person goes to another window, whatever the time between the two presses.
    void reopenedPanelsCloseWhenLeft()
    {
        if (!kFileManager.isEmpty())
            QSKIP(kNoFileManagerPart);
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(int, gapMs);
        // What Quorvane says as it hides the panel, and as the panel becomes its active window.
        const QString hidden = QStringLiteral("\"%1\" hidden").arg(title);
        const QString activated = QStringLiteral("\"%1\" QEvent::WindowActivate").arg(title);
        for (int round = 0; round < kRepeats; ++round) {
            QVERIFY(activate(kRecorderTitle));
            QVERIFY(press(key));
            QVERIFY2(QTest::qWaitFor([&] { return hasKeyboard(title); }, kStartTimeoutMs),
                     qPrintable(failure(title + " not there with the keyboard", round)));
            const qsizetype hiddenBefore = m_quorvane->standardError().count(hidden);
            // Each combination's keys at once, the gap between the two presses its own.
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), key,
                             QStringLiteral("sleep"), QString::number(gapMs / 1000.0), QStringLiteral("key"),
                             QStringLiteral("--delay"), QStringLiteral("0"), key}));
            // Opened again: Quorvane made the panel active after it hid it, and the window manager
            // gives it the keyboard. The panel keeps its window, so the window manager's word alone
            // may still be about the panel before it closed: another window activated then comes
            // before the panel is shown again, which rightly takes the keyboard after it.
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             const QString trail = m_quorvane->standardError();
                             return trail.count(hidden) > hiddenBefore &&
                                    trail.lastIndexOf(activated) > trail.lastIndexOf(hidden) &&
                                    hasKeyboard(title);
                         },
                         kStartTimeoutMs),
                     qPrintable(failure(title + " not closed then opened again with the keyboard", round)));
            QVERIFY(activate(kRecorderTitle));
            QVERIFY2(waitFor(title, false, 10000),
                     qPrintable(failure(title + " stayed once another window had the keyboard", round)));
        }
    }

    // The rosette key then a phrase typed at once: the rosette hands the first letter to the
    // command bar, and every letter after it reaches the bar, none the window underneath.
    void typedPhraseReachesTheBar()
    {
        if (!kFileManager.isEmpty())
            QSKIP(kNoFileManagerPart);
        const QString phrase = QStringLiteral("tri par date");
        QCOMPARE(phrase.size(), 12);
        for (int round = 0; round < kRepeats; ++round) {
            m_recorder->clear();
            m_recorder->keys.clear();
            QVERIFY(activate(kRecorderTitle));
            QVERIFY(QTest::qWaitFor([&] { return m_recorder->isActiveWindow(); }, 5000));
            QGuiApplication::clipboard()->clear();
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                             QStringLiteral("ctrl+alt+space"), QStringLiteral("type"),
                             QStringLiteral("--delay"), QStringLiteral("0"), phrase}));
            QVERIFY2(waitFor(kBarTitle, true, 20000), qPrintable(failure("no command bar", round)));
            if (round == 0) {
                const QString entry = taskbarEntry(kBarTitle);
                QVERIFY2(entry.isEmpty(), qPrintable(entry));
            }
            // What the bar's field holds, through the clipboard.
            QVERIFY(press(QStringLiteral("ctrl+a")));
            QVERIFY(press(QStringLiteral("ctrl+c")));
            QVERIFY2(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == phrase; }, 10000),
                     qPrintable(failure(
                         QStringLiteral("the bar holds « %1 »").arg(QGuiApplication::clipboard()->text()),
                         round)));
            QVERIFY2(
                m_recorder->keys.isEmpty(),
                qPrintable(failure(
                    QStringLiteral("the window underneath got %1").arg(m_recorder->keys.join(' ')), round)));
            QVERIFY(closeAll());
        }
    }
};

QTEST_MAIN(PanelsKeyboardX11Test)
#include "tst_panels_keyboard_x11.moc"
