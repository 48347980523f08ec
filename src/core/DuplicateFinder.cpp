#include "core/DuplicateFinder.h"

#include "core/ParallelFor.h"
#include "core/Paths.h"
#include "platform/FileDescriptor.h"
#include "platform/RegularFile.h"
#include "platform/RegularFileReads.h"

#include <QFile>
#include <QHash>
#include <QHashFunctions>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <nettle/sha2.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvane {

namespace {

using Digest = std::array<unsigned char, 32>;

struct DigestHash
{
    size_t operator()(const Digest& digest) const noexcept
    {
        size_t value;
        std::memcpy(&value, digest.data(), sizeof value);
        return value;
    }
};

struct IdentityHash
{
    size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& identity) const noexcept
    {
        return std::hash<std::uint64_t>()(identity.first * 0x9E3779B97F4A7C15ull ^ identity.second);
    }
};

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
// reader of batches of files; never shared between threads.
struct Slot
{
    std::unique_ptr<char[]> buffer;
    Sha256 hasher;
    std::unique_ptr<platform::RegularFileReads> reads;
};

// What reading the first and last blocks of one candidate taught.
struct Probe
{
    enum class State
    {
        unreadable,
        partial,
        complete
    };
    State state = State::unreadable;
    Digest head{}; // key of the first block; the content's digest when complete
    Digest tail{}; // key of the last block, when read
};

// A key that tells apart blocks that are not whole files: two independent 64-bit hashes, which only
// decide which files are read further.
Digest blockKey(const char* data, size_t count)
{
    Digest key{};
    const size_t first = qHashBits(data, count, 0x51ed270b);
    const size_t second = qHashBits(data, count, 0x2545f491);
    std::memcpy(key.data(), &first, sizeof first);
    std::memcpy(key.data() + sizeof first, &second, sizeof second);
    return key;
}

// What a first read taught: the first block, or the whole file when it was read to its end (its
// digest is then complete, and the file is not opened again).
Probe probeOf(const platform::RegularFileReads::Read& read, Sha256& hasher)
{
    if (read.count < 0)
        return {};
    const size_t count = static_cast<size_t>(read.count);
    const bool complete = read.sizeAtOpening < static_cast<std::int64_t>(read.length) || count < read.length;
    if (!complete)
        return {Probe::State::partial, blockKey(read.buffer, count), {}};
    // The whole file: the key is its digest.
    if (!hasher.reset() || !hasher.update(read.buffer, count))
        return {};
    const auto digest = hasher.finish();
    if (!digest)
        return {};
    return {Probe::State::complete, *digest, {}};
}

// The members whose probe another member shares (the first block, or both blocks), in their
// order; unreadable members are left out.
std::vector<int> keepTwins(const std::vector<int>& members, const std::vector<Probe>& probes, bool withTail)
{
    using Key = std::array<unsigned char, 64>;
    struct KeyHash
    {
        size_t operator()(const Key& key) const noexcept
        {
            size_t a, b;
            std::memcpy(&a, key.data(), sizeof a);
            std::memcpy(&b, key.data() + 32, sizeof b);
            return a ^ (b * 0x9E3779B97F4A7C15ull);
        }
    };
    const auto keyOf = [&](int c) {
        Key key{};
        std::copy(probes[c].head.begin(), probes[c].head.end(), key.begin());
        if (withTail)
            std::copy(probes[c].tail.begin(), probes[c].tail.end(), key.begin() + 32);
        return key;
    };
    std::unordered_map<Key, int, KeyHash> counts;
    for (int c : members)
        if (probes[c].state != Probe::State::unreadable)
            ++counts[keyOf(c)];
    std::vector<int> twins;
    for (int c : members)
        if (probes[c].state != Probe::State::unreadable && counts[keyOf(c)] >= 2)
            twins.push_back(c);
    return twins;
}

// Runs work(index, slot, stop) for every index below count on up to `threads` threads, the calling
// thread among them. Only the calling thread asks isCancelled (before every item it takes, whenever
// work asks it to stop, and every 10 ms while it waits for the others); the other threads see its
// answer through their stop token. Answers false when the run was cancelled.
using Work = std::function<void(size_t index, Slot& slot, const std::function<bool()>& stop)>;

bool runAll(size_t count, int threads, size_t bufferSize, const DuplicateFinder::IsCancelled& isCancelled,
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

    const int workers = int(std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(threads), count)));
    std::vector<Slot> readers(static_cast<size_t>(workers));
    for (Slot& slot : readers)
        slot.buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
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

struct Candidate
{
    Path file;
    int position = 0;
    double created = 0;
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Where the file is opened: its name in its folder's descriptor, or its whole path at AT_FDCWD.
    int folder = AT_FDCWD;
    QByteArray name;
};

// The most bytes one reader's batch of files is read into.
constexpr size_t batchBytes = 1048576;

using FileRead = platform::RegularFileReads::Read;

// Reads a stretch of every member (from offset, at most length bytes, as `where` answers, length
// never above mostLength), many files to a batch on up to `threads` threads, and hands each read to
// `take` on the thread that read it. Answers false when the search was cancelled (see runAll).
bool readAll(const std::vector<int>& members, const std::vector<Candidate>& candidates, size_t mostLength,
             bool inBatches, int threads, const DuplicateFinder::IsCancelled& isCancelled,
             const std::function<std::pair<std::int64_t, size_t>(int member)>& where,
             const std::function<void(int member, const FileRead& read, Slot& slot)>& take)
{
    const size_t perBatch =
        std::clamp<size_t>(batchBytes / mostLength, 1, platform::RegularFileReads::mostAtOnce);
    const size_t batches = (members.size() + perBatch - 1) / perBatch;
    const auto way =
        inBatches ? platform::RegularFileReads::Way::batched : platform::RegularFileReads::Way::oneByOne;
    return runAll(batches, threads, perBatch * mostLength, isCancelled,
                  [&](size_t batch, Slot& slot, const std::function<bool()>&) {
                      if (!slot.reads)
                          slot.reads = std::make_unique<platform::RegularFileReads>(O_NOFOLLOW, way);
                      const size_t begin = batch * perBatch;
                      const size_t count = std::min(perBatch, members.size() - begin);
                      std::array<FileRead, platform::RegularFileReads::mostAtOnce> reads;
                      for (size_t k = 0; k < count; ++k) {
                          const Candidate& candidate = candidates[size_t(members[begin + k])];
                          const auto [offset, length] = where(members[begin + k]);
                          reads[k] = {candidate.folder, candidate.name.constData(), offset, length,
                                      slot.buffer.get() + k * mostLength};
                      }
                      slot.reads->read(std::span(reads.data(), count));
                      for (size_t k = 0; k < count; ++k)
                          take(members[begin + k], reads[k], slot);
                  });
}

// The folders of the files a search reads, each opened once for the whole search, so that opening
// a file no longer walks its whole path. Past a bound on descriptors held, or for a path that is not
// absolute, files are opened by their whole path.
class Folders
{
public:
    void locate(Candidate& candidate)
    {
        const Path& file = candidate.file;
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        const QStringView name = QStringView(file).mid(slash + 1);
        if (slash < 0 || !file.startsWith(QLatin1Char('/')) || name.isEmpty() || name == QLatin1String(".") ||
            name == QLatin1String("..")) {
            candidate.name = QFile::encodeName(file);
            return;
        }
        const QString folder = slash == 0 ? QStringLiteral("/") : file.left(slash);
        auto it = m_opened.constFind(folder);
        if (it == m_opened.constEnd() && m_descriptors.size() < mostHeld) {
            platform::FileDescriptor descriptor(
                ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            const int fd = descriptor.get();
            if (descriptor.isValid())
                m_descriptors.push_back(std::move(descriptor));
            it = m_opened.insert(folder, fd);
        }
        if (it == m_opened.constEnd() || *it < 0) {
            candidate.name = QFile::encodeName(file);
            return;
        }
        candidate.folder = *it;
        candidate.name = name.toUtf8();
    }

private:
    static constexpr size_t mostHeld = 256;
    QHash<QString, int> m_opened; // -1 for a folder that could not be opened
    std::vector<platform::FileDescriptor> m_descriptors;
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

KeeperKey keeperKey(const Candidate& candidate)
{
    const QString name = lastComponent(candidate.file).normalized(QString::NormalizationForm_C);
    return {candidate.created, graphemeCount(name), name.toUcs4()};
}

// Past four readers the search gains nothing on a quiet machine and loses on a busy one, where each
// stage waits for its slowest reader.
int defaultThreadCount()
{
    return parallelWorkers(4);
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

    // Candidates: regular, non-empty, not cloud-only, each file on disk once (hard links and
    // repeated selections keep their first occurrence), listed by size in selection order.
    std::vector<Candidate> candidates;
    candidates.reserve(statuses.size());
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, IdentityHash> seen;
    std::unordered_map<std::int64_t, std::vector<int>> bySize;
    for (size_t i = 0; i < statuses.size(); ++i) {
        const auto& st = statuses[i];
        if (!st || !st->isRegularFile() || st->size < 1 || st->dataless)
            continue;
        if (!seen.insert({st->device, st->inode}).second)
            continue;
        const double created =
            static_cast<double>(st->birthSeconds) + static_cast<double>(st->birthNanoseconds) / 1e9;
        bySize[st->size].push_back(static_cast<int>(candidates.size()));
        candidates.push_back({files.at(static_cast<qsizetype>(i)),
                              static_cast<int>(i),
                              created,
                              st->size,
                              st->device,
                              st->inode,
                              AT_FDCWD,
                              {}});
    }

    // Files whose size no other candidate shares are never opened.
    std::vector<std::vector<int>> buckets;
    for (const auto& [size, members] : bySize)
        if (members.size() >= 2)
            buckets.push_back(members);
    if (buckets.empty())
        return {};

    std::vector<Probe> probes(candidates.size());
    std::vector<std::optional<Digest>> digests(candidates.size());

    // The first block of every candidate, read in the order of the files on disk. A file that ends
    // within its first block, or is small enough to be read whole, has its digest complete.
    std::vector<int> toProbe;
    for (const std::vector<int>& members : buckets)
        toProbe.insert(toProbe.end(), members.begin(), members.end());
    Folders folders;
    for (int c : toProbe)
        folders.locate(candidates[c]);
    std::sort(toProbe.begin(), toProbe.end(), [&](int a, int b) {
        const Candidate& x = candidates[a];
        const Candidate& y = candidates[b];
        return std::tie(x.device, x.inode) < std::tie(y.device, y.inode);
    });
    const size_t probeLength = std::max(block, wholeBelow);
    const bool probed = readAll(
        toProbe, candidates, probeLength, tuning.inBatches, threads, isCancelled,
        [&](int c) {
            return std::pair<std::int64_t, size_t>(
                0, static_cast<size_t>(candidates[c].size) < wholeBelow ? probeLength : block);
        },
        [&](int c, const FileRead& read, Slot& slot) { probes[c] = probeOf(read, slot.hasher); });
    if (!probed)
        return {};

    // Files whose first blocks differ cannot be twins; among those that go on past their first
    // block, neither can files whose last blocks differ. Files that still have a twin after both
    // are hashed to their end.
    std::vector<int> toTail;
    for (std::vector<int>& members : buckets) {
        std::vector<int> partial;
        for (int c : keepTwins(members, probes, false)) {
            if (probes[c].state == Probe::State::complete)
                digests[c] = probes[c].head;
            else
                partial.push_back(c);
        }
        members = std::move(partial);
        if (!members.empty() && static_cast<size_t>(candidates[members.front()].size) > block)
            toTail.insert(toTail.end(), members.begin(), members.end());
    }
    // The last block: at most a block at the end of the file, after its first block.
    const bool tailed =
        toTail.empty() ||
        readAll(
            toTail, candidates, block, tuning.inBatches, threads, isCancelled,
            [&](int c) {
                const std::int64_t size = candidates[c].size;
                const std::int64_t offset = std::max<std::int64_t>(static_cast<std::int64_t>(block),
                                                                   size - static_cast<std::int64_t>(block));
                return std::pair<std::int64_t, size_t>(offset, static_cast<size_t>(size - offset));
            },
            [&](int c, const FileRead& read, Slot&) {
                probes[c].state = read.count < 0 ? Probe::State::unreadable : Probe::State::partial;
                if (read.count >= 0)
                    probes[c].tail = blockKey(read.buffer, static_cast<size_t>(read.count));
            });
    if (!tailed)
        return {};

    std::vector<int> toHash;
    for (const std::vector<int>& members : buckets) {
        for (int c : keepTwins(members, probes, true))
            toHash.push_back(c);
    }
    std::sort(toHash.begin(), toHash.end(),
              [&](int a, int b) { return candidates[a].size > candidates[b].size; });
    const bool hashed =
        toHash.empty() ||
        runAll(toHash.size(), threads, chunkSize, isCancelled,
               [&](size_t index, Slot& slot, const std::function<bool()>& stop) {
                   const int c = toHash[index];
                   const InputFile input(candidates[c].folder, candidates[c].name.constData(), O_NOFOLLOW);
                   if (!input.isOpen())
                       return;
                   if (candidates[c].size > chunkSize)
                       input.adviseSequential();
                   digests[c] = hashToEnd(input, slot.hasher, slot.buffer.get(), stop);
               });
    if (!hashed)
        return {};

    // Groups of equal digests within each size, members in selection order.
    struct Found
    {
        int firstPosition;
        std::vector<int> members;
    };
    std::vector<Found> found;
    for (const auto& [size, members] : bySize) {
        if (members.size() < 2)
            continue;
        std::unordered_map<Digest, std::vector<int>, DigestHash> byDigest;
        for (int c : members)
            if (digests[c])
                byDigest[*digests[c]].push_back(c);
        for (auto& [digest, alike] : byDigest)
            if (alike.size() >= 2)
                found.push_back({candidates[alike.front()].position, std::move(alike)});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.firstPosition < b.firstPosition; });

    QList<Group> result;
    result.reserve(static_cast<qsizetype>(found.size()));
    for (const Found& group : found) {
        std::vector<std::pair<KeeperKey, int>> keyed;
        keyed.reserve(group.members.size());
        for (int c : group.members)
            keyed.emplace_back(keeperKey(candidates[c]), c);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Group files;
        files.reserve(static_cast<qsizetype>(keyed.size()));
        for (const auto& [key, c] : keyed)
            files.append(candidates[c].file);
        result.append(files);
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
