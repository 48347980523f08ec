/*
 * Runs a file search off the main thread and reports only the latest one. search starts two jobs
 * side by side: askText puts the text question on m_text, while the m_gathering thread lists files
 * by name, waits for the text until a deadline, then passes everything through match and refine.
 * The two threads meet in a shared PendingText. Cancelling works twice over: the stop token cuts
 * the work short, and the generation number, compared on the main thread, discards a result that
 * was already on its way.
 */
#include "app/search/FileSearch.h"

#include "core/Paths.h"
#include "core/TextRules.h"
#include "platform/FileIndex.h"
#include "platform/FileIndexError.h"
#include "platform/FileStatus.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(searchLog, "quorvane.search")

} // namespace

// Where the text thread leaves its answer for the gathering thread. Both hold it by shared
// pointer, so a late answer still has somewhere to go after the other side has given up.
struct FileSearch::PendingText
{
    std::mutex mutex;
    // The _any variant is needed for a wait that also wakes on a stop token.
    std::condition_variable_any answered;
    // Separate from matches because an empty optional is itself an answer: the text search failed
    // or was stopped.
    bool done = false;
    TextMatches matches;
    // Asked when the search ends or stops waiting: the question is dropped.
    std::stop_source stop;
};

FileSearch::FileSearch(const platform::FileIndex* index, QObject* parent)
    : QObject(parent)
    , m_index(index)
{
    m_gathering.setMaxThreadCount(1);
    m_text.setMaxThreadCount(1);
}

FileSearch::~FileSearch()
{
    // Stop is requested before waiting, so the jobs can end early; both must be over before the
    // members they use disappear.
    cancel();
    m_gathering.waitForDone();
    m_text.waitForDone();
}

bool FileSearch::searchesText() const
{
    return m_index && m_index->searchesText();
}

void FileSearch::cancel()
{
    // Raised even when nothing runs, which also silences a result already queued for the main
    // thread.
    ++m_generation;
    if (m_stop.stop_possible())
        m_stop.request_stop();
    m_stop = std::stop_source(std::nostopstate);
}

void FileSearch::search(const SearchRequest& request, const QStringList& scopes, Completion completion)
{
    // Precedes the empty test, so an empty request also silences the previous search.
    cancel();
    if (request.isEmpty() || !m_index) {
        completion({}, false);
        return;
    }
    // A stop source cannot be reset once requested, so each search gets a new one.
    m_stop = std::stop_source();
    const qint64 generation = m_generation;
    const std::stop_token stop = m_stop.get_token();
    const platform::FileIndex* index = m_index;
    // Counted from the call, not from the start of the wait: with a limit of 2000 ms, a listing
    // that takes 1500 ms leaves at most 500 ms for the text. An answer already there is used even
    // past the deadline.
    const auto deadline = std::chrono::steady_clock::now() + m_textTimeLimit;
    const bool wantsText = !request.words.isEmpty() && m_index->searchesText();
    const std::shared_ptr<PendingText> text = wantsText ? askText(request, scopes, stop) : nullptr;
    QPointer<FileSearch> self(this);
    m_gathering.start([=] {
        QStringList paths;
        try {
            // If the listing fails, paths stays empty and the search continues with the files
            // found by text alone.
            paths = listing(*index, request.words, scopes, stop);
        } catch (const platform::FileIndexError& error) {
            qCWarning(searchLog) << "the file index could not list the files:" << error.detail();
        }
        TextMatches inText;
        if (text) {
            std::unique_lock lock(text->mutex);
            // False means either the deadline passed or the search was stopped; the next test
            // tells them apart, so a cancel is not logged as a late index.
            if (text->answered.wait_until(lock, stop, deadline, [&] { return text->done; }))
                inText = text->matches;
            else if (!stop.stop_requested())
                qCInfo(searchLog) << "the file index did not answer in time: names only this time";
            // After a timeout this asks the text thread to give up, so that it can be free for the
            // next search.
            text->stop.request_stop();
        }
        // The text was wanted, and no answer came (the index busy, late or failing).
        const bool textMissed = wantsText && !inText;
        // Refined on the same thread: a hand-over to another would cost a wait for a processor
        // on a busy machine, and a newer search waits for this one only until its next file.
        const QStringList files = refine(match(paths, request.words, inText), request.filter,
                                         QDateTime::currentDateTimeUtc(), stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            self,
            [=] {
                // A newer search or a cancel came while the files were on their way.
                if (self && self->m_generation == generation)
                    completion(files, textMissed);
            },
            Qt::QueuedConnection);
    });
}

std::shared_ptr<FileSearch::PendingText> FileSearch::askText(const SearchRequest& request,
                                                             const QStringList& scopes, std::stop_token stop)
{
    auto text = std::make_shared<PendingText>();
    const platform::FileIndex* index = m_index;
    // tryStart does not queue: with a single thread, a busy pool refuses at once and this search
    // goes on with names only.
    const bool started = m_text.tryStart([=] {
        // Passes the search's stop on to the question's own source, which the deadline can also
        // trigger without stopping the search. If stop was already requested, the callback runs
        // immediately.
        const std::stop_callback ended(stop, [text] { text->stop.request_stop(); });
        // Asked without the lock, so the gathering thread can time out while the index works.
        TextMatches matches = textMatches(*index, request.words, scopes, text->stop.get_token());
        const std::lock_guard lock(text->mutex);
        text->matches = std::move(matches);
        text->done = true;
        text->answered.notify_all();
    });
    if (started)
        return text;
    qCInfo(searchLog) << "the file index still works on an earlier question: names only this time";
    return nullptr;
}

FileSearch::TextMatches FileSearch::textMatches(const platform::FileIndex& index, const QStringList& words,
                                                const QStringList& scopes, std::stop_token stop)
{
    if (!index.searchesText())
        return std::nullopt;
    // One set per word, in the order of the words: match pairs them by index. A failure on one
    // word drops them all.
    QList<QSet<QString>> matches;
    try {
        for (const QString& word : words)
            matches.append(index.filesWithText(text::folded(word), scopes, stop));
    } catch (const platform::FileIndexError& error) {
        qCInfo(searchLog) << "the file index could not search the text, names only this time:"
                          << error.detail();
        return std::nullopt;
    }
    // A stopped query may have returned partial sets, which must not pass for a full answer.
    if (stop.stop_requested())
        return std::nullopt;
    return matches;
}

QStringList FileSearch::listing(const platform::FileIndex& index, const QStringList& words,
                                const QStringList& scopes, std::stop_token stop)
{
    QStringList wanted;
    for (const QString& word : words)
        wanted.append(text::folded(word));
    return index.filesNamed(wanted, text::folded, scopes, std::move(stop));
}

QStringList FileSearch::gather(const platform::FileIndex& index, const QStringList& words,
                               const QStringList& scopes, std::stop_token stop)
{
    const QStringList files = listing(index, words, scopes, stop);
    // Without words there is no text to seek, and match then only removes repeats.
    if (words.isEmpty() || stop.stop_requested())
        return match(files, {}, std::nullopt);
    return match(files, words, textMatches(index, words, scopes, stop));
}

QStringList FileSearch::match(QStringList files, const QStringList& words, const TextMatches& inText)
{
    // A file whose name holds none of the words is listed only when its text holds them all.
    if (inText && !inText->isEmpty() && !words.isEmpty()) {
        // With sets {a, b} and {b, c} only b is added. A file with one word in its name and the
        // other in its text needs no adding, since the listing already has it.
        QSet<QString> inAll = inText->first();
        for (qsizetype i = 1; i < inText->size(); ++i)
            inAll.intersect(inText->at(i));
        QStringList sorted(inAll.cbegin(), inAll.cend());
        // Set order is arbitrary; sorting makes the result repeatable, also for files with equal
        // dates later on.
        sorted.sort();
        files += sorted;
    }
    if (words.isEmpty())
        return withoutRepeats(files);

    QStringList wanted;
    for (const QString& word : words)
        wanted.append(text::folded(word));
    // Zero without text matches, which keeps the loop below from reading an absent list.
    const qsizetype known = inText ? inText->size() : 0;
    QStringList found;
    for (const QString& path : std::as_const(files)) {
        const QString name = text::folded(lastComponent(path));
        bool all = true;
        // Each word may be met in its own way, one by the name and another by the text; the loop
        // ends at the first word met by neither.
        for (qsizetype i = 0; all && i < wanted.size(); ++i)
            all = name.contains(wanted.at(i)) || (i < known && inText->at(i).contains(path));
        if (all)
            found.append(path);
    }
    return withoutRepeats(found);
}

QStringList FileSearch::withoutRepeats(QStringList files)
{
    // Scopes that overlap list the same file twice, and the text may name a file listed already.
    QSet<QString> seen;
    // The first occurrence stays, so the order of the list is kept.
    files.removeIf([&seen](const QString& path) {
        if (seen.contains(path))
            return true;
        seen.insert(path);
        return false;
    });
    return files;
}

QStringList FileSearch::refine(const QStringList& paths, const FileFilter& filter, const QDateTime& now,
                               std::stop_token stop)
{
    struct Found
    {
        QString path;
        std::int64_t seconds;
        std::uint32_t nanoseconds;
    };
    std::vector<Found> kept;
    const platform::FileStatusReader& reader = platform::FileStatusReader::current();
    for (const QString& path : paths) {
        // The empty list is not taken for a result: search tests the same token before it reports.
        if (stop.stop_requested())
            return {};
        // Tested on the path alone, before the status read below has to touch the disk.
        if (SearchRequest::isHiddenFromSearch(path))
            continue;
        // The index may list a file that is gone by now; without a status it is left out.
        const auto status = reader.status(path);
        if (!status || !status->isRegularFile() || !filter.matches(path, *status, now))
            continue;
        kept.push_back({path, status->modificationSeconds, status->modificationNanoseconds});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Found& a, const Found& b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
    });
    QStringList files;
    // The cap comes after the sort, so of 1200 kept files the 200 oldest are dropped.
    for (std::size_t i = 0; i < kept.size() && files.size() < maximumResults; ++i)
        files.append(kept[i].path);
    return files;
}

} // namespace quorvane
