/*
 * Gives SQLite a file layer (VFS) that sends the header of a write-ahead log frame and the page
 * after it to the default system's file in one write instead of two. vfsName() registers the layer
 * at its first call and returns the name by which a connection can ask for it. open() wraps log
 * files alone; other files are handed to the default layer. In a wrapped file, logWrite keeps a
 * header back until the next write, and calls that need the real contents of the file first write
 * out what is held.
 */
#include "execution/LogFrameWrites.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace quorvane::logFrameWrites {

namespace {

constexpr int frameHeaderSize = 24;
constexpr char name[] = "quorvane-log-frames";

// Set by registerLayer before SQLite learns of the layer, so the forwarding functions below can
// use it without a check.
sqlite3_vfs* base = nullptr;

// A file of the log: the default system's file follows this header in the same memory.
struct LogFile
{
    sqlite3_file file; // first: SQLite sees a LogFile as a sqlite3_file
    sqlite3_file* real;
    bool holding;
    sqlite3_int64 heldOffset;
    std::array<unsigned char, frameHeaderSize> held;
    // A pointer because SQLite provides the memory of a LogFile and runs no constructor on it:
    // open() allocates the vector and logClose deletes it.
    std::vector<unsigned char>* joined; // header and page together
};

// The size of LogFile rounded up, so that the default file behind it is aligned for any type: with
// an alignment of 16, a size of 72 gives 87 / 16 * 16 = 80.
constexpr std::size_t realOffset =
    (sizeof(LogFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

// Valid only for files that open() wrapped; in the memory of the others the default file itself
// starts at this address.
LogFile& logFile(sqlite3_file* file)
{
    return *reinterpret_cast<LogFile*>(file);
}

// The header kept back goes alone, before anything else is done with the file.
int release(LogFile& log)
{
    if (!log.holding)
        return SQLITE_OK;
    // Cleared before the write, so a header that fails is not tried again: the call that released
    // it reports the error.
    log.holding = false;
    return log.real->pMethods->xWrite(log.real, log.held.data(), frameHeaderSize, log.heldOffset);
}

int logClose(sqlite3_file* file)
{
    LogFile& log = logFile(file);
    // The header needs the real file still open. The close follows even when this write fails, and
    // the first error is the one returned.
    const int released = release(log);
    const int closed = log.real->pMethods->xClose(log.real);
    delete log.joined;
    log.joined = nullptr;
    return released != SQLITE_OK ? released : closed;
}

int logWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    LogFile& log = logFile(file);
    // With a header held for offset 32, a page of 4096 bytes arriving at 56 matches, and 4120
    // bytes go out at 32.
    if (log.holding && offset == log.heldOffset + frameHeaderSize) {
        // The page of the frame whose header is kept back: both in one write.
        log.holding = false;
        std::vector<unsigned char>& joined = *log.joined;
        // The vector keeps its capacity between frames, so pages of one size allocate only once.
        joined.resize(std::size_t(frameHeaderSize + amount));
        std::memcpy(joined.data(), log.held.data(), frameHeaderSize);
        std::memcpy(joined.data() + frameHeaderSize, buffer, std::size_t(amount));
        return log.real->pMethods->xWrite(log.real, joined.data(), frameHeaderSize + amount, log.heldOffset);
    }
    // Any other write sends the held header first, which keeps the order SQLite wrote in and
    // leaves at most one header waiting.
    if (const int code = release(log); code != SQLITE_OK)
        return code;
    // The length alone marks a frame header; the log's own header, 32 bytes long, goes straight
    // through. Success is returned before anything is written, so a failure appears in a later
    // call.
    if (amount == frameHeaderSize) {
        std::memcpy(log.held.data(), buffer, frameHeaderSize);
        log.heldOffset = offset;
        log.holding = true;
        return SQLITE_OK;
    }
    return log.real->pMethods->xWrite(log.real, buffer, amount, offset);
}

// The default file's `method`, once the header kept back is written.
template <auto method, typename... Arguments>
int afterRelease(sqlite3_file* file, Arguments... arguments)
{
    LogFile& log = logFile(file);
    // Without this, a size would come out short by the held header, and a sync would leave it off
    // the disk.
    if (const int code = release(log); code != SQLITE_OK)
        return code;
    return (log.real->pMethods->*method)(log.real, arguments...);
}

// This method and the next return a value, not a result code, so they could not report a failed
// release; neither depends on the file's contents.
int logSectorSize(sqlite3_file* file)
{
    LogFile& log = logFile(file);
    return log.real->pMethods->xSectorSize(log.real);
}

int logDeviceCharacteristics(sqlite3_file* file)
{
    LogFile& log = logFile(file);
    return log.real->pMethods->xDeviceCharacteristics(log.real);
}

// Version 1: a log is never mapped in memory, nor has it shared-memory methods of its own.
const sqlite3_io_methods logMethods = {
    1,
    logClose,
    afterRelease<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>,
    logWrite,
    afterRelease<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    afterRelease<&sqlite3_io_methods::xSync, int>,
    afterRelease<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
    afterRelease<&sqlite3_io_methods::xLock, int>,
    afterRelease<&sqlite3_io_methods::xUnlock, int>,
    afterRelease<&sqlite3_io_methods::xCheckReservedLock, int*>,
    afterRelease<&sqlite3_io_methods::xFileControl, int, void*>,
    logSectorSize,
    logDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int open(sqlite3_vfs*, sqlite3_filename path, sqlite3_file* file, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_WAL))
        return base->xOpen(base, path, file, flags, outFlags);
    LogFile& log = logFile(file);
    log.file.pMethods = nullptr;
    log.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + realOffset);
    log.holding = false;
    log.heldOffset = 0;
    log.joined = nullptr;
    const int code = base->xOpen(base, path, log.real, flags, outFlags);
    if (code != SQLITE_OK) {
        // SQLite closes a file it failed to open only through methods it was given: none here.
        if (log.real->pMethods)
            log.real->pMethods->xClose(log.real);
        return code;
    }
    log.joined = new std::vector<unsigned char>();
    // Set last: from here on SQLite calls the methods above, which need `real` and `joined` in
    // place.
    log.file.pMethods = &logMethods;
    return SQLITE_OK;
}

int deleteFile(sqlite3_vfs*, const char* path, int syncFolder)
{
    return base->xDelete(base, path, syncFolder);
}
int access(sqlite3_vfs*, const char* path, int flags, int* result)
{
    return base->xAccess(base, path, flags, result);
}
int fullPathname(sqlite3_vfs*, const char* path, int size, char* out)
{
    return base->xFullPathname(base, path, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* path)
{
    return base->xDlOpen(base, path);
}
void dlError(sqlite3_vfs*, int size, char* message)
{
    base->xDlError(base, size, message);
}
void (*dlSym(sqlite3_vfs*, void* library, const char* symbol))(void)
{
    return base->xDlSym(base, library, symbol);
}
void dlClose(sqlite3_vfs*, void* library)
{
    base->xDlClose(base, library);
}
int randomness(sqlite3_vfs*, int size, char* out)
{
    return base->xRandomness(base, size, out);
}
int sleep(sqlite3_vfs*, int microseconds)
{
    return base->xSleep(base, microseconds);
}
int currentTime(sqlite3_vfs*, double* now)
{
    return base->xCurrentTime(base, now);
}
int lastError(sqlite3_vfs*, int size, char* message)
{
    return base->xGetLastError ? base->xGetLastError(base, size, message) : 0;
}
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return base->xCurrentTimeInt64(base, now);
}

// Static because SQLite keeps the pointer it is given at registration.
sqlite3_vfs layer;

bool registerLayer()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return false;
    base = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64 exists only from version 2 of the structure, hence the version test before
    // the field is read.
    if (!base || base->iVersion < 2 || !base->xCurrentTimeInt64)
        return false;
    layer = sqlite3_vfs{};
    layer.iVersion = 2;
    // SQLite allocates this many bytes per file: room for the LogFile, its padding and the default
    // file.
    layer.szOsFile = int(realOffset) + base->szOsFile;
    layer.mxPathname = base->mxPathname;
    layer.zName = name;
    layer.xOpen = open;
    layer.xDelete = deleteFile;
    layer.xAccess = access;
    layer.xFullPathname = fullPathname;
    layer.xDlOpen = dlOpen;
    layer.xDlError = dlError;
    layer.xDlSym = dlSym;
    layer.xDlClose = dlClose;
    layer.xRandomness = randomness;
    layer.xSleep = sleep;
    layer.xCurrentTime = currentTime;
    layer.xGetLastError = lastError;
    layer.xCurrentTimeInt64 = currentTimeInt64;
    // The 0 keeps the system's layer as the default, so only connections that name this one go
    // through it.
    return sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
}

} // namespace

const char* vfsName()
{
    // Runs once, even with several threads calling; a failure is remembered too, and later calls
    // keep returning null.
    static const bool registered = registerLayer();
    return registered ? name : nullptr;
}

} // namespace quorvane::logFrameWrites
