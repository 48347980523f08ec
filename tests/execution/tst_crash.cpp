// A run killed with SIGKILL at chosen moments, in a child process (this same program started with
// "--crash-child"), then recovered and undone by a new executor.

#include "ExecutionFixtures.h"
#include "FirstVersionJournal.h"
#include "PDFFixtures.h"
#include "TmpfsMount.h"
#include "execution/documents/DocumentConverters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const char* pointName(FaultPoint point)
{
    switch (point) {
    case FaultPoint::beforeOperation:
        return "beforeOperation";
    case FaultPoint::beforeJournalUpdate:
        return "beforeJournalUpdate";
    case FaultPoint::afterCopy:
        return "afterCopy";
    case FaultPoint::afterCrossVolumeRename:
        return "afterCrossVolumeRename";
    case FaultPoint::sourcePartlyRemoved:
        return "sourcePartlyRemoved";
    }
    return "?";
}

// The child: runs the plan and kills itself at the nth event (a fault point, a stop check, or the
// middle of an image being written); with 0 it runs to the end and prints every event, one a line.
int runChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString journalPath = arguments.value(2);
    QFile planFile(arguments.value(3));
    const int killAt = arguments.value(4).toInt();
    if (!planFile.open(QIODevice::ReadOnly))
        return 2;
    const Plan plan = Plan::fromJson(QJsonDocument::fromJson(planFile.readAll()).object());

    QStringList events;
    auto event = [&](const QString& kind) {
        events.append(kind);
        if (events.size() == killAt)
            ::kill(::getpid(), SIGKILL);
    };
    ConversionRegistry conversions;
    DocumentConverters().registerIn(conversions);
    conversions.add(ConversionFamily::images, [&](const ConversionRequest& request) {
        const QByteArray data = contents(request.source);
        QFile out(request.temporary);
        if (!out.open(QIODevice::NewOnly))
            throw FileFailure(FailureReason::Kind::destinationExists);
        out.write(data.left(data.size() / 2));
        out.flush();
        event(QStringLiteral("imageHalfWritten"));
        out.write(data.mid(data.size() / 2));
    });
    Executor executor(std::make_shared<Journal>(journalPath), conversions,
                      [&](FaultPoint point) { event(QString::fromLatin1(pointName(point))); });
    executor.run(plan, QStringLiteral("crash"), {}, [&] {
        event(QStringLiteral("shouldStop"));
        return false;
    });
    std::fputs(qPrintable(events.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

// The child of a journal's opening: opens the journal (which brings its schema up to date) and is
// killed as soon as that returns, before anything else can reach the disk.
int openJournalChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Journal journal(app.arguments().value(2));
    ::kill(::getpid(), SIGKILL);
    return 0;
}

// One item by its contents: a file as "" with its bytes, a folder as "" with "<folder>" and the
// snapshot of what it holds.
QMap<QString, QByteArray> itemSnapshot(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return {{QString(), contents(path)}};
    QMap<QString, QByteArray> items = snapshot(path);
    items.insert(QString(), "<folder>");
    return items;
}

// The same for the item `name` of an earlier snapshot.
QMap<QString, QByteArray> itemSnapshot(const QMap<QString, QByteArray>& items, const QString& name)
{
    QMap<QString, QByteArray> item;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.key() == name)
            item.insert(QString(), it.value());
        else if (it.key().startsWith(name + "/"))
            item.insert(it.key().mid(name.size() + 1), it.value());
    }
    return item;
}

// Runs the plan on the workspace's journal in a child killed at the nth event (0: never); the events
// the child printed. The workspace lets go of its journal first, as a process that ended would.
QStringList runInChild(Workspace& space, const Plan& plan, int killAt, bool* killed)
{
    const QString planPath = space.path("plan.json");
    QFile file(planPath);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(plan.toJson()).toJson());
    file.close();
    space.executor.reset();
    space.journal.reset();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--crash-child", space.journalPath, planPath, QString::number(killAt)});
    child.waitForFinished(60'000);
    *killed = child.exitStatus() == QProcess::CrashExit;
    if (!*killed && child.exitCode() != 0)
        qWarning("the child failed with %d", child.exitCode());
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// One tidy: files laid out in a fresh tree and on the second volume, and the plan that tidies them.
struct Layout
{
    Workspace space;
    QString volume;
    Plan plan;
    QMap<QString, QByteArray> before;

    // The journal lives on the second volume too: a process killed loses nothing that the page
    // cache holds, so the disk's flushes would only slow the test down.
    Layout(const QString& volumeFolder, const QString& journalPath)
        : space({}, journalPath)
        , volume(volumeFolder)
    {
        QDir().mkpath(volume);
        QList<FileOperation> operations;
        for (int i = 0; i < 6; ++i) {
            const QString name = QString("note %1.txt").arg(i);
            operations.append(
                FileOperation::move(space.file("work/in/" + name, "note " + QByteArray::number(i)),
                                    space.path(QString("work/sorted/%1/").arg(i % 3) + name)));
        }
        for (int i = 0; i < 2; ++i) {
            operations.append(FileOperation::rename(
                space.file(QString("work/in/IMG_%1.jpg").arg(i), "jpeg " + QByteArray::number(i)),
                space.path(QString("work/in/Vacances %1.jpg").arg(i))));
        }
        for (int i = 0; i < 2; ++i) {
            const QString name = QString("big %1.bin").arg(i);
            operations.append(
                FileOperation::move(space.file("work/in/" + name, QByteArray(200'000 + i, char('a' + i))),
                                    volume + "/archive/" + name));
        }
        // A folder of several entries, so that its source can be cut half removed.
        space.file("work/in/album/cover.jpg", "cover");
        space.file("work/in/album/notes.txt", "notes");
        space.file("work/in/album/inside/one.txt", "one");
        operations.append(FileOperation::move(space.path("work/in/album"), volume + "/archive/album"));
        const PDFPage page{100, 100, 0, redCornerSquare(10), std::nullopt};
        for (int i = 0; i < 1; ++i) {
            const QString pdf =
                space.file(QString("work/in/scan %1.pdf").arg(i), makePDF({page, page, page}));
            operations.append(
                FileOperation::convert(pdf, space.path(QString("work/in/scan %1 (pages)").arg(i))));
        }
        for (int i = 0; i < 1; ++i) {
            const QString png =
                space.file(QString("work/in/pic %1.png").arg(i), QByteArray(5000, char('0' + i)));
            operations.append(FileOperation::convert(png, space.path(QString("work/in/pic %1.jpg").arg(i))));
        }
        operations.append(FileOperation::trash(space.file("work/in/setup.deb", "package")));
        plan = Plan{{space.path("work"), volume}, operations};
        before = snapshot(space.path("work"));
    }

    // Runs the plan in a child killed at the nth event; its output.
    QStringList runChild(int killAt, bool* killed) { return runInChild(space, plan, killAt, killed); }
};

} // namespace

class CrashTest : public QObject
{
    Q_OBJECT

    TmpfsMount m_volume{QStringLiteral("64m")};
    TempTree m_sameVolume; // where the "other volume" lies when no second file system can be mounted

    // A folder on the second volume (or, without one, in a folder of the same file system).
    QString onVolume(const QString& relative) const
    {
        return m_volume.isMounted() ? m_volume.path(relative) : m_sameVolume.path(relative);
    }

    // Recovers and checks a layout after its child ended.
    void recoverAndUndo(Layout& layout, int killAt)
    {
        const QString at = QString("killed at event %1").arg(killAt);
        auto journal = std::make_shared<Journal>(layout.space.journalPath);
        Executor executor(journal);
        executor.recoverInterruptedSteps();
        QVERIFY2(temporaries(layout.space.path("work")).isEmpty(), qPrintable(at));
        QVERIFY2(temporaries(layout.volume).isEmpty(), qPrintable(at));

        // Each moved item is whole at exactly one of its places: a move across volumes cut once its
        // copy had its name, also half-way through the removal of its source, was finished.
        const QList<FileOperation>& operations = layout.plan.operations;
        for (const FileOperation& operation : operations) {
            const QString name = operation.source.mid(layout.space.path("work/").size());
            if (operation.kind == FileOperation::Kind::convert) {
                QVERIFY2(exists(operation.source), qPrintable(at));
                continue;
            }
            const QString destination = operation.kind == FileOperation::Kind::trash
                                            ? layout.space.trashFiles() + "/setup.deb"
                                            : operation.destination;
            const bool atSource = exists(operation.source);
            const bool atDestination = exists(destination);
            QVERIFY2(atSource || atDestination, qPrintable(at + ": lost " + name));
            QVERIFY2(!atSource || !atDestination, qPrintable(at + ": twice " + name));
            QCOMPARE(itemSnapshot(atSource ? operation.source : destination),
                     itemSnapshot(layout.before, name));
        }

        const std::optional<Run> run = journal->latestRun();
        QVERIFY2(run.has_value(), qPrintable(at));
        const UndoReport report = executor.undo(run->id);
        // A conversion cut after its copy took its name, before the row knew the copy: the only
        // conflict, left to the user, who may throw the copy away.
        for (const UndoConflict& conflict : report.conflicts) {
            QCOMPARE(conflict.reason, UndoConflict::Reason(UndoConflict::Reason::Kind::modifiedSinceTidy));
            QVERIFY2(conflict.source.endsWith(".png") || conflict.source.endsWith(".pdf"), qPrintable(at));
        }
        QVERIFY2(report.conflicts.size() <= 1, qPrintable(at));
        if (!report.conflicts.isEmpty())
            QCOMPARE(executor.undo(run->id, true), (UndoReport{{}, 1}));

        QCOMPARE(snapshot(layout.space.path("work")), layout.before);
        QVERIFY2(allEntries(layout.volume).isEmpty(), qPrintable(at));
        QVERIFY(journal->run(run->id)->undoneAt.has_value());
    }

private slots:
    void runKilledMidwayIsRecoveredAndUndone()
    {
        if (!m_volume.isMounted())
            qWarning("%s: the moves stay on one file system", qPrintable(m_volume.failure()));
        // A whole run first: the events it goes through, and a baseline for the checks.
        QStringList events;
        {
            Layout layout(onVolume("whole"), onVolume("journals/whole.sqlite"));
            bool killed = true;
            events = layout.runChild(0, &killed);
            QVERIFY(!killed);
            QVERIFY2(events.size() > 40, qPrintable(events.join(", ")));
            QVERIFY(!exists(layout.plan.operations.first().source));
            recoverAndUndo(layout, 0);
        }

        // Kill points: the first event of every kind, and the run cut in quarters.
        QList<int> killPoints;
        QStringList kinds{"beforeOperation", "beforeJournalUpdate", "imageHalfWritten"};
        if (m_volume.isMounted())
            kinds << "afterCopy"
                  << "afterCrossVolumeRename"
                  << "sourcePartlyRemoved";
        for (const QString& kind : kinds) {
            QVERIFY2(events.contains(kind), qPrintable(kind));
            killPoints.append(int(events.indexOf(kind)) + 1);
        }
        // Inside the rendering of PDF pages, and right before a conversion's row learns its copy.
        int pdfStop = 0;
        for (int i = 1; i < events.size(); ++i) {
            if (events[i] == "shouldStop" && events[i - 1] == "shouldStop" && ++pdfStop == 2)
                killPoints.append(i + 1);
        }
        const int lastUpdate =
            int(events.lastIndexOf("beforeJournalUpdate", events.lastIndexOf("imageHalfWritten")));
        killPoints.append(lastUpdate + 1);
        // A move across volumes done, before its row learns the copy's inode.
        if (m_volume.isMounted())
            killPoints.append(
                int(events.indexOf("beforeJournalUpdate", events.indexOf("afterCrossVolumeRename"))) + 1);
        // A folder's source emptied, the folder itself not yet removed.
        if (m_volume.isMounted())
            killPoints.append(int(events.lastIndexOf("sourcePartlyRemoved")) + 1);
        // Right after the last operation, a move to the Trash, before its row says where it went.
        killPoints.append(int(events.lastIndexOf("beforeJournalUpdate")) + 1);
        for (int quarter = 1; quarter < 4; ++quarter)
            killPoints.append(int(events.size()) * quarter / 4);
        std::sort(killPoints.begin(), killPoints.end());
        killPoints.erase(std::unique(killPoints.begin(), killPoints.end()), killPoints.end());

        for (const int killAt : killPoints) {
            Layout layout(onVolume(QString("killed at %1").arg(killAt)),
                          onVolume(QString("journals/%1.sqlite").arg(killAt)));
            bool killed = false;
            layout.runChild(killAt, &killed);
            QVERIFY2(killed, qPrintable(QString("event %1 (%2)").arg(killAt).arg(events.value(killAt - 1))));
            recoverAndUndo(layout, killAt);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A journal of the first version with many steps: bringing it up to date rewrites every step in
    // one transaction, far larger than SQLite's page cache, which then writes pages to the log
    // before the commit and goes back over them at the commit. A process killed as soon as the
    // opening returned must find every row, and the schema up to date, at the next opening.
    void committedTransactionSurvivesAKill()
    {
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        constexpr int stepCount = 20'000;
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(kFirstVersionJournal);
            SQLite::Transaction transaction(db);
            SQLite::Statement insert(db, "INSERT INTO step (runId, kind, source, destination, state)"
                                         " VALUES (1, 'move', ?, ?, 'done')");
            const QString folder = QString("/home/someone/Téléchargements/%1").arg(QString(80, QChar('d')));
            for (int i = 0; i < stepCount; ++i) {
                insert.bind(1, QString("%1/file %2.pdf").arg(folder).arg(i).toStdString());
                insert.bind(2, QString("%1/Documents/file %2.pdf").arg(folder).arg(i).toStdString());
                insert.exec();
                insert.reset();
            }
            transaction.commit();
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--open-journal-child", path});
        QVERIFY(child.waitForFinished(120'000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // Read as the killed process left it, before a journal opened on it could bring it up to date
        // again.
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            QCOMPARE(db.execAndGet("SELECT group_concat(identifier, ' ') FROM migration").getString(),
                     std::string("v1 v2 v3 v4"));
            QCOMPARE(db.execAndGet("SELECT count(*) FROM step").getInt(), stepCount);
        }
        QCOMPARE(Journal(path).steps(1).size(), stepCount);
    }

    // A run cut at its very start, whatever its first step: at the next start, the recovery and the
    // undo the application then offers (if it offers one) leave the folder as it was before the run.
    void runCutAtItsFirstStepLeavesTheFolderAsItWas_data()
    {
        QTest::addColumn<QString>("firstStep");
        QTest::newRow("created folder") << "createDirectory";
        QTest::newRow("move") << "move";
        QTest::newRow("rename") << "rename";
        QTest::newRow("trash") << "trash";
        QTest::newRow("convert") << "convert";
    }
    void runCutAtItsFirstStepLeavesTheFolderAsItWas()
    {
        QFETCH(QString, firstStep);
        const auto layOut = [&firstStep](Workspace& space) {
            const QString note = space.file("work/in/note.txt", "note");
            space.file("work/out/kept.txt", "kept");
            if (firstStep == "createDirectory")
                return space.plan({FileOperation::move(note, space.path("work/Documents/note.txt"))});
            if (firstStep == "move")
                return space.plan({FileOperation::move(note, space.path("work/out/note.txt"))});
            if (firstStep == "rename")
                return space.plan({FileOperation::rename(note, space.path("work/in/mémo.txt"))});
            if (firstStep == "trash")
                return space.plan({FileOperation::trash(note)});
            const QString png = space.file("work/in/pic.png", QByteArray(5000, 'p'));
            return space.plan({FileOperation::convert(png, space.path("work/in/pic.jpg"))});
        };
        QStringList events;
        {
            Workspace space;
            bool killed = true;
            events = runInChild(space, layOut(space), 0, &killed);
            QVERIFY(!killed);
        }
        const int firstUpdate = int(events.indexOf("beforeJournalUpdate"));
        QVERIFY2(firstUpdate >= 0, qPrintable(events.join(", ")));
        // Every moment up to the first step's row updated: before its operation, right after it, and
        // once its row says so.
        for (int killAt = 1; killAt <= std::min(int(events.size()), firstUpdate + 2); ++killAt) {
            const QString at = QString("killed at event %1 (%2)").arg(killAt).arg(events.value(killAt - 1));
            Workspace space;
            const Plan plan = layOut(space);
            const QMap<QString, QByteArray> before = snapshot(space.path("work"));
            bool killed = false;
            runInChild(space, plan, killAt, &killed);
            QVERIFY2(killed, qPrintable(at));

            auto journal = std::make_shared<Journal>(space.journalPath);
            Executor executor(journal);
            executor.recoverInterruptedSteps();
            const std::optional<Run> run = journal->latestRun();
            QVERIFY2(run.has_value(), qPrintable(at));
            // What the application offers to undo at its start: the newest run, with an item.
            if (!journal->run(run->id)->undoneAt && !journal->items(run->id).isEmpty()) {
                const UndoReport report = executor.undo(run->id);
                QVERIFY2(report.conflicts.size() <= 1, qPrintable(at));
                if (!report.conflicts.isEmpty())
                    QCOMPARE(executor.undo(run->id, true), (UndoReport{{}, 1}));
            }
            QVERIFY2(temporaries(space.path("work")).isEmpty(), qPrintable(at));
            QCOMPARE(snapshot(space.path("work")), before);
            // What an undo takes away of a conversion goes to the Trash; anything else is back.
            if (firstStep != "convert")
                QVERIFY2(allEntries(space.trashFiles()).isEmpty(), qPrintable(at));
        }
    }
};

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--crash-child") == 0)
        return runChild(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--open-journal-child") == 0)
        return openJournalChild(argc, argv);
    QCoreApplication app(argc, argv);
    CrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
