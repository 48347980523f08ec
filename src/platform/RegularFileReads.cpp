#include "platform/RegularFileReads.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <liburing.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvane::platform {

namespace {

// Whether the kernel behind a ring knows every operation a batch uses (asked once for the process).
bool ringTakesEveryStep(io_uring* ring)
{
    static std::atomic<int> known{-1};
    if (const int answer = known.load(); answer >= 0)
        return answer == 1;
    io_uring_probe* probe = io_uring_get_probe_ring(ring);
    const bool every = probe && io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                       io_uring_opcode_supported(probe, IORING_OP_READ) &&
                       io_uring_opcode_supported(probe, IORING_OP_CLOSE);
    if (probe)
        io_uring_free_probe(probe);
    known.store(every ? 1 : 0);
    return every;
}

// How many bytes of a read to ask for once the file's size at opening is known.
std::size_t bytesToRead(const RegularFileReads::Read& read)
{
    return static_cast<std::size_t>(std::clamp<std::int64_t>(read.sizeAtOpening - read.offset, 0,
                                                             static_cast<std::int64_t>(read.length)));
}

// Reads on from `done` bytes until the bytes wanted are in or the file ends: the count, or -1 on
// an error.
ssize_t readOnFrom(int fd, const RegularFileReads::Read& read, std::size_t done)
{
    const std::size_t length = bytesToRead(read);
    while (done < length) {
        const ssize_t count = ::pread(fd, read.buffer + done, length - done,
                                      static_cast<off_t>(read.offset + static_cast<std::int64_t>(done)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

RegularFileReads::RegularFileReads(int extraFlags, Way way)
    : m_flags(O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags)
{
    if (way != Way::batched)
        return;
    auto ring = std::make_unique<io_uring>();
    if (io_uring_queue_init(unsigned(mostAtOnce), ring.get(), 0) != 0)
        return;
    if (!ringTakesEveryStep(ring.get())) {
        io_uring_queue_exit(ring.get());
        return;
    }
    m_ring = std::move(ring);
}

RegularFileReads::~RegularFileReads()
{
    if (m_ring)
        io_uring_queue_exit(m_ring.get());
}

void RegularFileReads::read(std::span<Read> reads)
{
    if (!m_ring) {
        for (Read& read : reads)
            readOneByOne(read);
        return;
    }
    for (std::size_t begin = 0; begin < reads.size(); begin += mostAtOnce)
        readBatch(reads.subspan(begin, std::min(mostAtOnce, reads.size() - begin)));
}

void RegularFileReads::readOneByOne(Read& read) const
{
    read.count = -1;
    const RegularFile file = RegularFile::openAt(read.folder, read.name, m_flags);
    if (!file.isOpen())
        return;
    read.sizeAtOpening = file.size();
    read.count = readOnFrom(file.fd(), read, 0);
}

template <typename Take>
void RegularFileReads::complete(unsigned count, Take take)
{
    if (count == 0)
        return;
    io_uring* ring = m_ring.get();
    // One system call hands the steps over and waits for their ends; a signal or a short supply
    // of kernel memory only asks for another.
    int result = io_uring_submit_and_wait(ring, count);
    while (io_uring_sq_ready(ring) > 0) {
        if (result < 0 && result != -EINTR && result != -EAGAIN && result != -EBUSY)
            std::terminate(); // the ring itself is broken: nothing handed over can be told apart
        if (result == -EAGAIN || result == -EBUSY)
            std::this_thread::yield();
        result = io_uring_submit(ring);
    }
    for (unsigned done = 0; done < count;) {
        io_uring_cqe* cqe = nullptr;
        const int waited = io_uring_wait_cqe(ring, &cqe);
        if (waited == -EINTR || waited == -EAGAIN)
            continue;
        if (waited < 0)
            std::terminate();
        take(static_cast<std::size_t>(io_uring_cqe_get_data64(cqe)), cqe->res);
        io_uring_cqe_seen(ring, cqe);
        ++done;
    }
}

void RegularFileReads::readBatch(std::span<Read> reads)
{
    io_uring* ring = m_ring.get();
    const std::size_t n = reads.size();
    std::array<int, mostAtOnce> fds;
    std::array<bool, mostAtOnce> regular{};
    fds.fill(-1);

    // Every file opened, as RegularFile opens it.
    for (std::size_t i = 0; i < n; ++i) {
        reads[i].count = -1;
        io_uring_sqe* sqe = io_uring_get_sqe(ring);
        io_uring_prep_openat(sqe, reads[i].folder, reads[i].name, m_flags, 0);
        io_uring_sqe_set_data64(sqe, i);
    }
    bool outOfDescriptors = false;
    complete(unsigned(n), [&](std::size_t i, int result) {
        fds[i] = result;
        outOfDescriptors = outOfDescriptors || result == -EMFILE || result == -ENFILE;
    });

    // What each opened item is, read from its descriptor: only a regular file is read. A plain
    // system call: a ring hands reading a status to a kernel thread, which costs more than the call.
    unsigned opened = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (fds[i] < 0)
            continue;
        ++opened;
        struct stat status
        {
        };
        if (::fstat(fds[i], &status) == 0 && S_ISREG(status.st_mode)) {
            regular[i] = true;
            reads[i].sizeAtOpening = static_cast<std::int64_t>(status.st_size);
        }
    }

    unsigned reading = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!regular[i])
            continue;
        const std::size_t length = bytesToRead(reads[i]);
        if (length == 0) {
            reads[i].count = 0;
            continue;
        }
        io_uring_sqe* sqe = io_uring_get_sqe(ring);
        io_uring_prep_read(sqe, fds[i], reads[i].buffer, unsigned(length), std::uint64_t(reads[i].offset));
        io_uring_sqe_set_data64(sqe, i);
        ++reading;
    }
    complete(reading, [&](std::size_t i, int result) {
        // The descriptor is non-blocking: data not yet in memory is refused rather than waited for,
        // and read below, waiting as a plain read does.
        if (result == -EAGAIN || result == -EINTR)
            result = 0;
        if (result < 0)
            return;
        const std::size_t done = static_cast<std::size_t>(result);
        reads[i].count = done < bytesToRead(reads[i]) ? readOnFrom(fds[i], reads[i], done) : result;
    });

    for (std::size_t i = 0; i < n; ++i) {
        if (fds[i] < 0)
            continue;
        io_uring_sqe* sqe = io_uring_get_sqe(ring);
        io_uring_prep_close(sqe, fds[i]);
        io_uring_sqe_set_data64(sqe, i);
    }
    complete(opened, [](std::size_t, int) {});

    // Files the process had no descriptor left for are tried again, now that the batch's are closed.
    if (outOfDescriptors)
        for (std::size_t i = 0; i < n; ++i)
            if (fds[i] == -EMFILE || fds[i] == -ENFILE)
                readOneByOne(reads[i]);
}

} // namespace quorvane::platform
