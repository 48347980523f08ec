/*
 * Puts an SQLite VFS over the default one and forwards its calls, except that writes to a
 * write-ahead log are collected in memory while each continues the last. The layer is built and
 * registered once, on first use, and reaches the default VFS through its own pAppData. Opening a
 * file puts the default layer's file object right behind this layer's in one allocation, then
 * picks a method table by the open flags: one gathers, the other writes through. Calls that depend
 * on the log's content empty the buffer first, and a failed handover marks the file for good.
 */
#include "execution/LogWriteGathering.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sqlite3.h>

namespace quorvane::logWriteGathering {

namespace {

// Past this many bytes gathered, they are handed over before more are taken: a commit of many
// pages then writes in pieces of this size. The default layer writes at most 128 KiB at once.
constexpr int mostGathered = 64 << 10;

// SQLite provides and releases this memory and runs no destructor, so closeFile has to free the
// buffer. The gathered bytes form one gapless stretch of the file starting at gatheredOffset, and
// gatheredSize <= capacity <= mostGathered holds throughout.
struct File
{
    sqlite3_file base;             // first: SQLite sees this object as its sqlite3_file
    sqlite3_file* inner = nullptr; // the default layer's file, in the same allocation, after this
    bool isLog = false;
    // Set when a handover fails and never cleared; reads, writes and syncs then return an I/O
    // error.
    bool refused = false;
    char* gathered = nullptr;
    int gatheredSize = 0;
    int capacity = 0;
    sqlite3_int64 gatheredOffset = 0;
};

sqlite3_vfs* registered();

// The layer underneath: SQLite's default one when this layer was registered.
sqlite3_vfs* defaultVfs()
{
    return static_cast<sqlite3_vfs*>(registered()->pAppData);
}

File* asFile(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

const sqlite3_io_methods* innerMethods(sqlite3_file* file)
{
    return asFile(file)->inner->pMethods;
}

// Empties the buffer with a single write of the default layer. The size is reset even if that
// write fails, so the same bytes are not tried again; refused carries the failure on to later
// calls.
int handOverGathered(File& file)
{
    if (file.gatheredSize == 0)
        return SQLITE_OK;
    const int code =
        file.inner->pMethods->xWrite(file.inner, file.gathered, file.gatheredSize, file.gatheredOffset);
    file.gatheredSize = 0;
    if (code != SQLITE_OK)
        file.refused = true;
    return code;
}

// The buffer is freed and the inner file closed even when the last handover fails; that error then
// takes precedence over the one from closing.
int closeFile(sqlite3_file* file)
{
    File& f = *asFile(file);
    const int handed = handOverGathered(f);
    std::free(f.gathered);
    f.gathered = nullptr;
    const int closed = f.inner->pMethods->xClose(f.inner);
    return handed != SQLITE_OK ? handed : closed;
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    File& f = *asFile(file);
    if (f.refused)
        return SQLITE_IOERR_READ;
    // Only a read that overlaps the gathered stretch forces a handover. With 4120 bytes gathered
    // at offset 32, the stretch ends at 4152: a read at 4152 goes straight to the file, one of 24
    // bytes at 4130 hands over first.
    if (f.gatheredSize > 0 && offset < f.gatheredOffset + f.gatheredSize &&
        offset + amount > f.gatheredOffset)
        if (const int code = handOverGathered(f); code != SQLITE_OK)
            return code;
    return f.inner->pMethods->xRead(f.inner, buffer, amount, offset);
}

int writeFile(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    File& f = *asFile(file);
    if (f.refused)
        return SQLITE_IOERR_WRITE;
    // A 24-byte header at 32 is followed by its page at 56, and with 4096-byte pages the next
    // header comes at 4152, so a commit's frames chain up. A write anywhere else, or one that
    // would pass the limit, empties the buffer first: the 16th such page would make 65920 bytes,
    // more than 65536.
    const bool follows = f.gatheredSize > 0 && offset == f.gatheredOffset + f.gatheredSize;
    if (f.gatheredSize > 0 && (!follows || f.gatheredSize + amount > mostGathered))
        if (const int code = handOverGathered(f); code != SQLITE_OK)
            return code;
    // The buffer is empty by now, since any gathered bytes plus this amount exceed the limit, so
    // writing directly keeps the order of the writes.
    if (amount > mostGathered)
        return f.inner->pMethods->xWrite(f.inner, data, amount, offset);
    // Grows from 16384 by doubling up to mostGathered. The cap cannot fall short of the need,
    // because the checks above keep gatheredSize + amount within it. If realloc fails, the old
    // buffer and its bytes remain valid and this write is not taken.
    if (f.gatheredSize + amount > f.capacity) {
        const int capacity =
            std::min(mostGathered, std::max({f.capacity * 2, f.gatheredSize + amount, 16384}));
        char* grown = static_cast<char*>(std::realloc(f.gathered, static_cast<size_t>(capacity)));
        if (!grown)
            return SQLITE_IOERR_NOMEM;
        f.gathered = grown;
        f.capacity = capacity;
    }
    if (f.gatheredSize == 0)
        f.gatheredOffset = offset;
    std::memcpy(f.gathered + f.gatheredSize, data, static_cast<size_t>(amount));
    f.gatheredSize += amount;
    return SQLITE_OK;
}

// Handing over first keeps gathered bytes from being written after the cut, which would make the
// file grow again.
int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    File& f = *asFile(file);
    if (const int code = handOverGathered(f); code != SQLITE_OK)
        return code;
    return f.inner->pMethods->xTruncate(f.inner, size);
}

int syncFile(sqlite3_file* file, int flags)
{
    File& f = *asFile(file);
    // A failed handover leaves the buffer empty, so without this check a sync could succeed
    // although the commit's bytes never reached the file.
    if (f.refused)
        return SQLITE_IOERR_FSYNC;
    if (const int code = handOverGathered(f); code != SQLITE_OK)
        return code;
    return f.inner->pMethods->xSync(f.inner, flags);
}

// Gathered bytes count towards the size SQLite expects, so they must be in the file before it is
// measured.
int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    File& f = *asFile(file);
    if (const int code = handOverGathered(f); code != SQLITE_OK)
        return code;
    return f.inner->pMethods->xFileSize(f.inner, size);
}

int lock(sqlite3_file* file, int level)
{
    return innerMethods(file)->xLock(asFile(file)->inner, level);
}

int unlock(sqlite3_file* file, int level)
{
    return innerMethods(file)->xUnlock(asFile(file)->inner, level);
}

int checkReservedLock(sqlite3_file* file, int* reserved)
{
    return innerMethods(file)->xCheckReservedLock(asFile(file)->inner, reserved);
}

int fileControl(sqlite3_file* file, int operation, void* argument)
{
    return innerMethods(file)->xFileControl(asFile(file)->inner, operation, argument);
}

int sectorSize(sqlite3_file* file)
{
    return innerMethods(file)->xSectorSize(asFile(file)->inner);
}

int deviceCharacteristics(sqlite3_file* file)
{
    return innerMethods(file)->xDeviceCharacteristics(asFile(file)->inner);
}

int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    return innerMethods(file)->xShmMap(asFile(file)->inner, region, size, extend, mapped);
}

int shmLock(sqlite3_file* file, int offset, int count, int flags)
{
    return innerMethods(file)->xShmLock(asFile(file)->inner, offset, count, flags);
}

void shmBarrier(sqlite3_file* file)
{
    innerMethods(file)->xShmBarrier(asFile(file)->inner);
}

int shmUnmap(sqlite3_file* file, int deleteFlag)
{
    return innerMethods(file)->xShmUnmap(asFile(file)->inner, deleteFlag);
}

// A fetched page is a view of the file itself and would not show bytes still in the buffer.
int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages)
{
    File& f = *asFile(file);
    if (const int code = handOverGathered(f); code != SQLITE_OK)
        return code;
    return f.inner->pMethods->xFetch(f.inner, offset, amount, pages);
}

int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pages)
{
    return innerMethods(file)->xUnfetch(asFile(file)->inner, offset, pages);
}

int writeThrough(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    return innerMethods(file)->xWrite(asFile(file)->inner, data, amount, offset);
}

// The methods of every file opened through the layer, with the given way of writing: only the log
// gathers (see writeFile), the others have nothing gathered and go straight through.
constexpr sqlite3_io_methods methodsWriting(int (*write)(sqlite3_file*, const void*, int, sqlite3_int64))
{
    // The initialisers are positional and must keep the order of sqlite3_io_methods. The leading 3
    // is iVersion, which tells SQLite that the entries up to xUnfetch are present.
    return {3,
            closeFile,
            readFile,
            write,
            truncateFile,
            syncFile,
            fileSize,
            lock,
            unlock,
            checkReservedLock,
            fileControl,
            sectorSize,
            deviceCharacteristics,
            shmMap,
            shmLock,
            shmBarrier,
            shmUnmap,
            fetch,
            unfetch};
}

// The address of this table also serves as a mark: handOver recognises a gathering log by it.
const sqlite3_io_methods logMethods = methodsWriting(writeFile);
const sqlite3_io_methods plainMethods = methodsWriting(writeThrough);

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = new (file) File;
    // Stays null until the open has succeeded, so that SQLite does not call xClose on a file that
    // never opened.
    f->base.pMethods = nullptr;
    // The inner object starts right after this one; registered() asks for the room by adding both
    // sizes in szOsFile.
    f->inner = reinterpret_cast<sqlite3_file*>(f + 1);
    f->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    sqlite3_vfs* inner = defaultVfs();
    const int code = inner->xOpen(inner, name, f->inner, flags, outFlags);
    if (code != SQLITE_OK) {
        // SQLite closes a file whose opening failed only when it has methods; the inner one may.
        if (f->inner->pMethods)
            f->inner->pMethods->xClose(f->inner);
        return code;
    }
    // Only the methods of version 3 are given, so the inner file must offer them all.
    if (!f->inner->pMethods || f->inner->pMethods->iVersion < 3) {
        if (f->inner->pMethods)
            f->inner->pMethods->xClose(f->inner);
        return SQLITE_CANTOPEN;
    }
    f->base.pMethods = f->isLog ? &logMethods : &plainMethods;
    return SQLITE_OK;
}

// This and the following VFS methods ignore their first argument, which is this layer, and pass
// the default VFS in its place, as its methods expect their own object.
int deleteFile(sqlite3_vfs*, const char* name, int syncFolder)
{
    return defaultVfs()->xDelete(defaultVfs(), name, syncFolder);
}

int access(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return defaultVfs()->xAccess(defaultVfs(), name, flags, result);
}

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return defaultVfs()->xFullPathname(defaultVfs(), name, size, out);
}

void* dlOpen(sqlite3_vfs*, const char* name)
{
    return defaultVfs()->xDlOpen(defaultVfs(), name);
}

void dlError(sqlite3_vfs*, int size, char* message)
{
    defaultVfs()->xDlError(defaultVfs(), size, message);
}

void (*dlSym(sqlite3_vfs*, void* library, const char* symbol))(void)
{
    return defaultVfs()->xDlSym(defaultVfs(), library, symbol);
}

void dlClose(sqlite3_vfs*, void* library)
{
    defaultVfs()->xDlClose(defaultVfs(), library);
}

int randomness(sqlite3_vfs*, int size, char* out)
{
    return defaultVfs()->xRandomness(defaultVfs(), size, out);
}

int sleep(sqlite3_vfs*, int microseconds)
{
    return defaultVfs()->xSleep(defaultVfs(), microseconds);
}

int currentTime(sqlite3_vfs*, double* now)
{
    return defaultVfs()->xCurrentTime(defaultVfs(), now);
}

int lastError(sqlite3_vfs*, int size, char* message)
{
    return defaultVfs()->xGetLastError(defaultVfs(), size, message);
}

int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return defaultVfs()->xCurrentTimeInt64(defaultVfs(), now);
}

// The static's initialiser runs once, even when several threads arrive together; later calls just
// return the pointer.
sqlite3_vfs* registered()
{
    static sqlite3_vfs* const vfs = [] {
        // The default VFS can be looked up only once SQLite is initialised.
        sqlite3_initialize();
        sqlite3_vfs* inner = sqlite3_vfs_find(nullptr);
        // Static because SQLite keeps the pointer after registration instead of copying the
        // structure.
        static sqlite3_vfs layer{};
        // Version 2 covers xCurrentTimeInt64 but not the system-call methods of version 3, which
        // are left null.
        layer.iVersion = 2;
        layer.szOsFile = static_cast<int>(sizeof(File)) + inner->szOsFile;
        layer.mxPathname = inner->mxPathname;
        layer.zName = "quorvane-log-gathering";
        layer.pAppData = inner;
        layer.xOpen = openFile;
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
        // The 0 leaves the default VFS as it is, so only databases opened with this layer's name
        // go through it.
        sqlite3_vfs_register(&layer, 0);
        return &layer;
    }();
    return vfs;
}

} // namespace

const char* vfsName()
{
    return registered()->zName;
}

int handOver(sqlite3* db, const char* schema)
{
    // The control yields the connection's journal file, whatever kind it is. Comparing the method
    // table proves that it is a File of this layer before the cast; for anything else there is
    // nothing to hand over.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        log->pMethods != &logMethods)
        return SQLITE_OK;
    return handOverGathered(*asFile(log));
}

} // namespace quorvane::logWriteGathering
