#include "platform/FolderWalkIndex.h"

#include "platform/AllowedProcessors.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvane::platform {

namespace {

// The names that mark a folder as a virtual environment or a cache.
bool isToolingMarker(std::string_view name)
{
    return name == "pyvenv.cfg" || name == "conda-meta" || name == "CACHEDIR.TAG";
}

// One folder read: its path, and the files of it that were kept.
struct FolderFiles
{
    QByteArray path;
    QStringList files;
};

// The folders still to read, shared by the threads of one walk. Each thread takes a folder, reads it
// whole with getdents64 (the kernel's entries and their types, no stat unless the file system leaves
// the type out), keeps its files and hands its subfolders back; the walk ends when no folder is left
// and no thread is reading one.
class Walk
{
public:
    using NameTest = std::function<bool(const char* name)>;

    Walk(const FolderWalkIndex::FolderRule& skips, const NameTest& keeps, const std::stop_token& stop)
        : m_skips(skips)
        , m_keeps(keeps)
        , m_stop(stop)
    {
    }

    // A scope folder, which may be a symbolic link to a folder.
    void add(QByteArray path) { m_pending.push_back({std::move(path), true}); }

    // Reads folders until none is left; run by every thread of the walk.
    void work()
    {
        const std::unique_ptr<char[]> buffer(new char[bufferSize]);
        std::vector<FolderFiles> read;
        std::vector<QByteArray> subfolders;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_ready.wait(lock, [this] { return !m_pending.empty() || m_reading == 0; });
            if (m_pending.empty())
                break;
            Pending next = std::move(m_pending.front());
            m_pending.pop_front();
            ++m_reading;
            lock.unlock();
            FolderFiles folder{std::move(next.path), {}};
            subfolders.clear();
            readFolder(folder, next.isScope, subfolders, buffer.get());
            if (!folder.files.isEmpty())
                read.push_back(std::move(folder));
            lock.lock();
            --m_reading;
            for (QByteArray& subfolder : subfolders)
                m_pending.push_back({std::move(subfolder), false});
            if (m_stop.stop_requested())
                m_pending.clear();
            // New folders for the others, or the end of the walk.
            if (!subfolders.empty() || (m_pending.empty() && m_reading == 0))
                m_ready.notify_all();
        }
        for (FolderFiles& folder : read)
            m_read.push_back(std::move(folder));
    }

    // The files kept, folder by folder in the order of their paths, whatever thread read them.
    QStringList files()
    {
        std::sort(m_read.begin(), m_read.end(),
                  [](const FolderFiles& a, const FolderFiles& b) { return a.path < b.path; });
        QStringList paths;
        qsizetype count = 0;
        for (const FolderFiles& folder : m_read)
            count += folder.files.size();
        paths.reserve(count);
        for (FolderFiles& folder : m_read)
            paths.append(std::move(folder.files));
        return paths;
    }

private:
    // As much as glibc's readdir asks at a time: a folder of a few hundred files in one call.
    static constexpr std::size_t bufferSize = 32 * 1024;

    void readFolder(FolderFiles& folder, bool isScope, std::vector<QByteArray>& subfolders,
                    char* buffer) const
    {
        // Below the scopes only folders are entered, never links to them.
        const int fd = ::open(folder.path.isEmpty() ? "/" : folder.path.constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isScope ? 0 : O_NOFOLLOW));
        if (fd < 0)
            return;
        const QByteArray prefix = folder.path + '/';
        for (;;) {
            const ssize_t size = ::getdents64(fd, buffer, bufferSize);
            if (size <= 0)
                break;
            for (ssize_t offset = 0; offset < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                if (isToolingMarker(name)) {
                    // A virtual environment or a cache: nothing in it is listed, not even what
                    // was read before the marker.
                    folder.files.clear();
                    subfolders.clear();
                    ::close(fd);
                    return;
                }
                unsigned char type = entry->d_type;
                if (type == DT_UNKNOWN) {
                    struct stat status;
                    if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    type = S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
                }
                if (type != DT_DIR) {
                    if (!m_keeps || m_keeps(name))
                        folder.files.append(QFile::decodeName(prefix + name));
                } else if (name[0] != '.' && !(m_skips && m_skips(QFile::decodeName(name)))) {
                    subfolders.push_back(prefix + name);
                }
            }
            if (m_stop.stop_requested())
                break;
        }
        ::close(fd);
    }

    const FolderWalkIndex::FolderRule& m_skips;
    const NameTest& m_keeps;
    const std::stop_token& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    struct Pending
    {
        QByteArray path;
        bool isScope;
    };
    std::deque<Pending> m_pending;
    int m_reading = 0;
    std::vector<FolderFiles> m_read;
};

} // namespace

FolderWalkIndex::FolderWalkIndex(FolderRule skipsFolder)
    : m_skipsFolder(std::move(skipsFolder))
{
}

QStringList FolderWalkIndex::files(const QStringList& scopes, std::stop_token stop) const
{
    return walkScopes(scopes, {}, stop);
}

QStringList FolderWalkIndex::filesNamed(const QStringList& words,
                                        const std::function<QString(const QString&)>& fold,
                                        const QStringList& scopes, std::stop_token stop) const
{
    if (words.isEmpty())
        return walkScopes(scopes, {}, stop);
    QList<QByteArray> asciiWords;
    for (const QString& word : words)
        if (std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            asciiWords.append(word.toLatin1());
    return walkScopes(
        scopes,
        [&](const char* name) {
            // An ASCII name folds to its lower case, and holds none of the words that are not ASCII.
            char lowered[NAME_MAX + 1];
            std::size_t length = 0;
            bool ascii = true;
            for (; name[length] && length <= NAME_MAX && ascii; ++length) {
                const char c = name[length];
                ascii = (c & 0x80) == 0;
                lowered[length] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            }
            if (ascii) {
                const std::string_view lower(lowered, length);
                return std::any_of(asciiWords.cbegin(), asciiWords.cend(), [&lower](const QByteArray& word) {
                    return lower.find(std::string_view(word.constData(), word.size())) !=
                           std::string_view::npos;
                });
            }
            const QString folded = fold(QFile::decodeName(name));
            return std::any_of(words.cbegin(), words.cend(),
                               [&folded](const QString& word) { return folded.contains(word); });
        },
        stop);
}

QStringList FolderWalkIndex::walkScopes(const QStringList& scopes, const NameTest& keeps,
                                        const std::stop_token& stop) const
{
    QStringList sorted;
    for (QString scope : scopes) {
        while (scope.size() > 1 && scope.endsWith(QLatin1Char('/')))
            scope.chop(1);
        sorted.append(scope);
    }
    // Folders before what lies in them, so that a scope inside another is seen as such.
    sorted.sort();
    Walk walk(m_skipsFolder, keeps, stop);
    QSet<QString> seen;
    for (const QString& scope : std::as_const(sorted)) {
        // A scope inside another one already walked is not walked twice.
        bool inside = false;
        for (const QString& other : std::as_const(seen))
            if (scope == other ||
                scope.startsWith(other == QLatin1String("/") ? other : other + QLatin1Char('/')))
                inside = true;
        if (inside)
            continue;
        seen.insert(scope);
        const QByteArray encoded = QFile::encodeName(scope);
        walk.add(encoded == "/" ? QByteArray() : encoded);
    }
    // A few threads read folders side by side: most of a walk is waiting on the kernel for each
    // folder's entries, and the scopes' folders are independent.
    const unsigned helpers = std::clamp(unsigned(AllowedProcessors::count()), 1u, maximumThreads) - 1;
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back([&walk] { walk.work(); });
    walk.work();
    threads.clear();
    return walk.files();
}

} // namespace quorvane::platform
