#pragma once

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/types.h>

struct io_uring;

namespace quorvane::platform {

// Reads a stretch of many regular files, each opened, checked, read and closed as RegularFile does
// it, with few system calls: through an io_uring ring, every step of a batch of files handed to the
// kernel at once, where the kernel offers one; else file by file. One reader serves one thread.
class RegularFileReads
{
public:
    // One file's read: at most `length` bytes from `offset`, never past the size the file had when
    // it was opened.
    struct Read
    {
        int folder = AT_FDCWD;      // the folder `name` is in (AT_FDCWD: the working folder)
        const char* name = nullptr; // the kernel's bytes
        std::int64_t offset = 0;
        std::size_t length = 0;
        char* buffer = nullptr;         // room for length bytes
        ssize_t count = -1;             // answer: bytes read, or -1 when the item could not be opened,
                                        // is not a regular file or could not be read
        std::int64_t sizeAtOpening = 0; // answer, when opened
    };
    // The most files handed to the kernel at once.
    static constexpr std::size_t mostAtOnce = 8;

    enum class Way
    {
        batched, // through io_uring where the kernel allows it, else one by one
        oneByOne,
    };
    // Opens with O_RDONLY, O_NONBLOCK, O_CLOEXEC, O_NOCTTY and extraFlags (O_NOFOLLOW, …).
    explicit RegularFileReads(int extraFlags, Way way = Way::batched);
    ~RegularFileReads();
    RegularFileReads(const RegularFileReads&) = delete;
    RegularFileReads& operator=(const RegularFileReads&) = delete;

    // Whether the reads go through io_uring.
    bool isBatched() const { return m_ring != nullptr; }

    // Reads every item, filling in count and sizeAtOpening.
    void read(std::span<Read> reads);

private:
    void readOneByOne(Read& read) const;
    void readBatch(std::span<Read> reads);
    // Waits for `count` completions, handing each's user data and result to `take`.
    template <typename Take>
    void complete(unsigned count, Take take);

    int m_flags;
    std::unique_ptr<io_uring> m_ring;
};

} // namespace quorvane::platform
