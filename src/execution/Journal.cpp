#include "execution/Journal.h"

#include "platform/database/SchemaMigrations.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QVarLengthArray>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <array>
#include <map>
#include <sqlite3.h>

namespace quorvane {

using StatementCache = std::map<std::string, std::unique_ptr<SQLite::Statement>, std::less<>>;

struct Journal::Connection
{
    std::mutex mutex;
    std::unique_ptr<SQLite::Database> database;
    // The statements of the journal's operations, each prepared at its first use and kept for the
    // life of the connection.
    StatementCache statements;
    // How many Exclusive objects are alive.
    int exclusiveUses = 0;
    // Frames in the write-ahead log, as its last commit left it.
    int logFrames = 0;
    // Past this many frames in the log, sync() copies it into the database (see checkpointBytes).
    int checkpointFrames = 0;
    // The update left to the next write (Commit::withNextWrite).
    std::optional<Step> waitingUpdate;
};

namespace {

// Migrations in the order they apply, and the tables they leave.
constexpr std::array<platform::SchemaMigration, 4> migrations{{
    {"v1", "CREATE TABLE run ("
           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " startedAt DATETIME NOT NULL,"
           " undoneAt DATETIME);"
           "CREATE TABLE step ("
           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " runId INTEGER NOT NULL REFERENCES run(id) ON DELETE CASCADE,"
           " kind TEXT NOT NULL,"
           " source TEXT NOT NULL,"
           " destination TEXT,"
           " fileID INTEGER,"
           " state TEXT NOT NULL);"},
    {"v2", "ALTER TABLE run ADD COLUMN title TEXT;"},
    {"v3", "ALTER TABLE step ADD COLUMN sourceSize INTEGER;"
           "ALTER TABLE step ADD COLUMN sourceModified INTEGER;"},
    // Steps without AUTOINCREMENT, which wrote the table sqlite_sequence at every insertion: one page
    // more in the log at every step. No step row is ever deleted, so a new row still takes an id
    // above every id given before (the largest plus one), and the ids kept are those of the rows.
    {"v4", "CREATE TABLE stepV4 ("
           " id INTEGER PRIMARY KEY,"
           " runId INTEGER NOT NULL REFERENCES run(id) ON DELETE CASCADE,"
           " kind TEXT NOT NULL,"
           " source TEXT NOT NULL,"
           " destination TEXT,"
           " fileID INTEGER,"
           " state TEXT NOT NULL,"
           " sourceSize INTEGER,"
           " sourceModified INTEGER);"
           "INSERT INTO stepV4 SELECT id, runId, kind, source, destination, fileID, state, sourceSize,"
           " sourceModified FROM step;"
           "DROP TABLE step;"
           "ALTER TABLE stepV4 RENAME TO step;"
           "DELETE FROM sqlite_sequence WHERE name = 'step';"},
}};

// The indexes that the journal's reads go through. By run, with the step's state: a run's steps
// (the history, the undo), the summaries, and the recovery's steps still started and runs cut after
// their created folders, which it finds run by run. By file id: the undo's test for another step on
// the same file; steps without one (a move not yet done, a created folder) are left out. Without
// them each of these reads the whole table of steps, which grows with every run. What a step costs
// to write stays small: its row, its entry by run beside those of the steps just before it (the
// same page, whose state the update changes in place or nearly), and once done its entry by file.
// They are not migrations: they are made at every opening where missing and recorded nowhere, so
// that a version that knows nothing of them still opens the journal and uses it as before (SQLite
// keeps them up to date whoever writes).
constexpr std::array<const char*, 2> indexes{
    "CREATE INDEX IF NOT EXISTS stepByRun ON step (runId, state)",
    "CREATE INDEX IF NOT EXISTS stepByFile ON step (fileID) WHERE fileID IS NOT NULL",
};

const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Dates are stored as text in UTC, "yyyy-MM-dd HH:mm:ss.SSS" (Qt 6 formats in the C locale).
std::string dateText(const QDateTime& date)
{
    return date.toUTC().toString(dateFormat).toStdString();
}

std::string nowText()
{
    return dateText(QDateTime::currentDateTimeUtc());
}

std::string text(const QString& value)
{
    return value.toStdString();
}

QString textOf(const SQLite::Column& column)
{
    return QString::fromStdString(column.getString());
}

// Reads the stored form, and the same without milliseconds. The date and the time are read apart
// so that no local time (and no gap of a clock change) is ever involved.
QDateTime dateOf(const SQLite::Column& column)
{
    const QString value = textOf(column);
    if (value.size() >= 19 && (value[10] == QLatin1Char(' ') || value[10] == QLatin1Char('T'))) {
        const QDate date = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
        const QString clock = value.mid(11);
        QTime time = QTime::fromString(clock, QStringLiteral("HH:mm:ss.zzz"));
        if (!time.isValid())
            time = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    throw JournalError(JournalError::Reason::invalidRow);
}

std::optional<QDateTime> optionalDateOf(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    return dateOf(column);
}

Run runFrom(const SQLite::Statement& query)
{
    return {query.getColumn("id").getInt64(), dateOf(query.getColumn("startedAt")),
            optionalDateOf(query.getColumn("undoneAt"))};
}

Step stepFrom(const SQLite::Statement& query)
{
    Step step;
    step.id = query.getColumn("id").getInt64();
    step.runId = query.getColumn("runId").getInt64();
    const auto kind = Step::kindNamed(textOf(query.getColumn("kind")));
    const auto state = Step::stateNamed(textOf(query.getColumn("state")));
    if (!kind || !state)
        throw JournalError(JournalError::Reason::invalidRow);
    step.kind = *kind;
    step.state = *state;
    step.source = textOf(query.getColumn("source"));
    if (const auto column = query.getColumn("destination"); !column.isNull())
        step.destination = textOf(column);
    if (const auto column = query.getColumn("fileID"); !column.isNull())
        step.fileID = column.getInt64();
    if (const auto column = query.getColumn("sourceSize"); !column.isNull())
        step.sourceSize = column.getInt64();
    if (const auto column = query.getColumn("sourceModified"); !column.isNull())
        step.sourceModified = column.getInt64();
    return step;
}

QList<Step> stepsFrom(SQLite::Statement& query)
{
    QList<Step> steps;
    while (query.executeStep())
        steps.append(stepFrom(query));
    return steps;
}

// The stored name of a kind or a state, made once.
template <typename Value, size_t count>
const std::string& storedName(Value value)
{
    static const std::array<std::string, count> names = [] {
        std::array<std::string, count> names;
        for (size_t i = 0; i < count; ++i)
            names[i] = text(Step::name(static_cast<Value>(i)));
        return names;
    }();
    return names[static_cast<size_t>(value)];
}

// The texts of a step's row as stored, bound without a copy: they must outlive the statement's run.
struct StepTexts
{
    std::string source;
    std::optional<std::string> destination;

    explicit StepTexts(const Step& step)
        : source(text(step.source))
    {
        if (step.destination)
            destination = text(*step.destination);
    }
};

void bindStepColumns(SQLite::Statement& query, const Step& step, const StepTexts& texts)
{
    query.bind(1, step.runId);
    query.bindNoCopy(2, storedName<Step::Kind, 4>(step.kind));
    query.bindNoCopy(3, texts.source);
    if (texts.destination)
        query.bindNoCopy(4, *texts.destination);
    else
        query.bind(4);
    if (step.fileID)
        query.bind(5, *step.fileID);
    else
        query.bind(5);
    query.bindNoCopy(6, storedName<Step::State, 5>(step.state));
    if (step.sourceSize)
        query.bind(7, *step.sourceSize);
    else
        query.bind(7);
    if (step.sourceModified)
        query.bind(8, *step.sourceModified);
    else
        query.bind(8);
}

const platform::SchemaMigrations& schema()
{
    static const platform::SchemaMigrations schema(migrations,
                                                   {{"run", {"id", "startedAt", "undoneAt", "title"}},
                                                    {"step",
                                                     {"id", "runId", "kind", "source", "destination",
                                                      "fileID", "state", "sourceSize", "sourceModified"}}});
    return schema;
}

// Past this size of the write-ahead log (about five thousand moves with pages of 1 KiB), sync()
// copies the log into the database (a checkpoint, which flushes both files) rather than flushing the
// log alone, so that the log starts again from its beginning at the next commit.
constexpr int checkpointBytes = 8 << 20;
// A caller that writes without ever calling sync(): past four times that size, every commit
// checkpoints, as SQLite would by itself past 1000 frames.
constexpr int logLimitFactor = 4;

// Called by SQLite after every commit, with the number of frames in the log.
template <typename Connection>
int afterCommit(void* context, sqlite3* db, const char* name, int frames)
{
    auto& connection = *static_cast<Connection*>(context);
    connection.logFrames = frames;
    if (frames >= logLimitFactor * connection.checkpointFrames)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// Puts the write-ahead log on the disk (fdatasync), with every commit it holds.
void flushLog(SQLite::Database& database)
{
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(database.getHandle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
        !log || !log->pMethods)
        return; // no log open: nothing was written since the last checkpoint
    if (const int code = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); code != SQLITE_OK)
        throw JournalError(JournalError::Reason::statementFailed, code);
}

JournalError openingError(const SQLite::Exception& error)
{
    const int code = error.getExtendedErrorCode();
    switch (error.getErrorCode()) {
    case SQLITE_NOTADB:
        return JournalError(JournalError::Reason::notAJournal, code);
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return JournalError(JournalError::Reason::cannotOpen, code);
    default:
        return JournalError(JournalError::Reason::statementFailed, code);
    }
}

} // namespace

namespace {

// What one operation of the journal works with: the connection and its kept statements.
struct Access
{
    SQLite::Database& db;
    StatementCache& statements;
    // An operation uses a handful of statements (the transaction's, the waiting update's, its own).
    QVarLengthArray<SQLite::Statement*, 8> used;

    // The kept statement of this text, prepared at its first use, ready to be bound and run.
    SQLite::Statement& statement(std::string_view sql)
    {
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements
                     .emplace(std::string(sql), std::make_unique<SQLite::Statement>(db, std::string(sql)))
                     .first;
        SQLite::Statement& statement = *it->second;
        statement.tryReset();
        statement.clearBindings();
        used.push_back(&statement);
        return statement;
    }

    // Resets the statements used so far, so that no read keeps its view of the database open.
    void resetUsed()
    {
        for (SQLite::Statement* statement : used)
            statement->tryReset();
        used.clear();
    }
};

// Writes the step's outcome to its row; the number of rows changed.
int writeStepRow(Access& access, const Step& step)
{
    SQLite::Statement& update =
        access.statement("UPDATE step SET state = ?, fileID = ?, destination = ? WHERE id = ?");
    update.bindNoCopy(1, storedName<Step::State, 5>(step.state));
    if (step.fileID)
        update.bind(2, *step.fileID);
    else
        update.bind(2);
    const std::optional<std::string> destination =
        step.destination ? std::optional<std::string>(text(*step.destination)) : std::nullopt;
    if (destination)
        update.bindNoCopy(3, *destination);
    else
        update.bind(3);
    update.bind(4, *step.id);
    return update.exec();
}

// What becomes of an update left to the next write when an operation starts: committed on its own
// first (before a read, or a write that changes how it is committed), or joined to the operation's
// write in one transaction.
enum class Waiting
{
    committedFirst,
    joined,
};

// Runs one operation on the connection under its mutex; SQLite's failures become JournalError. The
// statements used are reset when the operation ends.
template <Waiting waitingUpdate, typename Connection, typename Operation>
auto serialized(Connection& connection, Operation operation)
{
    std::lock_guard guard(connection.mutex);
    Access access{*connection.database, connection.statements, {}};
    std::optional<Step> waiting = std::exchange(connection.waitingUpdate, std::nullopt);
    bool inTransaction = false;
    try {
        if (waiting && waitingUpdate == Waiting::committedFirst) {
            const int changed = writeStepRow(access, *waiting);
            waiting.reset();
            if (changed == 0)
                throw JournalError(JournalError::Reason::stepNotFound);
        }
        if (waiting) {
            access.statement("BEGIN IMMEDIATE").exec();
            inTransaction = true;
            if (writeStepRow(access, *waiting) == 0)
                throw JournalError(JournalError::Reason::stepNotFound);
        }
        auto commit = [&] {
            if (inTransaction) {
                access.resetUsed();
                access.statement("COMMIT").exec();
                inTransaction = false;
            }
            access.resetUsed();
        };
        if constexpr (std::is_void_v<decltype(operation(access))>) {
            operation(access);
            commit();
        } else {
            auto result = operation(access);
            commit();
            return result;
        }
    } catch (...) {
        access.resetUsed();
        if (inTransaction)
            sqlite3_exec(access.db.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        try {
            throw;
        } catch (const SQLite::Exception& error) {
            throw JournalError(JournalError::Reason::statementFailed, error.getExtendedErrorCode());
        }
    }
}

// Commits the update left to the next write, if any; what fails is dropped (the row stays as it was).
template <typename Connection>
void commitWaitingUpdate(Connection& connection) noexcept
{
    try {
        serialized<Waiting::committedFirst>(connection, [](Access&) {});
    } catch (...) {
    }
}

// A write of the exclusive use first claims the whole file for the connection. When another
// connection keeps it from that (another program holds the journal, or only has it open), the write
// fails and SQLite keeps the claim made on the way: from then on no other program can begin to read
// or write the journal, until this connection completes a write of its own. Once the exclusive use
// has ended, with SQLite's own locks back to those of a reader, the file is brought back to a
// reader's lock: nothing changes when the claim had succeeded, as its lock is already given back.
void giveBackWriteClaim(SQLite::Database& database)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(database.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
        file && file->pMethods)
        file->pMethods->xUnlock(file, SQLITE_LOCK_SHARED);
}

} // namespace

Journal::Journal(const QString& path)
    : m_connection(std::make_unique<Connection>())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        // Without SQLite's mutex: the journal's own keeps every use of the connection to one thread at
        // a time.
        auto database = std::make_unique<SQLite::Database>(
            text(path).c_str(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        database->setBusyTimeout(5000);
        database->exec("PRAGMA foreign_keys = ON");
        schema().check(*database);
        // SQLite falls back to reading when the file is write-protected; a journal that cannot
        // record steps is of no use, so that is said now rather than at the first run.
        if (sqlite3_db_readonly(database->getHandle(), "main") == 1)
            throw JournalError(JournalError::Reason::cannotOpen, SQLITE_READONLY);
        // Write-ahead logging, the log put on the disk at chosen points rather than at every commit.
        // Every commit reaches the write-ahead log through the kernel before it returns, so a crash
        // of the program, at any moment, loses no committed row and never leaves one half-written.
        // A power loss (or a crash of the whole system) never corrupts the file either: what it can
        // cost is the rows committed since the log last reached the disk, which happens before a
        // step that makes a temporary copy (a conversion, a move to another file system) starts,
        // and at the end of every run, undo and recovery. So the only rows a power loss can take
        // are those of moves, renames and trashings within one file system during the run under
        // way: those items stay whole where the step took them, and the undo does not know of
        // them; no temporary copy can be left unknown to the recovery. Syncing every row would cost
        // a disk flush per row, which makes a run of a thousand renames take a second instead of
        // tens of milliseconds.
        // The log is copied into the database by sync() once it is long (see checkpointBytes), not
        // every thousand frames in the middle of a run as SQLite would by itself: each copy flushes
        // the log and the database.
        // Pages of 1 KiB for a new journal (an existing one keeps its own): a step row is a few
        // hundred bytes, and every commit writes each page it changed whole to the log (in a run,
        // one commit a step: the step's page, and now and then the page above it when the step's
        // page is full), so the log that a run puts on the disk is four times smaller than with the
        // usual 4 KiB.
        database->exec("PRAGMA page_size = 1024");
        database->exec("PRAGMA journal_mode = WAL");
        database->exec("PRAGMA synchronous = NORMAL");
        m_connection->checkpointFrames =
            checkpointBytes / std::max(database->execAndGet("PRAGMA page_size").getInt(), 512);
        sqlite3_wal_hook(database->getHandle(), afterCommit<Connection>, m_connection.get());
        schema().migrate(*database);
        for (const char* index : indexes) {
            try {
                database->exec(index);
            } catch (const SQLite::Exception&) {
                // A full disk, say: the reads find the same rows without it, only more slowly, and
                // the next opening tries again.
            }
        }
        m_connection->database = std::move(database);
    } catch (const SQLite::Exception& error) {
        throw openingError(error);
    } catch (const platform::SchemaRefused& refusal) {
        throw JournalError(refusal.reason == platform::SchemaRefused::Reason::newer
                               ? JournalError::Reason::newerSchema
                               : JournalError::Reason::notAJournal);
    }
}

Journal::~Journal()
{
    if (m_connection->database)
        commitWaitingUpdate(*m_connection);
}

Journal::Exclusive::Exclusive(Journal& journal)
    : m_journal(journal)
{
    Connection& connection = *journal.m_connection;
    std::lock_guard guard(connection.mutex);
    if (connection.exclusiveUses++ > 0)
        return;
    try {
        // Takes effect at the next statement; no file is touched here.
        connection.database->exec("PRAGMA locking_mode = EXCLUSIVE");
    } catch (const SQLite::Exception&) {
        // The journal then goes on taking its locks around every commit.
    }
}

Journal::Exclusive::~Exclusive()
{
    Connection& connection = *m_journal.m_connection;
    commitWaitingUpdate(connection);
    std::lock_guard guard(connection.mutex);
    if (--connection.exclusiveUses > 0)
        return;
    try {
        connection.database->exec("PRAGMA locking_mode = NORMAL");
        // The locks are given back at the next access to the file, made now rather than left to
        // whichever statement comes next.
        connection.database->exec("PRAGMA schema_version");
        giveBackWriteClaim(*connection.database);
    } catch (const SQLite::Exception&) {
        // The next statement gives them back.
    }
}

QString Journal::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/journal.sqlite");
}

std::optional<Run> Journal::latestRun() const
{
    return serialized<Waiting::committedFirst>(*m_connection, [](Access& access) -> std::optional<Run> {
        SQLite::Statement& query = access.statement("SELECT * FROM run ORDER BY id DESC LIMIT 1");
        if (!query.executeStep())
            return std::nullopt;
        return runFrom(query);
    });
}

std::optional<Run> Journal::run(std::int64_t id) const
{
    return serialized<Waiting::committedFirst>(*m_connection, [id](Access& access) -> std::optional<Run> {
        SQLite::Statement& query = access.statement("SELECT * FROM run WHERE id = ?");
        query.bind(1, id);
        if (!query.executeStep())
            return std::nullopt;
        return runFrom(query);
    });
}

QList<RunSummary> Journal::summaries(int limit) const
{
    return serialized<Waiting::committedFirst>(*m_connection, [limit](Access& access) {
        SQLite::Statement& query =
            access.statement("SELECT run.id, run.startedAt, run.undoneAt, run.title,\n"
                             "  SUM(step.kind IN ('move', 'convert')) AS moved, SUM(step.kind = 'trash') AS "
                             "trashed\n"
                             "FROM run JOIN step ON step.runId = run.id\n"
                             "WHERE step.kind IN ('move', 'trash', 'convert') AND step.state != 'failed'\n"
                             "GROUP BY run.id\n"
                             "ORDER BY run.id DESC\n"
                             "LIMIT ?");
        query.bind(1, limit);
        QList<RunSummary> summaries;
        while (query.executeStep()) {
            RunSummary summary;
            summary.id = query.getColumn("id").getInt64();
            summary.startedAt = dateOf(query.getColumn("startedAt"));
            summary.undoneAt = optionalDateOf(query.getColumn("undoneAt"));
            if (const auto title = query.getColumn("title"); !title.isNull())
                summary.title = textOf(title);
            summary.moved = query.getColumn("moved").getInt();
            summary.trashed = query.getColumn("trashed").getInt();
            summaries.append(summary);
        }
        return summaries;
    });
}

QList<RunItem> Journal::items(std::int64_t runId) const
{
    QList<RunItem> items;
    for (const Step& step : steps(runId)) {
        if (step.kind == Step::Kind::createDirectory || step.state == Step::State::failed)
            continue;
        RunItem item{step.source, std::nullopt};
        if (step.kind != Step::Kind::trash)
            item.destination = step.destination;
        items.append(item);
    }
    return items;
}

std::int64_t Journal::insertRun(const std::optional<QString>& title)
{
    return serialized<Waiting::joined>(*m_connection, [&title](Access& access) {
        SQLite::Statement& insert = access.statement("INSERT INTO run (startedAt, title) VALUES (?, ?)");
        insert.bind(1, nowText());
        if (title)
            insert.bind(2, text(*title));
        else
            insert.bind(2);
        insert.exec();
        return static_cast<std::int64_t>(access.db.getLastInsertRowid());
    });
}

void Journal::insertStep(Step& step, Durability durability)
{
    auto insert = [&step](Access& access) {
        SQLite::Statement& insert =
            access.statement("INSERT INTO step (id, runId, kind, source, destination, fileID, state,"
                             " sourceSize, sourceModified) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)");
        const StepTexts texts(step);
        bindStepColumns(insert, step, texts);
        insert.exec();
        return static_cast<std::int64_t>(access.db.getLastInsertRowid());
    };
    if (durability == Durability::byRunEnd) {
        step.id = serialized<Waiting::joined>(*m_connection, insert);
        return;
    }
    // A full sync for this one commit: the log, with every row before this one, is flushed.
    step.id = serialized<Waiting::committedFirst>(*m_connection, [&insert](Access& access) {
        access.db.exec("PRAGMA synchronous = FULL");
        try {
            const std::int64_t id = insert(access);
            access.db.exec("PRAGMA synchronous = NORMAL");
            return id;
        } catch (...) {
            access.db.exec("PRAGMA synchronous = NORMAL");
            throw;
        }
    });
}

void Journal::sync()
{
    serialized<Waiting::committedFirst>(*m_connection, [this](Access& access) {
        if (m_connection->logFrames < m_connection->checkpointFrames) {
            flushLog(access.db);
            return;
        }
        // A checkpoint flushes the write-ahead log before it copies it into the database, then
        // flushes the database; with this one connection no reader holds it back.
        access.db.exec("PRAGMA wal_checkpoint(PASSIVE)");
    });
}

void Journal::updateStep(const Step& step, Commit commit)
{
    if (!step.id)
        throw JournalError(JournalError::Reason::stepNotFound);
    if (commit == Commit::withNextWrite) {
        std::optional<Step> earlier;
        {
            std::lock_guard guard(m_connection->mutex);
            earlier = std::exchange(m_connection->waitingUpdate, step);
        }
        if (earlier)
            updateStep(*earlier);
        return;
    }
    const int changed = serialized<Waiting::joined>(
        *m_connection, [&step](Access& access) { return writeStepRow(access, step); });
    if (changed == 0)
        throw JournalError(JournalError::Reason::stepNotFound);
}

QList<Step> Journal::steps(std::int64_t runId) const
{
    return serialized<Waiting::committedFirst>(*m_connection, [runId](Access& access) {
        SQLite::Statement& query = access.statement("SELECT * FROM step WHERE runId = ? ORDER BY id");
        query.bind(1, runId);
        return stepsFrom(query);
    });
}

QList<Step> Journal::startedSteps() const
{
    return serialized<Waiting::committedFirst>(*m_connection, [](Access& access) {
        // Run by run, through the index by run and state: the other steps are never read.
        SQLite::Statement& query =
            access.statement("SELECT step.* FROM run CROSS JOIN step ON step.runId = run.id\n"
                             "WHERE step.state = 'started' AND step.kind IN ('move', 'convert')\n"
                             "ORDER BY step.id");
        return stepsFrom(query);
    });
}

QList<std::int64_t> Journal::runsWithOnlyCreatedFolders() const
{
    return serialized<Waiting::committedFirst>(*m_connection, [](Access& access) {
        // Run by run, each looked up in its steps' index, the item first: a run that has one is
        // passed over at its first steps, so the steps of the journal are never all read.
        SQLite::Statement& query = access.statement(
            "SELECT run.id FROM run\n"
            "WHERE run.undoneAt IS NULL\n"
            "  AND NOT EXISTS (SELECT 1 FROM step WHERE step.runId = run.id\n"
            "    AND step.kind != 'createDirectory' AND step.state != 'failed')\n"
            "  AND EXISTS (SELECT 1 FROM step WHERE step.runId = run.id\n"
            "    AND step.kind = 'createDirectory' AND step.state IN ('started', 'done', 'conflict'))\n"
            "ORDER BY run.id");
        QList<std::int64_t> runs;
        while (query.executeStep())
            runs.append(query.getColumn(0).getInt64());
        return runs;
    });
}

bool Journal::hasOtherLiveStep(std::int64_t excluding, const QList<std::int64_t>& fileIDs) const
{
    return serialized<Waiting::committedFirst>(*m_connection, [&](Access& access) {
        QStringList marks;
        for (qsizetype i = 0; i < fileIDs.size(); ++i)
            marks.append(QStringLiteral("?"));
        const QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM step WHERE id != ?\n"
                                           "  AND state IN ('started', 'done', 'conflict') AND fileID IN (") +
                            marks.join(QStringLiteral(", ")) + QStringLiteral("))");
        SQLite::Statement& query = access.statement(text(sql));
        query.bind(1, excluding);
        for (qsizetype i = 0; i < fileIDs.size(); ++i)
            query.bind(static_cast<int>(i) + 2, fileIDs[i]);
        query.executeStep();
        return query.getColumn(0).getInt() != 0;
    });
}

void Journal::markUndone(std::int64_t runID)
{
    serialized<Waiting::joined>(*m_connection, [runID](Access& access) {
        SQLite::Statement& update = access.statement("UPDATE run SET undoneAt = ? WHERE id = ?");
        update.bind(1, nowText());
        update.bind(2, runID);
        update.exec();
    });
}

} // namespace quorvane
