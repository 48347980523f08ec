#include "app/search/FileSearch.h"

#include "core/Paths.h"
#include "core/TextRules.h"
#include "platform/FileIndex.h"
#include "platform/FileIndexError.h"
#include "platform/FileStatus.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(searchLog, "quorvane.search")

} // namespace

FileSearch::FileSearch(const platform::FileIndex* index, QObject* parent)
    : QObject(parent)
    , m_index(index)
{
    m_gathering.setMaxThreadCount(1);
    m_refining.setMaxThreadCount(1);
}

FileSearch::~FileSearch()
{
    cancel();
    m_gathering.waitForDone();
    m_refining.waitForDone();
}

bool FileSearch::searchesText() const
{
    return m_index && m_index->searchesText();
}

void FileSearch::cancel()
{
    ++m_generation;
    if (m_stop.stop_possible())
        m_stop.request_stop();
    m_stop = std::stop_source(std::nostopstate);
}

void FileSearch::search(const SearchRequest& request, const QStringList& scopes, Completion completion)
{
    cancel();
    if (request.isEmpty() || !m_index) {
        completion({});
        return;
    }
    m_stop = std::stop_source();
    const qint64 generation = m_generation;
    const std::stop_token stop = m_stop.get_token();
    const platform::FileIndex* index = m_index;
    QPointer<FileSearch> self(this);
    m_gathering.start([=] {
        QStringList paths;
        try {
            paths = gather(*index, request.words, scopes, stop);
        } catch (const platform::FileIndexError& error) {
            qCWarning(searchLog) << "the file index could not answer:" << error.detail();
        }
        QMetaObject::invokeMethod(
            self,
            [=] {
                // A newer search or a cancel came while the candidates were on their way.
                if (self && self->m_generation == generation)
                    self->startRefining(paths, request.filter, completion);
            },
            Qt::QueuedConnection);
    });
}

void FileSearch::startRefining(const QStringList& paths, const FileFilter& filter, Completion completion)
{
    const std::stop_token stop = m_stop.get_token();
    QPointer<FileSearch> self(this);
    m_refining.start([=] {
        const QStringList files = refine(paths, filter, QDateTime::currentDateTimeUtc(), stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            self,
            [=] {
                if (self && !stop.stop_requested())
                    completion(files);
            },
            Qt::QueuedConnection);
    });
}

QStringList FileSearch::gather(const platform::FileIndex& index, const QStringList& words,
                               const QStringList& scopes, std::stop_token stop)
{
    QStringList files = index.files(scopes, stop);
    // Scopes that overlap list the same file twice.
    QSet<QString> seen;
    files.removeIf([&seen](const QString& path) {
        if (seen.contains(path))
            return true;
        seen.insert(path);
        return false;
    });
    if (words.isEmpty() || stop.stop_requested())
        return files;

    QStringList wanted;
    for (const QString& word : words)
        wanted.append(text::folded(word));
    QList<QSet<QString>> inText;
    if (index.searchesText())
        for (const QString& word : std::as_const(wanted))
            inText.append(index.filesWithText(word, scopes, stop));

    QStringList found;
    for (const QString& path : files) {
        const QString name = text::folded(lastComponent(path));
        bool all = true;
        for (qsizetype i = 0; all && i < wanted.size(); ++i)
            all = name.contains(wanted.at(i)) || (i < inText.size() && inText.at(i).contains(path));
        if (all)
            found.append(path);
    }
    return found;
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
        if (stop.stop_requested())
            return {};
        if (SearchRequest::isHiddenFromSearch(path))
            continue;
        const auto status = reader.status(path);
        if (!status || !status->isRegularFile() || !filter.matches(path, *status, now))
            continue;
        kept.push_back({path, status->modificationSeconds, status->modificationNanoseconds});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Found& a, const Found& b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
    });
    QStringList files;
    for (std::size_t i = 0; i < kept.size() && files.size() < maximumResults; ++i)
        files.append(kept[i].path);
    return files;
}

} // namespace quorvane
