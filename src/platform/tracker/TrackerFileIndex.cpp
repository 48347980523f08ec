/*
 * Answers file and word searches with SPARQL queries to Tracker, one query for each scope folder.
 * files() and filesWithText() both go through urls(), which binds the folder's URL prefix, runs
 * the statement and turns the resulting URLs into local paths. The connection is shared under
 * m_mutex, but each query holds its own reference, so forget() can discard the shared one while
 * others still use it. A stop token is passed on as a GCancellable, which ends calls that wait on
 * Tracker.
 */
#include "platform/tracker/TrackerFileIndex.h"

#include "platform/FileIndexError.h"
#include "platform/tracker/TrackerMinerSettings.h"

#include <QFile>
// GLib's headers name a field after Qt's signals keyword.
#pragma push_macro("signals")
#undef signals
#include <libtracker-sparql/tracker-sparql.h>
#pragma pop_macro("signals")

namespace quorvane::platform {

namespace {

// Every file the miner knows under one folder (its URL a prefix of theirs).
constexpr char filesQuery[] = "SELECT ?url WHERE { ?file a nfo:FileDataObject ; nie:url ?url . "
                              "FILTER (STRSTARTS(?url, ~scope)) }";
// The files under one folder whose content holds a term.
constexpr char textQuery[] = "SELECT ?url WHERE { ?file a nfo:FileDataObject ; nie:url ?url ; "
                             "nie:interpretedAs ?content . ?content fts:match ~term . "
                             "FILTER (STRSTARTS(?url, ~scope)) }";

// Owns one reference and drops it at the end of the scope. It must not be copied, as both copies
// would drop the same reference.
template <typename T>
struct GObjectPointer
{
    T* p = nullptr;
    ~GObjectPointer()
    {
        if (p)
            g_object_unref(p);
    }
};

// Owns the error a GLib call writes through &error.error, so that it is freed on every way out,
// exceptions included. message() copies the text, which therefore outlives the holder.
struct ErrorHolder
{
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// The URL prefix of everything inside a folder ("file:///home/u/Documents/"); empty when the path
// cannot be a URL.
QString folderUrl(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    ErrorHolder error;
    gchar* uri = g_filename_to_uri(QFile::encodeName(folder).constData(), nullptr, &error.error);
    if (!uri)
        return {};
    QString url = QString::fromUtf8(uri);
    g_free(uri);
    if (!url.endsWith(QLatin1Char('/')))
        url.append(QLatin1Char('/'));
    return url;
}

// The local path of a file URL; empty for another kind of URL.
QString localPath(const char* url)
{
    if (!url)
        return {};
    gchar* path = g_filename_from_uri(url, nullptr, nullptr);
    if (!path)
        return {};
    const QString decoded = QFile::decodeName(path);
    g_free(path);
    return decoded;
}

constexpr char minerName[] = "org.freedesktop.Tracker3.Miner.Files";

// Reaches the miner, waiting in a main context of this thread's own so that the cancellable ends
// the wait of a miner that does not answer.
TrackerSparqlConnection* connectToTheMiner(GCancellable* cancellable)
{
    struct Reached
    {
        TrackerSparqlConnection* connection = nullptr;
        ErrorHolder error;
        bool done = false;
    } reached;
    GMainContext* context = g_main_context_new();
    // The asynchronous call reports to the context that is the thread's default when it starts, so
    // the push must come before it. The loop below then runs the callback on this thread.
    g_main_context_push_thread_default(context);
    tracker_sparql_connection_bus_new_async(
        minerName, nullptr, nullptr, cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* reached = static_cast<Reached*>(data);
            reached->connection = tracker_sparql_connection_bus_new_finish(result, &reached->error.error);
            reached->done = true;
        },
        &reached);
    // Must not end before the callback has run, since the callback writes into reached, which
    // lives on this stack frame.
    while (!reached.done)
        g_main_context_iteration(context, TRUE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (!reached.connection)
        throw FileIndexError(FileIndexError::Reason::unreachable, reached.error.message());
    return reached.connection;
}

} // namespace

std::unique_ptr<TrackerFileIndex> TrackerFileIndex::connectToMiner()
{
    TrackerSparqlConnection* connection = connectToTheMiner(nullptr);
    auto index = std::make_unique<TrackerFileIndex>(connection);
    // The index took a reference of its own, so the one from connecting is given back.
    g_object_unref(connection);
    index->m_miner = true;
    return index;
}

TrackerFileIndex::TrackerFileIndex()
    : m_lazy(true)
    , m_miner(true)
{
}

TrackerFileIndex::TrackerFileIndex(TrackerSparqlConnection* connection)
    : m_connection(TRACKER_SPARQL_CONNECTION(g_object_ref(connection)))
{
}

TrackerFileIndex::~TrackerFileIndex()
{
    if (m_connection)
        g_object_unref(m_connection);
}

QStringList TrackerFileIndex::foldersWithoutText(const QStringList& scopes) const
{
    if (!m_miner)
        return {};
    const std::optional<TrackerMinerSettings> settings = TrackerMinerSettings::read();
    return settings ? settings->foldersWithoutText(scopes) : QStringList();
}

// The caller owns the returned reference in each case. When two queries connect at the same time,
// the first to finish stores its connection; the other uses its own for that one query, and it
// goes with the last reference.
TrackerSparqlConnection* TrackerFileIndex::connection(GCancellable* cancellable) const
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_connection)
            return TRACKER_SPARQL_CONNECTION(g_object_ref(m_connection));
    }
    // Reached outside the lock: a miner that does not answer holds up this query alone.
    TrackerSparqlConnection* made = connectToTheMiner(cancellable);
    const std::lock_guard lock(m_mutex);
    if (!m_connection)
        m_connection = TRACKER_SPARQL_CONNECTION(g_object_ref(made));
    return made;
}

void TrackerFileIndex::forget(TrackerSparqlConnection* failed) const
{
    const std::lock_guard lock(m_mutex);
    // Only the connection that failed is discarded: another thread may have stored a new one by
    // now. The caller still holds its reference to the failed one, so no new object can have the
    // same address.
    if (m_lazy && m_connection == failed) {
        g_object_unref(m_connection);
        m_connection = nullptr;
    }
}

// The word caf becomes "caf"*, and say "hi" becomes "say ""hi"""*.
QString TrackerFileIndex::fullTextTerm(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1String("\"*");
}

QStringList TrackerFileIndex::urls(const char* query, const QString& scope, const QString& term,
                                   const std::stop_token& stop) const
{
    const QString prefix = folderUrl(scope);
    if (prefix.isEmpty() || stop.stop_requested())
        return {};
    GObjectPointer<GCancellable> cancellable{g_cancellable_new()};
    // If the stop came just before this, the callback runs here at once and the calls below start
    // out cancelled. It is declared after the cancellable so that it is destroyed first, and its
    // destructor waits for a callback still running on another thread.
    const std::stop_callback cancel(stop, [c = cancellable.p] { g_cancellable_cancel(c); });

    GObjectPointer<TrackerSparqlConnection> connection{this->connection(cancellable.p)};
    // Forgets the connection before the error is thrown, so that the next query on a lazy index
    // connects again.
    const auto fail = [&](const ErrorHolder& error) {
        forget(connection.p);
        return FileIndexError(FileIndexError::Reason::queryFailed, error.message());
    };
    ErrorHolder error;
    GObjectPointer<TrackerSparqlStatement> statement{
        tracker_sparql_connection_query_statement(connection.p, query, cancellable.p, &error.error)};
    if (!statement.p)
        throw fail(error);
    tracker_sparql_statement_bind_string(statement.p, "scope", prefix.toUtf8().constData());
    // Only the text query has a ~term; the file query comes with an empty term and leaves it out.
    if (!term.isEmpty())
        tracker_sparql_statement_bind_string(statement.p, "term", term.toUtf8().constData());
    GObjectPointer<TrackerSparqlCursor> cursor{
        tracker_sparql_statement_execute(statement.p, cancellable.p, &error.error)};
    if (!cursor.p) {
        // A cancelled execution fails too, but it says nothing against the connection, which is
        // kept.
        if (stop.stop_requested())
            return {};
        throw fail(error);
    }
    QStringList paths;
    while (tracker_sparql_cursor_next(cursor.p, cancellable.p, &error.error)) {
        const QString path = localPath(tracker_sparql_cursor_get_string(cursor.p, 0, nullptr));
        if (!path.isEmpty())
            paths.append(path);
    }
    // The cursor's next gives false both at the end and on failure, and only the error tells them
    // apart. After a stop the paths read so far are returned, so a caller that stopped must not
    // take the list as complete.
    if (error.error && !stop.stop_requested())
        throw fail(error);
    tracker_sparql_cursor_close(cursor.p);
    return paths;
}

// The lists are joined as they come: with the scopes /home/u and /home/u/Docs, a file in Docs
// appears twice. After a stop, urls() returns at once for the scopes that remain.
QStringList TrackerFileIndex::files(const QStringList& scopes, std::stop_token stop) const
{
    QStringList paths;
    for (const QString& scope : scopes)
        paths += urls(filesQuery, scope, {}, stop);
    return paths;
}

QSet<QString> TrackerFileIndex::filesWithText(const QString& word, const QStringList& scopes,
                                              std::stop_token stop) const
{
    // Checked here because fullTextTerm() would make the non-empty term ""* of an empty word.
    if (word.isEmpty())
        return {};
    const QString term = fullTextTerm(word);
    QSet<QString> paths;
    for (const QString& scope : scopes)
        for (const QString& path : urls(textQuery, scope, term, stop))
            paths.insert(path);
    return paths;
}

} // namespace quorvane::platform
