#include "core/DuplicateFinder.h"

#include "core/ParallelFor.h"
#include "core/Paths.h"
#include "platform/FileDescriptor.h"
#include "platform/RegularFile.h"
#include "platform/RegularFileReads.h"

#include <QFile>
#include <QHash>
#include <QHashFunctions>
#include <QStringEncoder>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <nettle/sha2.h>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvane {

namespace {

using Digest = std::array<unsigned char, 32>;

// SHA-256 through Nettle: the processor's SHA instructions where it has them, from a library that
// costs a process a small part of OpenSSL's start-up.
class Sha256
{
public:
    Sha256() = default;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool reset()
    {
        sha256_init(&m_context);
        return true;
    }
    bool update(const char* data, size_t length)
    {
        sha256_update(&m_context, length, reinterpret_cast<const uint8_t*>(data));
        return true;
    }
    std::optional<Digest> finish()
    {
        Digest digest;
        sha256_digest(&m_context, SHA256_DIGEST_SIZE, digest.data());
        return digest;
    }

private:
    sha256_ctx m_context{};
};

// A regular file open for reading, closed on every path out; a failure to close is ignored. Any
// other kind of item counts as unreadable (see platform::RegularFile). Only read through here, so
// its descriptor is left non-blocking.
class InputFile
{
public:
    InputFile(const Path& path, int extraFlags)
        : m_file(platform::RegularFile::open(path, extraFlags | O_NONBLOCK))
    {
    }
    // The file of that name in an open folder (or a whole path with AT_FDCWD).
    InputFile(int folder, const char* name, int extraFlags)
        : m_file(platform::RegularFile::openAt(folder, name, extraFlags | O_NONBLOCK))
    {
    }

    bool isOpen() const { return m_file.isOpen(); }
    void adviseSequential() const { ::posix_fadvise(m_file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL); }

    // One read of up to length bytes: 0 at the end of the file, -1 on an error.
    ssize_t readSome(char* buffer, size_t length) const
    {
        while (true) {
            const ssize_t count = ::read(m_file.fd(), buffer, length);
            if (count >= 0 || errno != EINTR)
                return count;
        }
    }

private:
    platform::RegularFile m_file;
};

// Hashes an open file from its current offset to its end in chunks, asking stop after each.
std::optional<Digest> hashToEnd(const InputFile& input, Sha256& hasher, char* buffer,
                                const std::function<bool()>& stop)
{
    if (!hasher.reset())
        return std::nullopt;
    while (true) {
        const ssize_t count = input.readSome(buffer, DuplicateFinder::chunkSize);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        if (!hasher.update(buffer, static_cast<size_t>(count)))
            return std::nullopt;
        if (stop && stop())
            return std::nullopt;
    }
    return hasher.finish();
}

// One reader's tools: a buffer, a hasher and, for the stages that read many files a little, a
// reader of batches of files; never shared between threads, kept from one stage to the next, so
// that the memory and the ring a stage has set up serve the next.
struct Slot
{
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    Sha256 hasher;
    std::unique_ptr<platform::RegularFileReads> reads;

    // The buffer, of bytes at least.
    char* room(size_t bytes)
    {
        if (capacity < bytes) {
            buffer = std::make_unique_for_overwrite<char[]>(bytes);
            capacity = bytes;
        }
        return buffer.get();
    }
};

// What reading one candidate taught.
struct Probe
{
    enum class State : unsigned char
    {
        unreadable,
        apart,    // no other candidate of its size has the same bytes
        partial,  // read in part so far
        complete, // key is the digest of its whole content
    };
    State state = State::unreadable;
    // The content's digest when complete; else the key of the first block, then that of the last
    // block once read (zeros until then).
    Digest key{};
};

// A key that tells apart blocks that are not whole files, written at `into`: two independent
// 64-bit hashes, which only decide which files are read further.
void blockKey(const char* data, size_t count, unsigned char* into)
{
    const size_t first = qHashBits(data, count, 0x51ed270b);
    const size_t second = qHashBits(data, count, 0x2545f491);
    std::memcpy(into, &first, sizeof first);
    std::memcpy(into + sizeof first, &second, sizeof second);
}

// What a first read taught: the first block, or the whole file when it was read to its end (its
// digest is then complete, and the file is not opened again).
Probe probeOf(const platform::RegularFileReads::Read& read, Sha256& hasher)
{
    if (read.count < 0)
        return {};
    const size_t count = static_cast<size_t>(read.count);
    const bool complete = read.sizeAtOpening < static_cast<std::int64_t>(read.length) || count < read.length;
    if (!complete) {
        Probe probe{Probe::State::partial, {}};
        blockKey(read.buffer, count, probe.key.data());
        return probe;
    }
    // The whole file: the key is its digest.
    if (!hasher.reset() || !hasher.update(read.buffer, count))
        return {};
    const auto digest = hasher.finish();
    if (!digest)
        return {};
    return {Probe::State::complete, *digest};
}

// Among the members (candidates of one size) in one of the states given, sets apart those whose key
// no other of them shares. `scratch` is reused from one call to the next.
void setApartLoners(int begin, int end, std::vector<Probe>& probes,
                    std::initializer_list<Probe::State> states, std::vector<int>& scratch)
{
    scratch.clear();
    for (int c = begin; c < end; ++c)
        if (std::find(states.begin(), states.end(), probes[size_t(c)].state) != states.end())
            scratch.push_back(c);
    const auto compare = [&](int a, int b) {
        const Digest& x = probes[size_t(a)].key;
        const Digest& y = probes[size_t(b)].key;
        return std::memcmp(x.data(), y.data(), x.size());
    };
    std::sort(scratch.begin(), scratch.end(), [&](int a, int b) { return compare(a, b) < 0; });
    for (size_t i = 0; i < scratch.size(); ++i) {
        const bool twin = (i > 0 && compare(scratch[i - 1], scratch[i]) == 0) ||
                          (i + 1 < scratch.size() && compare(scratch[i], scratch[i + 1]) == 0);
        if (!twin)
            probes[size_t(scratch[i])].state = Probe::State::apart;
    }
}

// Runs work(index, slot, stop) for every index below count on up to as many threads as there are
// readers, the calling thread among them. Only the calling thread asks isCancelled (before every item
// it takes, whenever work asks it to stop, and every 10 ms while it waits for the others); the other
// threads see its answer through their stop token. Answers false when the run was cancelled.
using Work = std::function<void(size_t index, Slot& slot, const std::function<bool()>& stop)>;

bool runAll(size_t count, std::vector<Slot>& readers, const DuplicateFinder::IsCancelled& isCancelled,
            const Work& work)
{
    std::stop_source cancelled;
    const std::function<bool()> callerStop = [&] {
        if (cancelled.stop_requested())
            return true;
        if (isCancelled && isCancelled()) {
            cancelled.request_stop();
            return true;
        }
        return false;
    };
    if (callerStop())
        return false;

    const int workers = int(std::max<size_t>(1, std::min(readers.size(), count)));
    parallelFor(
        qsizetype(count), workers,
        [&](qsizetype index, int worker, std::stop_token stop) {
            if (worker == 0) {
                work(size_t(index), readers[0], callerStop);
                return;
            }
            work(size_t(index), readers[size_t(worker)], [&stop] { return stop.stop_requested(); });
        },
        cancelled.get_token(), callerStop);
    return !callerStop();
}

// A file that may have a twin: one that shares its size with another.
struct Candidate
{
    int position = 0; // in the selection
    // Where the file is opened: its name (at nameAt in the search's names) in its folder's
    // descriptor, or its whole path at AT_FDCWD.
    int folder = AT_FDCWD;
    size_t nameAt = 0;
    std::int64_t size = 0;
};

// The most bytes one reader's batch of files is read into.
constexpr size_t batchBytes = 262144;

using FileRead = platform::RegularFileReads::Read;

// Reads a stretch of every member (from offset, at most length bytes, as `where` answers, length
// never above mostLength), many files to a batch on the readers' threads, and hands each read to
// `take` on the thread that read it. Answers false when the search was cancelled (see runAll).
bool readAll(const std::vector<int>& members, const std::vector<Candidate>& candidates, const char* names,
             size_t mostLength, bool inBatches, std::vector<Slot>& readers,
             const DuplicateFinder::IsCancelled& isCancelled,
             const std::function<std::pair<std::int64_t, size_t>(int member)>& where,
             const std::function<void(int member, const FileRead& read, Slot& slot)>& take)
{
    const size_t perBatch =
        std::clamp<size_t>(batchBytes / mostLength, 1, platform::RegularFileReads::mostAtOnce);
    const size_t batches = (members.size() + perBatch - 1) / perBatch;
    const auto way =
        inBatches ? platform::RegularFileReads::Way::batched : platform::RegularFileReads::Way::oneByOne;
    return runAll(batches, readers, isCancelled, [&](size_t batch, Slot& slot, const std::function<bool()>&) {
        if (!slot.reads)
            slot.reads = std::make_unique<platform::RegularFileReads>(O_NOFOLLOW, way);
        const size_t begin = batch * perBatch;
        const size_t count = std::min(perBatch, members.size() - begin);
        char* buffer = slot.room(count * mostLength);
        std::array<FileRead, platform::RegularFileReads::mostAtOnce> reads;
        for (size_t k = 0; k < count; ++k) {
            const Candidate& candidate = candidates[size_t(members[begin + k])];
            const auto [offset, length] = where(members[begin + k]);
            reads[k] = {candidate.folder, names + candidate.nameAt, offset, length, buffer + k * mostLength};
        }
        slot.reads->read(std::span(reads.data(), count));
        for (size_t k = 0; k < count; ++k)
            take(members[begin + k], reads[k], slot);
    });
}

// The folders of the files a search reads, each opened once for the whole search, so that opening
// a file no longer walks its whole path. Past a bound on descriptors held, or for a path that is not
// absolute, files are opened by their whole path. Names are written one after the other into one
// buffer, each ended by a null byte.
class Folders
{
public:
    // Where the file is opened from, its name appended to names.
    int locate(const Path& file, std::string& names)
    {
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        const QStringView name = QStringView(file).mid(slash + 1);
        if (slash < 0 || !file.startsWith(QLatin1Char('/')) || name.isEmpty() || name == QLatin1String(".") ||
            name == QLatin1String("..")) {
            append(names, file);
            return AT_FDCWD;
        }
        const QStringView folder = slash == 0 ? QStringView(file).left(1) : QStringView(file).left(slash);
        // Files of one folder mostly come one after the other.
        if (!m_last || folder != m_last->first) {
            auto it = m_opened.constFind(folder.toString());
            if (it == m_opened.constEnd() && m_descriptors.size() < mostHeld) {
                platform::FileDescriptor descriptor(::open(QFile::encodeName(folder.toString()).constData(),
                                                           O_PATH | O_DIRECTORY | O_CLOEXEC));
                const int fd = descriptor.get();
                if (descriptor.isValid())
                    m_descriptors.push_back(std::move(descriptor));
                it = m_opened.insert(folder.toString(), fd);
            }
            m_last = std::pair{folder.toString(), it == m_opened.constEnd() ? -1 : *it};
        }
        if (m_last->second < 0) {
            append(names, file);
            return AT_FDCWD;
        }
        append(names, name);
        return m_last->second;
    }

private:
    // As QFile::encodeName encodes (UTF-8), straight into the buffer.
    void append(std::string& names, QStringView text)
    {
        const size_t at = names.size();
        names.resize(at + size_t(m_encoder.requiredSpace(text.size())) + 1);
        char* end = m_encoder.appendToBuffer(names.data() + at, text);
        *end = '\0';
        names.resize(size_t(end - names.data()) + 1);
    }

    static constexpr size_t mostHeld = 256;
    QHash<QString, int> m_opened; // -1 for a folder that could not be opened
    std::vector<platform::FileDescriptor> m_descriptors;
    std::optional<std::pair<QString, int>> m_last; // the folder of the last file, and its descriptor
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// The keeper's order: born first, then the shortest name in user-perceived characters, then the
// name in code-point order after canonical composition.
struct KeeperKey
{
    double created = 0;
    qsizetype length = 0;
    QList<uint> name;

    bool operator<(const KeeperKey& other) const
    {
        if (created != other.created)
            return created < other.created;
        if (length != other.length)
            return length < other.length;
        return name < other.name;
    }
};

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

KeeperKey keeperKey(const Path& file, const platform::FileStatus& status)
{
    const QString name = lastComponent(file).normalized(QString::NormalizationForm_C);
    const double created =
        static_cast<double>(status.birthSeconds) + static_cast<double>(status.birthNanoseconds) / 1e9;
    return {created, graphemeCount(name), name.toUcs4()};
}

// One reader a processor the process may run on: the readers' system calls and hashing spread over
// them all.
int defaultThreadCount()
{
    return parallelWorkers(8);
}

} // namespace

QList<DuplicateFinder::Group> DuplicateFinder::groups(const QList<Path>& files,
                                                      const IsCancelled& isCancelled)
{
    return groups(files, isCancelled, Tuning{});
}

QList<DuplicateFinder::Group> DuplicateFinder::groups(const QList<Path>& files,
                                                      const IsCancelled& isCancelled, const Tuning& tuning)
{
    Statuses statuses;
    return groups(files, isCancelled, tuning, statuses);
}

QList<DuplicateFinder::Group> DuplicateFinder::groups(const QList<Path>& files,
                                                      const IsCancelled& isCancelled, const Tuning& tuning,
                                                      Statuses& statuses)
{
    const int threads = tuning.threads > 0 ? tuning.threads : defaultThreadCount();
    const size_t block = static_cast<size_t>(std::max<qsizetype>(1, tuning.firstBlock));
    const size_t wholeBelow = static_cast<size_t>(std::max<qsizetype>(0, tuning.wholeBelow));

    // Statuses, each read relative to its folder, opened once for the files of that folder that come
    // one after the other, on several threads for a large selection (the cancellation test is not
    // asked while files are examined).
    statuses = platform::FileStatusReader::current().statuses(files);
    const auto status = [&](int position) -> const platform::FileStatus& {
        return *statuses[size_t(position)];
    };

    // Candidates: regular, non-empty, not cloud-only, each file on disk once (hard links and
    // repeated selections keep their first occurrence), listed by size in selection order. Sorted
    // rather than hashed: no memory is taken a file.
    std::vector<int> order;
    order.reserve(statuses.size());
    for (size_t i = 0; i < statuses.size(); ++i) {
        const auto& st = statuses[i];
        if (st && st->isRegularFile() && st->size >= 1 && !st->dataless)
            order.push_back(static_cast<int>(i));
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::tie(status(a).device, status(a).inode, a) <
               std::tie(status(b).device, status(b).inode, b);
    });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](int a, int b) {
                                return status(a).device == status(b).device &&
                                       status(a).inode == status(b).inode;
                            }),
                order.end());
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return std::tie(status(a).size, a) < std::tie(status(b).size, b); });

    // Files whose size no other candidate shares are never opened; each size's candidates follow one
    // another.
    std::vector<Candidate> candidates;
    std::vector<std::pair<int, int>> sizes; // each size's candidates, begin and end
    std::string names;
    // Room enough for every name, so that the buffer is never copied (memory never written to costs
    // nothing).
    size_t pathBytes = 0;
    for (int position : order)
        pathBytes += 3 * size_t(files.at(position).size()) + 1;
    names.reserve(pathBytes);
    Folders folders;
    for (size_t i = 0; i < order.size();) {
        size_t end = i + 1;
        while (end < order.size() && status(order[end]).size == status(order[i]).size)
            ++end;
        if (end - i >= 2) {
            sizes.emplace_back(int(candidates.size()), int(candidates.size() + (end - i)));
            for (; i < end; ++i) {
                const size_t nameAt = names.size();
                const int folder = folders.locate(files.at(order[i]), names);
                candidates.push_back({order[i], folder, nameAt, status(order[i]).size});
            }
        }
        i = end;
    }
    if (candidates.empty())
        return {};

    std::vector<Slot> readers(static_cast<size_t>(std::max(1, threads)));
    std::vector<Probe> probes(candidates.size());

    // The first block of every candidate, read in the order of the files on disk. A file that ends
    // within its first block, or is small enough to be read whole, has its digest complete.
    std::vector<int> toProbe(candidates.size());
    std::iota(toProbe.begin(), toProbe.end(), 0);
    std::sort(toProbe.begin(), toProbe.end(), [&](int a, int b) {
        const platform::FileStatus& x = status(candidates[size_t(a)].position);
        const platform::FileStatus& y = status(candidates[size_t(b)].position);
        return std::tie(x.device, x.inode) < std::tie(y.device, y.inode);
    });
    const size_t probeLength = std::max(block, wholeBelow);
    const bool probed = readAll(
        toProbe, candidates, names.data(), probeLength, tuning.inBatches, readers, isCancelled,
        [&](int c) {
            return std::pair<std::int64_t, size_t>(
                0, static_cast<size_t>(candidates[size_t(c)].size) < wholeBelow ? probeLength : block);
        },
        [&](int c, const FileRead& read, Slot& slot) { probes[size_t(c)] = probeOf(read, slot.hasher); });
    if (!probed)
        return {};

    // Files whose first blocks differ cannot be twins; among those that go on past their first
    // block, neither can files whose last blocks differ. Files that still have a twin after both
    // are hashed to their end.
    std::vector<int> scratch;
    std::vector<int> toTail;
    for (const auto& [begin, end] : sizes) {
        setApartLoners(begin, end, probes, {Probe::State::partial, Probe::State::complete}, scratch);
        if (static_cast<size_t>(candidates[size_t(begin)].size) > block)
            for (int c = begin; c < end; ++c)
                if (probes[size_t(c)].state == Probe::State::partial)
                    toTail.push_back(c);
    }
    // The last block: at most a block at the end of the file, after its first block.
    const bool tailed =
        toTail.empty() ||
        readAll(
            toTail, candidates, names.data(), block, tuning.inBatches, readers, isCancelled,
            [&](int c) {
                const std::int64_t size = candidates[size_t(c)].size;
                const std::int64_t offset = std::max<std::int64_t>(static_cast<std::int64_t>(block),
                                                                   size - static_cast<std::int64_t>(block));
                return std::pair<std::int64_t, size_t>(offset, static_cast<size_t>(size - offset));
            },
            [&](int c, const FileRead& read, Slot&) {
                Probe& probe = probes[size_t(c)];
                if (read.count < 0) {
                    probe.state = Probe::State::unreadable;
                    return;
                }
                blockKey(read.buffer, static_cast<size_t>(read.count), probe.key.data() + 16);
            });
    if (!tailed)
        return {};

    std::vector<int> toHash;
    for (const auto& [begin, end] : sizes) {
        setApartLoners(begin, end, probes, {Probe::State::partial}, scratch);
        for (int c = begin; c < end; ++c)
            if (probes[size_t(c)].state == Probe::State::partial)
                toHash.push_back(c);
    }
    std::sort(toHash.begin(), toHash.end(),
              [&](int a, int b) { return candidates[size_t(a)].size > candidates[size_t(b)].size; });
    const bool hashed =
        toHash.empty() ||
        runAll(toHash.size(), readers, isCancelled,
               [&](size_t index, Slot& slot, const std::function<bool()>& stop) {
                   const int c = toHash[index];
                   Probe& probe = probes[size_t(c)];
                   probe.state = Probe::State::unreadable;
                   const InputFile input(candidates[size_t(c)].folder,
                                         names.data() + candidates[size_t(c)].nameAt, O_NOFOLLOW);
                   if (!input.isOpen())
                       return;
                   if (candidates[size_t(c)].size > chunkSize)
                       input.adviseSequential();
                   if (const auto digest = hashToEnd(input, slot.hasher, slot.room(chunkSize), stop)) {
                       probe.key = *digest;
                       probe.state = Probe::State::complete;
                   }
               });
    if (!hashed)
        return {};

    // Groups of equal digests within each size, members in selection order, the groups in the
    // selection order of their earliest member.
    std::vector<std::vector<int>> found;
    for (const auto& [begin, end] : sizes) {
        scratch.clear();
        for (int c = begin; c < end; ++c)
            if (probes[size_t(c)].state == Probe::State::complete)
                scratch.push_back(c);
        // Candidates of one size are in selection order: a stable sort keeps it among equal digests.
        std::stable_sort(scratch.begin(), scratch.end(),
                         [&](int a, int b) { return probes[size_t(a)].key < probes[size_t(b)].key; });
        for (size_t i = 0; i < scratch.size();) {
            size_t next = i + 1;
            while (next < scratch.size() &&
                   probes[size_t(scratch[next])].key == probes[size_t(scratch[i])].key)
                ++next;
            if (next - i >= 2)
                found.emplace_back(scratch.begin() + qsizetype(i), scratch.begin() + qsizetype(next));
            i = next;
        }
    }
    std::sort(found.begin(), found.end(), [&](const std::vector<int>& a, const std::vector<int>& b) {
        return candidates[size_t(a.front())].position < candidates[size_t(b.front())].position;
    });

    QList<Group> result;
    result.reserve(static_cast<qsizetype>(found.size()));
    for (const std::vector<int>& group : found) {
        std::vector<std::pair<KeeperKey, int>> keyed;
        keyed.reserve(group.size());
        for (int c : group) {
            const int position = candidates[size_t(c)].position;
            keyed.emplace_back(keeperKey(files.at(position), status(position)), position);
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Group members;
        members.reserve(static_cast<qsizetype>(keyed.size()));
        for (const auto& [key, position] : keyed)
            members.append(files.at(position));
        result.append(members);
    }
    return result;
}

std::optional<QByteArray> DuplicateFinder::digest(const Path& file, const IsCancelled& isCancelled)
{
    const InputFile input(file, 0);
    if (!input.isOpen())
        return std::nullopt;
    if (isCancelled && isCancelled())
        return std::nullopt;
    Sha256 hasher;
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunkSize);
    const auto digest = hashToEnd(input, hasher, buffer.get(), isCancelled);
    if (!digest)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(digest->data()), static_cast<qsizetype>(digest->size()));
}

} // namespace quorvane
