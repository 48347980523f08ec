/*
 * Runs the journal, an SQLite file of runs and their steps, against real files in temporary
 * folders. A test drives one Journal through its public calls, then checks the outcome either
 * through the same object or through a separate SQLite connection, which sees only what has been
 * committed. Expected failures are caught as JournalError and compared by reason. The tests go
 * from opening and migrating, through reading and writing rows, to locking, delayed commits, the
 * write-ahead log and threads. One test works through an Executor as well and examines the query
 * plan of the statements it caused.
 */
#include "ExecutionFixtures.h"
#include "FirstVersionJournal.h"
#include "OptionalPrinting.h"
#include "StatementWatch.h"
#include "StepChecks.h"
#include "TempTree.h"
#include "WithoutAdminRights.h"
#include "execution/Journal.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

using namespace quorvane;
using test::contents;
using test::kFirstVersionJournal;
using test::makeStep;
using test::StatementWatch;
using test::TempTree;
using test::WithoutAdminRights;
using test::Workspace;

namespace {

// Returns the first column of every row as text, in the order the query gives. The connection is
// its own and read-only, so the result shows what another process would read from the file, not
// what the Journal object holds in memory. A failing query throws SQLite::Exception and so fails
// the test.
QStringList column(const QString& database, const char* sql)
{
    SQLite::Database db(database.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, sql);
    QStringList values;
    while (query.executeStep())
        values.append(QString::fromStdString(query.getColumn(0).getString()));
    return values;
}

// Inserts a step already in its final state (as the executor leaves it after the update).
Step add(Journal& journal, Step step)
{
    // insertStep writes the new row id into the step it is given. Since the parameter is a copy,
    // the caller's step stays without an id and only the returned one carries it.
    journal.insertStep(step);
    return step;
}

// Opens a journal only to learn why it is refused; one that does open is closed again at the end
// of the try block. No caller expects invalidRow, so an unexpected success shows up as a failed
// comparison.
JournalError::Reason openingFailure(const QString& path)
{
    try {
        Journal journal(path);
    } catch (const JournalError& error) {
        return error.reason;
    }
    return JournalError::Reason::invalidRow; // stands for "opened"
}

} // namespace

// Each private slot is one test that QtTest finds by name, and a slot ending in _data supplies the
// rows for the test it is named after. Tests share no members: each makes its own folder and
// journal, so they can run alone or in another order.
class JournalTest : public QObject
{
    Q_OBJECT
private slots:
    void freshFileGetsEveryMigrationOnce()
    {
        TempTree tree;
        const QString path = tree.path("deep/folder/journal.sqlite");
        {
            // Opened and closed in its own block, so the checks below read a file that no journal
            // holds open.
            Journal journal(path);
        }
        // Row ids grow with each insert, so this order is the order in which the migrations were
        // applied.
        QCOMPARE(column(path, "SELECT identifier FROM migration ORDER BY rowid"),
                 (QStringList{"v1", "v2", "v3", "v4"}));
        QCOMPARE(column(path, "SELECT name FROM pragma_table_info('run')"),
                 (QStringList{"id", "startedAt", "undoneAt", "title"}));
        QCOMPARE(column(path, "SELECT name FROM pragma_table_info('step')"),
                 (QStringList{"id", "runId", "kind", "source", "destination", "fileID", "state", "sourceSize",
                              "sourceModified"}));
        // The WAL mode is stored in the database file itself, which is why a connection that never
        // asked for it reports it.
        QCOMPARE(column(path, "PRAGMA journal_mode"), QStringList{"wal"});
        // The indexes of the reads are no migration: a version that knows v1 to v4 opens the file.
        QCOMPARE(column(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'step'"
                              " ORDER BY name"),
                 (QStringList{"stepByFile", "stepByRun"}));
        // Kept to compare after two more openings: a migration applied again would add a row or
        // change a time.
        const QStringList applied = column(path, "SELECT appliedAt FROM migration ORDER BY rowid");

        // Reopening applies nothing again and keeps the rows.
        {
            Journal journal(path);
            const auto id = journal.insertRun(QStringLiteral("Ranger"));
            QCOMPARE(journal.latestRun()->id, id);
        }
        Journal journal(path);
        QCOMPARE(column(path, "SELECT appliedAt FROM migration ORDER BY rowid"), applied);
        // A run without steps is left out of the summaries, yet latestRun() still returns it.
        QCOMPARE(journal.summaries(10).size(), 0);
        QVERIFY(journal.latestRun().has_value());
    }

    void fileOfFirstVersionGainsLaterColumns()
    {
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        {
            // The block closes this connection before the Journal opens the file and migrates it.
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(kFirstVersionJournal);
            // The step names run 1, which the first-version script must therefore have created. It
            // is inserted with SQL because the table has neither sourceSize nor sourceModified
            // yet.
            db.exec("INSERT INTO step (runId, kind, source, destination, state)"
                    " VALUES (1, 'move', '/a/x', '/b/x', 'done');");
        }
        Journal journal(path);
        QCOMPARE(column(path, "SELECT identifier FROM migration ORDER BY rowid"),
                 (QStringList{"v1", "v2", "v3", "v4"}));
        QCOMPARE(
            column(path, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'step'"),
            QStringList{"2"});
        // Read before the next insert, so the list holds just the migrated row.
        QList<Step> steps = journal.steps(1);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps[0].id, 1); // ids survive the table's rebuild, and new ones come after them
        QCOMPARE(add(journal, makeStep(1, Step::Kind::trash, Step::State::done, "/c")).id, 2);
        QCOMPARE(steps[0].sourceSize, std::nullopt); // rows older than the columns read as unknown
        QCOMPARE(steps[0].sourceModified, std::nullopt);
        const QList<RunSummary> summaries = journal.summaries(200);
        QCOMPARE(summaries.size(), 1);
        QCOMPARE(summaries[0].title, std::nullopt);
        // The stored text carries no zone and has to be read as UTC. Read as local time it would
        // shift wherever the offset is not zero, and in a British zone 01:30 on this day falls in
        // the hour skipped by the change to summer time.
        QCOMPARE(summaries[0].startedAt, QDateTime(QDate(2024, 3, 31), QTime(1, 30, 0, 250), Qt::UTC));
    }

    // Files that are not our journal are refused with a reason and left byte for byte as they were.
    void foreignFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        // The reason travels through the table as an int, and the test casts the enum the same way
        // before comparing.
        QTest::addColumn<int>("reason");
        QTest::newRow("text file") << "text" << int(JournalError::Reason::notAJournal);
        QTest::newRow("other database") << "other" << int(JournalError::Reason::notAJournal);
        QTest::newRow("newer journal") << "newer" << int(JournalError::Reason::newerSchema);
    }
    void foreignFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(int, reason);
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        if (kind == "text") {
            // 17 bytes repeated 300 times give 5100, well beyond the 100-byte header of an SQLite
            // file, so the refusal must come from the content and not from a file that is too
            // short.
            tree.file("journal.sqlite", QByteArray("Liste de courses\n").repeated(300));
        } else {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // The first database is valid SQLite but has no migration table. The second has one
            // that lists v99, which this program does not know. It also lacks v3 and v4, so a
            // journal that migrated before checking would alter the bytes compared below.
            if (kind == "other")
                db.exec("CREATE TABLE folder (path TEXT); INSERT INTO folder VALUES ('/home/u/Documents');");
            else
                db.exec("CREATE TABLE migration (identifier TEXT NOT NULL PRIMARY KEY, appliedAt DATETIME "
                        "NOT NULL);"
                        "INSERT INTO migration VALUES ('v1', 'x'), ('v2', 'x'), ('v99', 'x');");
        }
        // Taken once the connection above is closed, so nothing but the attempt to open can change
        // the file.
        const QByteArray before = contents(path);
        QCOMPARE(int(openingFailure(path)), reason);
        QCOMPARE(contents(path), before);
        // Switching to WAL would leave its mark in the file header and create this companion file,
        // so the mode may be set only after the file has been recognised.
        QVERIFY(!QFile::exists(path + "-wal"));
    }

    void unopenableFileIsRefused()
    {
        TempTree tree;
        // A plain file takes the place of the parent folder here; further down, a folder takes the
        // place of the journal file itself.
        tree.file("plain");
        // The folder that should hold the journal is a file.
        QCOMPARE(openingFailure(tree.path("plain/journal.sqlite")), JournalError::Reason::cannotOpen);
        tree.folder("journal.sqlite");
        QCOMPARE(openingFailure(tree.path("journal.sqlite")), JournalError::Reason::cannotOpen);

        // A write-protected journal, and a read-only folder without one.
        const QString existing = tree.path("ro/journal.sqlite");
        {
            // Created while its folder is still writable; the permissions are taken away only
            // afterwards.
            Journal journal(existing);
        }
        QVERIFY(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // Without write permission on the folder, SQLite cannot create the -wal and -shm files
        // beside the database. The execute bit stays, so the path can still be entered and the
        // failure concerns writing, not finding the file.
        QVERIFY(QFile::setPermissions(tree.path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        tree.folder("empty");
        QVERIFY(QFile::setPermissions(tree.path("empty"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            // Root passes over permission bits, so the two checks mean something only while those
            // rights are dropped. The block ends before the permissions are put back.
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            QCOMPARE(openingFailure(existing), JournalError::Reason::cannotOpen);
            QCOMPARE(openingFailure(tree.path("empty/journal.sqlite")), JournalError::Reason::cannotOpen);
        }
        // Removing a file needs write permission on the folder that holds it, so both folders get
        // theirs back before the temporary tree goes away.
        QFile::setPermissions(tree.path("ro"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(tree.path("empty"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void defaultPathIsInTheApplicationFolder()
    {
        TempTree tree;
        // Qt takes the data folder from this variable on Unix, so it is set before defaultPath()
        // is called. It stays set for the rest of the process, as does the application name, which
        // becomes the folder below it.
        qputenv("XDG_DATA_HOME", tree.path("data").toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        QCOMPARE(Journal::defaultPath(), tree.path("data/Quorvane/journal.sqlite"));
        Journal journal(Journal::defaultPath());
        QVERIFY(QFile::exists(tree.path("data/Quorvane/journal.sqlite")));
    }

    void runsAndDates()
    {
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        Journal journal(path);
        QCOMPARE(journal.latestRun(), std::nullopt);
        QCOMPARE(journal.run(1), std::nullopt);

        // The margin of one millisecond on either side allows for stored times being cut to
        // milliseconds.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        const auto first = journal.insertRun(std::nullopt);
        const auto second = journal.insertRun(QStringLiteral("Trier par type"));
        const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
        QVERIFY(second > first);
        journal.markUndone(second);

        const auto latest = journal.latestRun();
        QVERIFY(latest);
        QCOMPARE(latest->id, second); // undone or not, the highest id
        QVERIFY(latest->undoneAt);
        QVERIFY(latest->startedAt >= before && latest->startedAt <= after);
        QCOMPARE(latest->startedAt.timeSpec(), Qt::UTC);
        QCOMPARE(journal.run(first)->undoneAt, std::nullopt);

        // Stored as UTC text with milliseconds, NULL for no title.
        const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
        // Read as raw text, because the Journal would already have turned it into a date. This
        // fixes the form other versions have to read.
        const QStringList stored = column(path, "SELECT startedAt FROM run ORDER BY id");
        for (const QString& text : stored)
            QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
        // Both dates are in UTC: the text is stored that way and the earlier time was taken that
        // way. A journal storing local time would differ here around midnight.
        QCOMPARE(QDateTime::fromString(stored[0], "yyyy-MM-dd HH:mm:ss.zzz").date(), before.date());
        // typeof tells NULL from an empty text; read as strings, the two would look alike.
        QCOMPARE(column(path, "SELECT typeof(title) FROM run ORDER BY id"), (QStringList{"null", "text"}));
    }

    void stepsRoundTrip()
    {
        TempTree tree;
        Journal journal(tree.path("journal.sqlite"));
        const auto run = journal.insertRun(std::nullopt);
        Step step =
            makeStep(run, Step::Kind::move, Step::State::started, QString("/home/u/r\u00e9sum\u00e9.pdf"));
        step.id = 999; // ignored: the row gets a new id
        // Larger than 32 bits can hold (4,294,967,295), so a narrower integer anywhere on the way
        // would cut it.
        step.sourceSize = 5'000'000'000;
        // Doubles of this size lie 256 apart, so a value that passed through one would come back
        // with other last digits.
        step.sourceModified = 1'700'000'000'123'456'789;
        journal.insertStep(step);
        QVERIFY(step.id && *step.id != 999);
        QCOMPARE(journal.steps(run), QList<Step>{step});
        QCOMPARE(journal.startedSteps(), QList<Step>{step});

        // The step keeps the id that insertStep gave it, and updateStep uses that id to find the
        // row. State, destination and fileID must all come back changed, with the other fields as
        // they were.
        step.state = Step::State::done;
        step.destination = QStringLiteral("/home/u/Documents/r\u00e9sum\u00e9.pdf");
        step.fileID = 1234567890123;
        journal.updateStep(step);
        QCOMPARE(journal.steps(run), QList<Step>{step});
        QVERIFY(journal.startedSteps().isEmpty());

        // Started steps are those of kind move or convert only.
        const Step convert = add(journal, makeStep(run, Step::Kind::convert, Step::State::started, "/a"));
        add(journal, makeStep(run, Step::Kind::trash, Step::State::started, "/b"));
        add(journal, makeStep(run, Step::Kind::createDirectory, Step::State::started, "/c"));
        QCOMPARE(journal.startedSteps(), QList<Step>{convert});

        Step ghost = step;
        ghost.id = 424242;
        QVERIFY_THROWS_EXCEPTION(JournalError, journal.updateStep(ghost));
        // The macro above checks only the type of the exception, so the call is made again to look
        // at the reason. Had the first call not thrown, the test would have ended there.
        try {
            journal.updateStep(ghost);
        } catch (const JournalError& error) {
            QCOMPARE(error.reason, JournalError::Reason::stepNotFound);
        }
    }

    void failedStatementsAreTyped()
    {
        TempTree tree;
        Journal journal(tree.path("journal.sqlite"));
        // No run 77 exists, so the foreign key from step to run refuses the row. SQLite enforces
        // such keys only on connections that have switched this on, so the journal has to do that
        // at opening.
        Step orphan = makeStep(77, Step::Kind::move, Step::State::started, "/a");
        try {
            journal.insertStep(orphan);
            QFAIL("a step of a run that does not exist was inserted");
        } catch (const JournalError& error) {
            QCOMPARE(error.reason, JournalError::Reason::statementFailed);
            // This is the extended result code; the primary one, SQLITE_CONSTRAINT, would not say
            // which kind of constraint failed.
            QCOMPARE(error.sqliteCode, SQLITE_CONSTRAINT_FOREIGNKEY);
        }
        // The id is filled in only when the insert succeeds, so a step with an id has had a row.
        QCOMPARE(orphan.id, std::nullopt);
    }

    void unreadableRowsAreTyped_data()
    {
        QTest::addColumn<QString>("sql");
        // These statements must succeed in SQL: the table accepts unknown words and any date text,
        // and it is the reading code that refuses them. Run 1 is the first run of the fresh
        // journal.
        QTest::newRow("unknown kind")
            << "INSERT INTO step (runId, kind, source, state) VALUES (1, 'copy', '/a', 'done')";
        QTest::newRow("unknown state")
            << "INSERT INTO step (runId, kind, source, state) VALUES (1, 'move', '/a', 'gone')";
        QTest::newRow("bad date") << "UPDATE run SET startedAt = '31/12/2024'";
    }
    void unreadableRowsAreTyped()
    {
        QFETCH(QString, sql);
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        Journal journal(path);
        const auto run = journal.insertRun(std::nullopt);
        // A sound step gives the run something to summarise. Without one the run would be left out
        // of summaries(), and its bad date might never be read.
        add(journal, makeStep(run, Step::Kind::move, Step::State::done, "/x", "/y"));
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(sql.toStdString());
        }
        // Either call may throw: a step's bad kind or state is met by steps(), the run's bad date
        // by summaries().
        try {
            journal.steps(run);
            journal.summaries(10);
            QFAIL("an unreadable row was read");
        } catch (const JournalError& error) {
            QCOMPARE(error.reason, JournalError::Reason::invalidRow);
        }
    }

    void summariesCountWhatTheHistoryShows()
    {
        TempTree tree;
        Journal journal(tree.path("journal.sqlite"));
        using K = Step::Kind;
        using S = Step::State;

        // One run with each case: a created folder, a trashed file, an undone move, a conversion
        // in conflict and a failed move.
        const auto mixed = journal.insertRun(QStringLiteral("Nettoyer"));
        add(journal, makeStep(mixed, K::createDirectory, S::done, "/d"));
        add(journal, makeStep(mixed, K::trash, S::done, "/t", "/trash/t"));
        add(journal, makeStep(mixed, K::move, S::undone, "/m1", "/d/m1"));
        add(journal, makeStep(mixed, K::convert, S::conflict, "/c1", "/c1.png"));
        add(journal, makeStep(mixed, K::move, S::failed, "/m2", "/d/m2"));

        // Nothing in this run took effect, so it appears neither in the summaries nor in its own
        // list of items.
        const auto allFailed = journal.insertRun(QStringLiteral("Rien"));
        add(journal, makeStep(allFailed, K::move, S::failed, "/f", "/g"));
        add(journal, makeStep(allFailed, K::trash, S::failed, "/h"));

        // Created folders alone do not make a run worth showing.
        const auto onlyFolders = journal.insertRun(std::nullopt);
        add(journal, makeStep(onlyFolders, K::createDirectory, S::done, "/e"));

        const auto untitled = journal.insertRun(std::nullopt);
        add(journal, makeStep(untitled, K::move, S::started, "/s", "/t/s"));

        // Four runs give two summaries, newest first: the run with only failures and the one with
        // only a folder are missing.
        const QList<RunSummary> summaries = journal.summaries(200);
        QCOMPARE(summaries.size(), 2);
        QCOMPARE(summaries[0].id, untitled);
        QCOMPARE(summaries[0].title, std::nullopt);
        QCOMPARE(summaries[0].moved, 1);
        QCOMPARE(summaries[1].id, mixed);
        QCOMPARE(summaries[1].title, QStringLiteral("Nettoyer"));
        // The undone move and the conversion in conflict make 2; the failed move is not counted.
        // Conversions count as moved, and neither an undo nor a conflict lowers the number.
        QCOMPARE(summaries[1].moved, 2);
        QCOMPARE(summaries[1].trashed, 1);
        QCOMPARE(summaries[1].startedAt, journal.run(mixed)->startedAt);
        // The limit applies to the runs shown: with 1, a single summary comes back although two
        // qualify.
        QCOMPARE(journal.summaries(1).size(), 1);

        // Items keep undone and conflict steps, drop failed ones and created folders, and give
        // trashed files no destination.
        const QList<RunItem> items = journal.items(mixed);
        // The order is that in which the steps were inserted. The trashed file has "/trash/t" as
        // destination in its row, which the item leaves out.
        const QList<RunItem> expected{
            {"/t", std::nullopt}, {"/m1", QString("/d/m1")}, {"/c1", QString("/c1.png")}};
        QCOMPARE(items, expected);
        QVERIFY(journal.items(allFailed).isEmpty());
    }

    void otherLiveStepsOnTheSameFiles()
    {
        TempTree tree;
        Journal journal(tree.path("journal.sqlite"));
        using K = Step::Kind;
        using S = Step::State;
        const auto run = journal.insertRun(std::nullopt);
        // The last argument is the file id the question is about. This step is live, but it is the
        // one asking, so its own id 10 must not count against it.
        const Step own = add(journal, makeStep(run, K::move, S::done, "/a", "/b", 10));
        add(journal, makeStep(run, K::move, S::failed, "/c", "/d", 20));
        add(journal, makeStep(run, K::move, S::undone, "/e", "/f", 30));
        QVERIFY(!journal.hasOtherLiveStep(*own.id, {10}));
        QVERIFY(!journal.hasOtherLiveStep(*own.id, {10, 20}));
        QVERIFY(!journal.hasOtherLiveStep(*own.id, {30, 40}));
        // An empty list has to give a plain no rather than a malformed IN clause or a match on
        // everything.
        QVERIFY(!journal.hasOtherLiveStep(*own.id, {}));
        // No row has the id -1, so nothing is left out and the step on file 10 now counts.
        QVERIFY(journal.hasOtherLiveStep(-1, {10}));

        // started, done and conflict count as live; failed and undone, tested above, do not. Each
        // turn sets its step to undone at the end, otherwise the next turn would find that one and
        // pass whatever its own state did.
        for (const S state : {S::started, S::done, S::conflict}) {
            const Step other = add(journal, makeStep(run, K::trash, state, "/g", std::nullopt, 50));
            QVERIFY(journal.hasOtherLiveStep(*own.id, {10, 50}));
            Step finished = other;
            finished.state = S::undone;
            journal.updateStep(finished);
            QVERIFY(!journal.hasOtherLiveStep(*own.id, {10, 50}));
        }
    }

    // However many runs the journal holds, what the start, a run, an undo, the history and the end
    // of the program ask of it goes through an index: none of their statements reads every step.
    void everyStatementFindsStepsThroughAnIndex()
    {
        Workspace space;
        // Made before a file is replaced below, so that it cannot take the inode that one frees.
        const QString later = space.file("work/in/b.txt");
        // The first run moves one file and trashes another. Its id is kept because the journal is
        // closed and opened again before the run is undone.
        const std::int64_t kept = space.executor
                                      ->run(space.plan({FileOperation::move(space.file("work/in/a.txt", "a"),
                                                                            space.path("work/A/a.txt")),
                                                        FileOperation::trash(space.file("work/in/t.txt"))}),
                                            QStringLiteral("Par type"))
                                      .runID;
        // Saved anew at its destination: the undo then asks whether another step concerns one of
        // the two files.
        QFile saved(space.path("work/A/a.txt.saving"));
        QVERIFY(saved.open(QIODevice::NewOnly) && saved.write("edited") == 6);
        saved.close();
        // rename() replaces the destination in one step, whereas QFile::rename refuses a name
        // already in use. The path then leads to a different inode from the one recorded, as after
        // a save in many editors.
        QVERIFY(::rename(QFile::encodeName(saved.fileName()).constData(),
                         QFile::encodeName(space.path("work/A/a.txt")).constData()) == 0);
        // The executor shares ownership of the journal, so both must be let go before the
        // connection closes.
        space.executor.reset();
        space.journal.reset();

        // Begun while no journal is open, so that the statements of the opening are among those
        // recorded.
        StatementWatch watch;
        // The start: the journal opened, the newest run and its items, the recovery.
        space.journal = std::make_shared<Journal>(space.journalPath);
        space.executor = std::make_unique<Executor>(space.journal);
        QCOMPARE(space.journal->latestRun()->id, kept);
        // The move and the trashed file; the folder created for the move is no item.
        QCOMPARE(space.journal->items(kept).size(), 2);
        space.executor->recoverInterruptedSteps();
        // A run that creates its folder, the history, then the undos.
        const std::int64_t other =
            space.executor->run(space.plan({FileOperation::move(later, space.path("work/B/b.txt"))})).runID;
        QCOMPARE(space.journal->summaries(200).size(), 2);
        QCOMPARE(space.executor->undoAvailability(kept),
                 UndoAvailability::modified(QList<Path>{space.path("work/A/a.txt")}));
        QCOMPARE(space.executor->undoAvailability(other), UndoAvailability::available());
        // The edited file is the one conflict. With it, the undo goes through the question about
        // other steps on the same files.
        QCOMPARE(space.executor->undo(kept, false).conflicts.size(), 1);
        QVERIFY(space.executor->undo(other, false).conflicts.isEmpty());
        QCOMPARE(space.executor->undoAvailability(other), UndoAvailability::alreadyUndone());
        // The end of the program.
        space.executor.reset();
        space.journal.reset();

        // Taken after the journal has closed, so that its closing statements are included.
        const QStringList statements = watch.statements();
        SQLite::Database db(space.journalPath.toStdString(), SQLite::OPEN_READONLY);
        const QRegularExpression reading(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
        QStringList scans;
        QStringList planned;
        for (const QString& sql : statements) {
            if (!reading.match(sql).hasMatch())
                continue;
            planned.append(sql);
            // EXPLAIN QUERY PLAN describes the statement without running it, so a read-only
            // connection will do even for an INSERT, and the parameters can stay unbound.
            SQLite::Statement plan(db, "EXPLAIN QUERY PLAN " + sql.toStdString());
            while (plan.executeStep()) {
                const QString detail = QString::fromStdString(plan.getColumn("detail").getString());
                // SEARCH means that an index or key narrows the rows, SCAN that all are visited.
                // "SCAN step USING INDEX ..." is caught too, since it still walks through every
                // entry. The space at the end keeps out tables whose names merely begin with step.
                if (detail == QLatin1String("SCAN step") || detail.startsWith(QLatin1String("SCAN step ")))
                    scans.append(sql + QStringLiteral("\n  -> ") + detail);
            }
        }
        QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
        // What was planned includes every read by run, by file and by state.
        for (const char* fragment : {"FROM step WHERE runId = ?", "fileID IN (", "state = 'started'",
                                     "GROUP BY run.id", "run.undoneAt IS NULL"}) {
            // Without this check the test would also pass if no statement had been recorded. A
            // query reworded in the journal needs its fragment changed here as well.
            const bool seen = std::any_of(planned.begin(), planned.end(), [&](const QString& sql) {
                return sql.contains(QLatin1String(fragment));
            });
            QVERIFY2(seen, fragment);
        }
    }

    // While a run keeps the journal to itself, other processes are held off; once it ends they read
    // and write again, and the journal sees what they wrote.
    void exclusiveUseEndsWithTheLastHolder()
    {
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        Journal journal(path);
        const auto run = journal.insertRun(std::nullopt);
        // Opened before the exclusive use begins and kept throughout, so one and the same
        // connection is first held off and then let in again.
        SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
        auto otherCount = [&] { return other.execAndGet("SELECT count(*) FROM step").getInt(); };
        {
            const Journal::Exclusive exclusive(journal);
            add(journal, makeStep(run, Step::Kind::move, Step::State::done, "/a", "/b"));
            {
                // Holders can be nested. The end of this inner one must not release the file,
                // which the refusal just below confirms while the outer one still lives.
                const Journal::Exclusive nested(journal);
                add(journal, makeStep(run, Step::Kind::move, Step::State::done, "/c", "/d"));
            }
            QVERIFY_THROWS_EXCEPTION(SQLite::Exception, otherCount());
            // The journal's own connection is not held off and sees both steps.
            QCOMPARE(journal.steps(run).size(), 2);
        }
        QCOMPARE(otherCount(), 2);
        // The other process can write too, not only read, and the journal finds the third row
        // without being reopened.
        other.exec(QString("INSERT INTO step (runId, kind, source, state) VALUES (%1, 'trash', '/e', 'done')")
                       .arg(run)
                       .toStdString());
        QCOMPARE(journal.steps(run).size(), 3);
    }

    // An update left to the next write is committed with it, or on its own by whatever comes first
    // of a read, sync(), the end of an Exclusive and the journal's end; a failed write takes it along.
    void updateLeftToTheNextWrite()
    {
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        // Opens a new connection for each question, so it can see committed rows only. A missing
        // row gives an empty string, which differs from every state compared below.
        auto stateSeenByAnother = [&](std::int64_t id) {
            SQLite::Database other(path.toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement query(other, "SELECT state FROM step WHERE id = ?");
            query.bind(1, id);
            return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
        };
        auto journal = std::make_unique<Journal>(path);
        const auto run = journal->insertRun(std::nullopt);
        // Commits the step as it was given, then leaves its change to done pending. The insert is
        // itself a write, so it first carries along any update left by an earlier call. The
        // caller's step receives the id and the new state.
        auto leaveDone = [&](Step& step) {
            step = add(*journal, step);
            step.state = Step::State::done;
            step.fileID = 77;
            journal->updateStep(step, Journal::Commit::withNextWrite);
        };

        Step first = makeStep(run, Step::Kind::move, Step::State::started, "/a", "/b");
        leaveDone(first);
        // The row is committed as started, while the change to done is still waiting.
        QCOMPARE(stateSeenByAnother(*first.id), "started");
        // This insert is the next write: it commits the waiting update together with its own row.
        const Step second = add(*journal, makeStep(run, Step::Kind::move, Step::State::started, "/c", "/d"));
        QCOMPARE(stateSeenByAnother(*first.id), "done");
        QCOMPARE(stateSeenByAnother(*second.id), "started");

        // A write that fails (a step of no run) leaves the row as it was.
        Step third = makeStep(run, Step::Kind::move, Step::State::started, "/e", "/f");
        leaveDone(third);
        QVERIFY_THROWS_EXCEPTION(
            JournalError, add(*journal, makeStep(run + 100, Step::Kind::trash, Step::State::started, "/g")));
        // The refused insert left no row, so the last step is still the one whose update was lost
        // with it.
        QCOMPARE(journal->steps(run).last().state, Step::State::started);

        // A read sees the update, and so does everyone else from then on.
        leaveDone(third);
        QCOMPARE(journal->steps(run).last(), third);
        QCOMPARE(stateSeenByAnother(*third.id), "done");

        // A second update commits the first; sync() and the end of the journal commit theirs.
        Step fourth = makeStep(run, Step::Kind::move, Step::State::started, "/h", "/i");
        leaveDone(fourth);
        Step fifth = makeStep(run, Step::Kind::move, Step::State::started, "/j", "/k");
        // The insert in this call commits the fourth step's update; the fifth step's own update
        // then waits in its place until sync().
        leaveDone(fifth);
        QCOMPARE(stateSeenByAnother(*fourth.id), "done");
        QCOMPARE(stateSeenByAnother(*fifth.id), "started");
        journal->sync();
        QCOMPARE(stateSeenByAnother(*fifth.id), "done");
        Step sixth = makeStep(run, Step::Kind::move, Step::State::started, "/l", "/m");
        {
            // The check comes after the block because other connections cannot read while the
            // journal is held exclusively.
            const Journal::Exclusive exclusive(*journal);
            leaveDone(sixth);
        }
        QCOMPARE(stateSeenByAnother(*sixth.id), "done");
        Step last = makeStep(run, Step::Kind::move, Step::State::started, "/n", "/o");
        leaveDone(last);
        // Destroying the journal has to commit the waiting update, as no further write will come
        // to carry it.
        journal.reset();
        QCOMPARE(stateSeenByAnother(*last.id), "done");
    }

    // The write-ahead log does not grow for ever: once long, sync() copies it into the database file
    // itself, which then holds every row without the log.
    void longLogIsCopiedIntoTheDatabaseBySync()
    {
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        Journal journal(path);
        const auto run = journal.insertRun(std::nullopt);
        const int count = 8000; // about 11 MiB of log with pages of 1 KiB
        {
            const Journal::Exclusive exclusive(journal);
            for (int i = 0; i < count; ++i)
                add(journal, makeStep(run, Step::Kind::move, Step::State::done, QString("/in/%1").arg(i),
                                      QString("/out/%1").arg(i)));
            journal.sync();
        }
        // Only the database file is copied, without its -wal. The journal must still be open at
        // this point: closing the last connection makes SQLite copy the log over by itself, which
        // would hide whether sync() had done so.
        const QString copy = tree.path("copy.sqlite");
        QVERIFY(QFile::copy(path, copy));
        // All 8000 rows are found without the log, so sync() copied the whole of it and not just a
        // part.
        QCOMPARE(column(copy, "SELECT count(*) FROM step"), QStringList{QString::number(count)});
    }

    // The log's frames reach the kernel whole at every commit, as a process killed right after it
    // leaves them: a copy of the files taken then holds every committed row, and nothing else.
    void everyCommitIsWholeInTheLogAtOnce()
    {
        TempTree tree;
        const QString path = tree.path("journal.sqlite");
        Journal journal(path);
        const auto run = journal.insertRun(std::nullopt);
        // Held to the end of the test, so the copies are taken while the journal is in exclusive
        // use and has not been closed in between.
        const Journal::Exclusive exclusive(journal);
        for (int i = 1; i <= 120; ++i) {
            add(journal, makeStep(run, Step::Kind::move, Step::State::started, QString("/in/%1").arg(i),
                                  QString("/out/%1").arg(i)));
            // Copies are taken after step 1 and every seventh step up to 119, which makes 18; the
            // other commits are only added to the log.
            if (i % 7 != 0 && i != 1)
                continue;
            const QString copy = tree.path(QString("copy-%1.sqlite").arg(i));
            QVERIFY(QFile::copy(path, copy));
            // The log must bear the name of the copied database plus -wal, or SQLite would not
            // find it. The -shm file is not needed, because SQLite rebuilds that index from the
            // log.
            QVERIFY(QFile::copy(path + "-wal", copy + "-wal"));
            // Opened for writing because recovering the log has to create the -shm file.
            SQLite::Database copied(copy.toStdString(), SQLite::OPEN_READWRITE);
            QCOMPARE(copied.execAndGet("SELECT count(*) FROM step").getInt(), i);
            // The count alone would not show which rows survived. After step 7, for example, there
            // must be 7 rows and the newest must come from "/in/7".
            QCOMPARE(QString::fromStdString(copied
                                                .execAndGet("SELECT max(source) FROM step WHERE id = "
                                                            "(SELECT max(id) FROM step)")
                                                .getString()),
                     QString("/in/%1").arg(i));
        }
    }

    // One connection shared by threads: every insert gets its own id, none is lost.
    void concurrentWritersAreSerialised()
    {
        TempTree tree;
        Journal journal(tree.path("journal.sqlite"));
        const auto run = journal.insertRun(std::nullopt);
        std::vector<std::thread> threads;
        // Sized before the threads start. Each thread appends to its own list only, so the lists
        // need no lock.
        std::vector<QList<std::int64_t>> ids(4);
        for (int t = 0; t < 4; ++t) {
            // t is captured by value, because the loop goes on changing it while the thread runs.
            // The rest is captured by reference and outlives the threads, which are joined below.
            threads.emplace_back([&, t] {
                for (int i = 0; i < 25; ++i) {
                    Step step = makeStep(run, Step::Kind::move, Step::State::started, QString::number(t));
                    journal.insertStep(step);
                    ids[t].append(*step.id);
                    // Puts reads in between the inserts of the other threads, since they all share
                    // the one connection.
                    journal.summaries(5);
                }
            });
        }
        // The lists may be read only after every thread has ended, and destroying a thread that
        // has not been joined would end the program.
        for (auto& thread : threads)
            thread.join();
        QSet<std::int64_t> distinct;
        for (const auto& list : ids)
            for (const auto id : list)
                distinct.insert(id);
        // 4 threads with 25 inserts each. An id given out twice would make the set smaller than
        // 100, and a lost row would show in the count after it.
        QCOMPARE(distinct.size(), 100);
        QCOMPARE(journal.steps(run).size(), 100);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after the class because Q_OBJECT is used in a .cpp file and the generated code needs the full
// definition.
QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
