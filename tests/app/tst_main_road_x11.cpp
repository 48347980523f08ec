// The main road as a person takes it, with the real `quorvane` on an X server with a window
// manager: a folder of real files handed over as the file manager's context action does, a petal
// chosen by its digit, the preview validated with Return, the result toast, then Ctrl+Z or the
// toast's "Annuler"; the files on
// disk are checked after the run against what the journal says was done, and after the undo
// against the folder as it was. Screenshots of each step go to the test output folder.
#include "DesktopSession.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <csignal>
#include <memory>

using namespace quorvane::test;

namespace {

const QString kRosaceTitle = QStringLiteral("Quorvane — rosace");
const QString kPreviewTitle = QStringLiteral("Quorvane — aperçu");
const QString kToastTitle = QStringLiteral("Quorvane — message");

// What a folder holds: each item's path below it, with the hash of its bytes (folders: "/").
using Snapshot = QMap<QString, QByteArray>;

QByteArray hashOf(const QString& file)
{
    QFile input(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!input.open(QIODevice::ReadOnly) || !hash.addData(&input))
        return QByteArrayLiteral("unreadable");
    return hash.result().toHex();
}

Snapshot snapshot(const QString& folder)
{
    Snapshot items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(folder.size() + 1);
        items.insert(relative, it.fileInfo().isDir() ? QByteArrayLiteral("/") : hashOf(path));
    }
    return items;
}

// What differs between two snapshots, for a failure message.
QString differences(const Snapshot& expected, const Snapshot& actual)
{
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (actual.value(it.key()) != it.value())
            lines << (actual.contains(it.key()) ? "changed: " : "missing: ") + it.key();
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        if (!expected.contains(it.key()))
            lines << "added: " + it.key();
    return lines.join('\n');
}

bool run(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess tool;
    if (!folder.isEmpty())
        tool.setWorkingDirectory(folder);
    tool.start(program, arguments);
    return tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool press(const QString& keys)
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys})
        .has_value();
}

bool waitForWindow(const QString& title, bool visible, int timeoutMs = kStartTimeoutMs)
{
    return QTest::qWaitFor([&] { return visibleWindows(title).isEmpty() != visible; }, timeoutMs);
}

// One step of the journal's newest run.
struct JournalStep
{
    QString kind;
    QString source;
    QString destination;
    QString state;
};

QList<JournalStep> newestRunSteps(const QString& journal)
{
    QList<JournalStep> steps;
    // The program writes the journal meanwhile: a read that meets its lock waits a while, and one
    // that still fails reads nothing, for the caller to try again.
    try {
        SQLite::Database database(journal.toStdString(), SQLite::OPEN_READONLY, 5000);
        SQLite::Statement query(database, "SELECT kind, source, IFNULL(destination, ''), state FROM step "
                                          "WHERE runId = (SELECT MAX(id) FROM run) ORDER BY id");
        while (query.executeStep())
            steps.append({QString::fromStdString(query.getColumn(0).getString()),
                          QString::fromStdString(query.getColumn(1).getString()),
                          QString::fromStdString(query.getColumn(2).getString()),
                          QString::fromStdString(query.getColumn(3).getString())});
    } catch (const SQLite::Exception& error) {
        qWarning() << "journal not read:" << error.what();
        return {};
    }
    return steps;
}

// The folder `before` once the journal's steps are done: each move's file at its destination, each
// created folder there; a step still started or failed leaves things as they were.
Snapshot expectedAfter(const QString& folder, const Snapshot& before, const QList<JournalStep>& steps)
{
    Snapshot expected = before;
    const auto below = [&folder](const QString& path) { return path.mid(folder.size() + 1); };
    for (const JournalStep& step : steps) {
        if (step.state != "done")
            continue;
        if (step.kind == "createDirectory")
            expected.insert(below(step.source), "/");
        else if (step.kind == "move")
            expected.insert(below(step.destination), expected.take(below(step.source)));
    }
    return expected;
}

} // namespace

class MainRoadX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<DesktopSession> m_session;
    std::unique_ptr<Quorvane> m_quorvane;
    QTemporaryDir m_mixed; // the mixed folder, made once and copied for each test

    QString home() const { return m_session->tree().path(QStringLiteral("home")); }
    QString journal() const { return home() + QStringLiteral("/.local/share/Quorvane/journal.sqlite"); }
    QString trashFiles() const { return home() + QStringLiteral("/.local/share/Trash/files"); }

    // About fifty files of every kind a download folder holds, made by the programs that make them:
    // photos and captures by ImageMagick, reports and documents by LibreOffice, archives by zip,
    // installers, notes, tables, and three exact copies.
    static bool makeMixedFolder(const QString& folder)
    {
        QDir().mkpath(folder);
        for (int i = 1; i <= 12; ++i)
            if (!run(QStringLiteral("convert"),
                     {"-size", "320x240", "-seed", QString::number(i), "plasma:fractal",
                      folder + QStringLiteral("/photo-%1.jpg").arg(i)}))
                return false;
        for (int i = 1; i <= 4; ++i)
            if (!run(QStringLiteral("convert"),
                     {"-size", "200x150",
                      QStringLiteral("gradient:blue-%1")
                          .arg(QStringList{"yellow", "red", "green", "orange"}[i - 1]),
                      folder + QStringLiteral("/capture-%1.png").arg(i)}))
                return false;
        if (!run(QStringLiteral("convert"),
                 {"-size", "64x64", "pattern:checkerboard", folder + "/icone.gif"}))
            return false;

        // Reports and letters: text made into PDF, Word and OpenDocument by LibreOffice, in one go.
        QTemporaryDir sources;
        QStringList texts;
        for (const QString name :
             {"rapport-annuel", "facture-mars", "devis-cuisine", "contrat-bail", "lettre", "compte-rendu"}) {
            QFile text(sources.filePath(name + ".txt"));
            if (!text.open(QIODevice::WriteOnly))
                return false;
            text.write(QStringLiteral("%1\n\nCe document a été écrit pour les essais de Quorvane.\n")
                           .arg(name)
                           .toUtf8());
            texts << text.fileName();
        }
        const QString profile = "-env:UserInstallation=file://" + sources.filePath("profil");
        if (!run(QStringLiteral("soffice"),
                 QStringList{profile, "--headless", "--convert-to", "pdf", "--outdir", folder} +
                     texts.mid(0, 4)) ||
            !run(QStringLiteral("soffice"),
                 {profile, "--headless", "--convert-to", "docx", "--outdir", folder, texts[4]}) ||
            !run(QStringLiteral("soffice"),
                 {profile, "--headless", "--convert-to", "odt", "--outdir", folder, texts[5]}))
            return false;

        const auto write = [&folder](const QString& name, const QByteArray& bytes) {
            QFile file(folder + '/' + name);
            return file.open(QIODevice::NewOnly) && file.write(bytes) == bytes.size();
        };
        bool written = true;
        for (int i = 1; i <= 14; ++i)
            written &= write(QStringLiteral("note-%1.txt").arg(i),
                             QByteArray("Note ") + QByteArray::number(i) + '\n');
        written &= write("liste-courses.md", "# Courses\n- pain\n- lait\n");
        written &= write("lisez-moi.md", "# Lisez-moi\n");
        written &= write("budget.csv", "mois;montant\njanvier;1200\n");
        written &= write("contacts.csv", "nom;courriel\nAline;aline@example.org\n");
        // Installers by their names, with bytes of their own.
        written &= write("outil_1.0_amd64.deb", QByteArray(20000, 'd'));
        written &= write("Editeur-2.3-x86_64.AppImage", QByteArray(30000, 'a'));
        written &= write("Lecteur-0.9.AppImage", QByteArray(25000, 'l'));
        written &= write("pilote_2.1_amd64.deb", QByteArray(15000, 'p'));
        if (!written)
            return false;
        if (!run(QStringLiteral("zip"), {"-q", "notes.zip", "note-1.txt", "note-2.txt"}, folder) ||
            !run(QStringLiteral("zip"), {"-q", "photos.zip", "photo-1.jpg"}, folder))
            return false;
        // Exact copies, as a browser names a file downloaded twice.
        return QFile::copy(folder + "/photo-1.jpg", folder + "/photo-1 (1).jpg") &&
               QFile::copy(folder + "/rapport-annuel.pdf", folder + "/rapport-annuel (1).pdf") &&
               QFile::copy(folder + "/note-3.txt", folder + "/note-3 (2).txt");
    }

    // Hands the folder over as the file manager's context action does and waits for the rosette.
    QString openRosetteOn(const QString& folder)
    {
        const QString handed = m_session->runSecond({folder});
        if (!handed.isEmpty())
            return handed;
        if (!waitForWindow(kRosaceTitle, true, 20000))
            return QStringLiteral("no rosette; ") + m_quorvane->describe();
        QTest::qWait(800); // the entrance, before the picture
        return QString();
    }

    // Chooses the petal by its digit, validates the preview with Return and waits for the result.
    QString chooseAndValidate(const QString& digit, const QString& shotPrefix)
    {
        if (!press(digit))
            return QStringLiteral("xdotool failed");
        if (!waitForWindow(kPreviewTitle, true))
            return QStringLiteral("no preview; ") + m_quorvane->describe();
        QTest::qWait(500);
        screenshot(shotPrefix + "-2-preview");
        if (!press(QStringLiteral("Return")))
            return QStringLiteral("xdotool failed");
        if (!waitForWindow(kPreviewTitle, false))
            return QStringLiteral("the preview stayed");
        if (!waitForWindow(kToastTitle, true))
            return QStringLiteral("no result toast; ") + m_quorvane->describe();
        return QString();
    }

    // How the person takes the run back while its result toast shows.
    enum class Undo
    {
        ctrlZ,       // the key the toast holds
        annulerClick // a click on the toast's button
    };

    // Takes the run back, then waits until the folder is as it was.
    QString undo(Undo by, const QString& folder, const Snapshot& before, const QString& shotPrefix)
    {
        if (by == Undo::ctrlZ) {
            if (!press(QStringLiteral("ctrl+z")))
                return QStringLiteral("xdotool failed");
        } else {
            const QStringList toasts = visibleWindows(kToastTitle);
            const std::optional<QRect> toast =
                toasts.isEmpty() ? std::nullopt : windowGeometry(toasts.first());
            if (!toast)
                return QStringLiteral("no toast to click");
            // "Annuler" and its hint fill the end of the capsule.
            const QPoint button(toast->right() - 90, toast->center().y());
            if (!runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(button.x()),
                                                     QString::number(button.y()), "click", "1"}))
                return QStringLiteral("xdotool failed");
        }
        const bool restored = QTest::qWaitFor([&] { return snapshot(folder) == before; }, 30000);
        QTest::qWait(300);
        screenshot(shotPrefix + "-4-undone");
        if (!restored)
            return "the folder is not as it was:\n" + differences(before, snapshot(folder)) + '\n' +
                   m_quorvane->describe();
        return QString();
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"xdotool", "import", "dbus-daemon", "convert", "soffice", "zip"})
            QVERIFY2(
                !QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                qPrintable(QStringLiteral("%1 is missing: install scripts/debian-packages.txt").arg(tool)));
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X display (xvfb-run)");
        QVERIFY(makeMixedFolder(m_mixed.filePath("dossier")));
    }

    // A copy of the mixed folder in the user's home.
    QString mixedFolder()
    {
        const QString folder = home() + QStringLiteral("/Téléchargements");
        QDir().mkpath(folder);
        for (const QString& name : QDir(m_mixed.filePath("dossier")).entryList(QDir::Files))
            if (!QFile::copy(m_mixed.filePath("dossier/" + name), folder + '/' + name))
                return QString();
        return folder;
    }

    // A thousand small files of eight kinds on the desk: a run long enough to be stopped midway.
    QString manyFiles()
    {
        const QString folder = home() + QStringLiteral("/Bureau");
        QDir().mkpath(folder);
        static const char* const extensions[] = {"pdf", "jpg", "txt", "csv", "deb", "zip", "md", "png"};
        for (int i = 0; i < 1000; ++i) {
            QFile file(folder + QStringLiteral("/fichier %1.%2").arg(i).arg(extensions[i % 8]));
            if (!file.open(QIODevice::NewOnly) || file.write(QByteArray::number(i)) <= 0)
                return QString();
        }
        return folder;
    }

    void init()
    {
        m_session = std::make_unique<DesktopSession>();
        QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        QVERIFY(runTool(QStringLiteral("xdotool"), {"mousemove", "640", "400"}));
        m_quorvane = m_session->startWithTray();
        QVERIFY(m_quorvane);
    }

    void cleanup()
    {
        if (m_quorvane && m_quorvane->isRunning())
            DesktopSession::quitBySigterm(*m_quorvane);
        m_quorvane.reset();
        m_session.reset();
    }

    // The rosette's hot key opens it where the pointer is (kept whole on the screen near an edge),
    // and Escape puts it away.
    void hotKeyOpensAtThePointer_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::newRow("middle of the screen") << QPoint(640, 512);
        QTest::newRow("near the top left corner") << QPoint(60, 40);
        QTest::newRow("near the bottom right corner") << QPoint(1250, 1000);
    }
    void hotKeyOpensAtThePointer()
    {
        QFETCH(QPoint, pointer);
        QVERIFY(runTool(QStringLiteral("xdotool"),
                        {"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
        QVERIFY(press(QStringLiteral("ctrl+alt+space")));
        QVERIFY2(waitForWindow(kRosaceTitle, true, 20000), qPrintable(m_quorvane->describe()));
        QTest::qWait(800);
        const QString tag = QString::number(pointer.x()) + 'x' + QString::number(pointer.y());
        screenshot("main_road-hot-key-" + tag);
        const std::optional<QRect> panel = windowGeometry(visibleWindows(kRosaceTitle).value(0));
        QVERIFY(panel);
        QVERIFY2(QRect(0, 0, 1280, 1024).contains(*panel), qPrintable(tag));
        QVERIFY2(panel->contains(pointer), qPrintable(tag));
        // Away from the edges, the rosette's centre is the pointer.
        if (QRect(300, 300, 680, 424).contains(pointer))
            QVERIFY2((panel->center() - pointer).manhattanLength() <= 2, qPrintable(tag));
        QVERIFY(press(QStringLiteral("Escape")));
        QVERIFY2(waitForWindow(kRosaceTitle, false, 10000), qPrintable(m_quorvane->describe()));
    }

    // "Par catégorie" on a folder of mixed files, then Ctrl+Z.
    void tidyByCategoryThenUndo()
    {
        const QString folder = mixedFolder();
        QVERIFY(!folder.isEmpty());
        const Snapshot before = snapshot(folder);
        QVERIFY2(before.size() >= 50, qPrintable(QString::number(before.size())));

        const QString opened = openRosetteOn(folder);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        screenshot("main_road-category-1-rosace");
        const QString validated = chooseAndValidate(QStringLiteral("1"), "main_road-category");
        QVERIFY2(validated.isEmpty(), qPrintable(validated));

        // Every file is where the journal says it went, with its bytes, or where it was.
        Snapshot expected;
        QList<JournalStep> steps;
        const bool finished = QTest::qWaitFor(
            [&] {
                steps = newestRunSteps(journal());
                expected = expectedAfter(folder, before, steps);
                return !steps.isEmpty() && snapshot(folder) == expected;
            },
            30000);
        QVERIFY2(finished, qPrintable(differences(expected, snapshot(folder))));
        screenshot("main_road-category-3-result");
        int moved = 0;
        for (const JournalStep& step : steps) {
            QVERIFY2(step.kind == "createDirectory" || step.kind == "move", qPrintable(step.kind));
            QCOMPARE(step.state, QStringLiteral("done"));
            moved += step.kind == "move" ? 1 : 0;
        }
        QVERIFY2(moved >= 45, qPrintable(QString::number(moved)));

        const QString undone = undo(Undo::ctrlZ, folder, before, "main_road-category");
        QVERIFY2(undone.isEmpty(), qPrintable(undone));
    }

    // "Doublons": the copies go to the Trash, and "Annuler" brings them back.
    void binDuplicatesThenUndo()
    {
        const QString folder = mixedFolder();
        QVERIFY(!folder.isEmpty());
        const Snapshot before = snapshot(folder);

        const QString opened = openRosetteOn(folder);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        const QString validated = chooseAndValidate(QStringLiteral("5"), "main_road-duplicates");
        QVERIFY2(validated.isEmpty(), qPrintable(validated));

        // Three files went, one of each pair, and the Trash holds the same bytes.
        QVERIFY(QTest::qWaitFor([&] { return snapshot(folder).size() == before.size() - 3; }, 30000));
        screenshot("main_road-duplicates-3-result");
        const Snapshot after = snapshot(folder);
        QStringList gone;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key()))
                gone << it.key();
        QCOMPARE(gone.size(), 3);
        QCOMPARE(after.size(), before.size() - 3);
        QMultiMap<QByteArray, QString> binned;
        const Snapshot trash = snapshot(trashFiles());
        for (auto it = trash.cbegin(); it != trash.cend(); ++it)
            binned.insert(it.value(), it.key());
        for (const QString& name : gone) {
            QVERIFY2(binned.contains(before[name]), qPrintable(name + " is not in the Trash"));
            QVERIFY2(after.values().contains(before[name]), qPrintable(name + " left no copy behind"));
        }

        const QString undone = undo(Undo::annulerClick, folder, before, "main_road-duplicates");
        QVERIFY2(undone.isEmpty(), qPrintable(undone));
        QVERIFY(snapshot(trashFiles()).isEmpty());
    }

    // The format sub-ring's JPG on a folder of PNG captures: the copies are real JPEG pictures of
    // the same size, and Ctrl+Z takes them away.
    // Restarts the program with the conversion petal seventh in the user's rosette.
    QString withConversionPetal()
    {
        if (const QString quit = DesktopSession::quitBySigterm(*m_quorvane); !quit.isEmpty())
            return quit;
        {
            QSettings settings(home() + QStringLiteral("/.config/Quorvane/Quorvane.ini"),
                               QSettings::IniFormat);
            settings.setValue(QStringLiteral("ordreDesPetales"),
                              QStringLiteral("byType,byDate,toSort,rename,duplicates,cleanUp,extensions"));
        }
        m_quorvane = m_session->startWithTray();
        return m_quorvane ? QString() : QStringLiteral("no second start");
    }

    void convertThenUndo()
    {
        const QString restarted = withConversionPetal();
        QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
        const QString folder = home() + QStringLiteral("/Images");
        QDir().mkpath(folder);
        for (const QString& name : QDir(m_mixed.filePath("dossier")).entryList({"*.png"}, QDir::Files))
            QVERIFY(QFile::copy(m_mixed.filePath("dossier/" + name), folder + '/' + name));
        const Snapshot before = snapshot(folder);
        QCOMPARE(before.size(), 4);

        const QString opened = openRosetteOn(folder);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QVERIFY(press(QStringLiteral("7")));
        QTest::qWait(800);
        screenshot("main_road-convert-1-formats");
        const QString validated = chooseAndValidate(QStringLiteral("1"), "main_road-convert");
        QVERIFY2(validated.isEmpty(), qPrintable(validated));

        const auto converted = [&] {
            const Snapshot now = snapshot(folder);
            for (const QString& png : before.keys())
                if (!now.contains(QFileInfo(png).completeBaseName() + QStringLiteral(".jpg")))
                    return false;
            return now.size() == 8;
        };
        QVERIFY(QTest::qWaitFor(converted, 60000));
        screenshot("main_road-convert-3-result");
        for (const QString& png : before.keys()) {
            const QString jpeg = folder + '/' + QFileInfo(png).completeBaseName() + QStringLiteral(".jpg");
            const std::optional<QString> identified = runTool(
                QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), jpeg});
            QVERIFY2(identified, qPrintable(jpeg + " is no picture"));
            QCOMPARE(*identified, QStringLiteral("JPEG 200x150"));
        }

        const QString undone = undo(Undo::ctrlZ, folder, before, "main_road-convert");
        QVERIFY2(undone.isEmpty(), qPrintable(undone));
    }

    // Escape stops a run midway: what was done stays done, nothing more is done, and Ctrl+Z on the
    // result takes it back. Forty large pictures to JPEG make a run long enough to be stopped.
    void escapeStopsTheRun()
    {
        const QString restarted = withConversionPetal();
        QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
        const QString folder = home() + QStringLiteral("/Affiches");
        QDir().mkpath(folder);
        const QString first = folder + QStringLiteral("/affiche-1.png");
        QVERIFY(run(QStringLiteral("convert"),
                    {"-size", "2400x1800", "gradient:navy-gold", "-swirl", "180", first}));
        for (int i = 2; i <= 40; ++i)
            QVERIFY(QFile::copy(first, folder + QStringLiteral("/affiche-%1.png").arg(i)));
        const Snapshot before = snapshot(folder);
        const auto jpegs = [&folder] { return QDir(folder).entryList({"*.jpg"}, QDir::Files).size(); };

        const QString opened = openRosetteOn(folder);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QVERIFY(press(QStringLiteral("7")));
        QTest::qWait(800);
        QVERIFY(press(QStringLiteral("1")));
        QVERIFY(waitForWindow(kPreviewTitle, true));
        QVERIFY(press(QStringLiteral("Return")));
        // Escape stops the run once the progress toast shows, which holds the key.
        QVERIFY2(
            QTest::qWaitFor([&] { return jpegs() > 0 && !visibleWindows(kToastTitle).isEmpty(); }, 60000),
            qPrintable(m_quorvane->describe()));
        QVERIFY(press(QStringLiteral("Escape")));
        // Once stopped, nothing more is made: the count holds still for two seconds and the journal
        // has no step left under way (the conversion in hand when Escape came finishes first).
        qsizetype made = jpegs();
        QElapsedTimer still;
        still.start();
        const bool settled = QTest::qWaitFor(
            [&] {
                if (const qsizetype now = jpegs(); now != made) {
                    made = now;
                    still.restart();
                }
                if (still.elapsed() < 2000)
                    return false;
                const QList<JournalStep> steps = newestRunSteps(journal());
                return !steps.isEmpty() &&
                       std::none_of(steps.cbegin(), steps.cend(), [](const JournalStep& step) {
                           return step.state == QLatin1String("started");
                       });
            },
            60000);
        QVERIFY2(settled, "the pictures kept coming");
        QVERIFY2(made < 40, "the run ended before Escape stopped it");
        QVERIFY(m_quorvane->isRunning());
        screenshot("main_road-stopped");

        const QString undone = undo(Undo::ctrlZ, folder, before, "main_road-stopped");
        QVERIFY2(undone.isEmpty(), qPrintable(undone));
    }

    // A run killed in the middle: the next start recovers, every file is there exactly once, and
    // the tray's undo puts the folder back as it was. The program is held in the run, a hundred
    // files moved and the last of those moves not yet recorded, and killed there, whatever the
    // machine's speed.
    void killedMidRunThenRecovered()
    {
        const QString folder = manyFiles();
        QVERIFY(!folder.isEmpty());
        const Snapshot before = snapshot(folder);

        const QString held = m_session->tree().path(QStringLiteral("held-rename"));
        const QString stopped = DesktopSession::quitBySigterm(*m_quorvane);
        QVERIFY2(stopped.isEmpty(), qPrintable(stopped));
        const QStringList holding = {QStringLiteral("LD_PRELOAD"), QStringLiteral("QUORVANE_HELD_RENAME_IN"),
                                     QStringLiteral("QUORVANE_HELD_RENAME"),
                                     QStringLiteral("QUORVANE_HELD_RENAME_OF"),
                                     QStringLiteral("QUORVANE_HELD_RENAME_MARK")};
        m_session->setVariable(holding[0], QStringLiteral(QUORVANE_HELD_RENAME_LIBRARY));
        // The application's own process, not the launcher that becomes it.
        m_session->setVariable(holding[1], QStringLiteral("quorvane-application"));
        m_session->setVariable(holding[2], QStringLiteral("100"));
        m_session->setVariable(holding[3], QStringLiteral("fichier "));
        m_session->setVariable(holding[4], held);
        // The sanitizer's runtime then comes second among the libraries of the instrumented build.
        if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            m_session->setVariable(QStringLiteral("ASAN_OPTIONS"),
                                   qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        m_quorvane = m_session->startWithTray();
        for (const QString& name : holding)
            m_session->forgetVariable(name);
        QVERIFY(m_quorvane);

        const QString opened = openRosetteOn(folder);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QVERIFY(press(QStringLiteral("1")));
        QVERIFY(waitForWindow(kPreviewTitle, true));
        QVERIFY(press(QStringLiteral("Return")));
        // Killed once the run is held.
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(held); }, 60000),
                 qPrintable("the run was never held: " + m_quorvane->describe()));
        ::kill(pid_t(m_quorvane->pid()), SIGKILL);
        QVERIFY(m_quorvane->finishes(10000));
        const qsizetype left = QDir(folder).entryList(QDir::Files).size();
        QVERIFY2(left > 0 && left < 1000, qPrintable(QString::number(left) + " files left in the folder"));
        screenshot("main_road-killed");

        // Every file exactly once, with its bytes, wherever it is.
        QMultiMap<QByteArray, QString> byHash;
        const Snapshot killed = snapshot(folder);
        for (auto it = killed.cbegin(); it != killed.cend(); ++it)
            if (it.value() != "/")
                byHash.insert(it.value(), it.key());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(byHash.count(it.value()) == 1, qPrintable(it.key()));

        m_quorvane = m_session->startWithTray();
        QVERIFY(m_quorvane);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_session->trayMenu().contains(QStringLiteral("Annuler le dernier rangement")), 10000);
        const QString chosen = m_session->chooseInTrayMenu(QStringLiteral("Annuler le dernier rangement"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        const bool restored = QTest::qWaitFor([&] { return snapshot(folder) == before; }, 60000);
        screenshot("main_road-recovered-undone");
        QVERIFY2(restored, qPrintable(differences(before, snapshot(folder))));
    }
};

QTEST_GUILESS_MAIN(MainRoadX11Test)
#include "tst_main_road_x11.moc"
