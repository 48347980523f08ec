#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace quorvane::platform {

// The status of one path as lstat describes it: a symbolic link at the end of the path is
// described itself. Filled from statx so that the birth time and the immutable attribute are read
// in the same call.
struct FileStatus
{
    std::uint32_t mode = 0; // st_mode: file type bits under S_IFMT and permissions
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t linkCount = 0;
    bool locked = false;   // the immutable attribute (chattr +i)
    bool dataless = false; // content lives only with a cloud service: never on Linux
    // Birth time where the file system records it, else the modification time.
    std::int64_t birthSeconds = 0;
    std::uint32_t birthNanoseconds = 0;
    std::int64_t modificationSeconds = 0;
    std::uint32_t modificationNanoseconds = 0;

    bool isDirectory() const { return (mode & S_IFMT) == S_IFDIR; }
    bool isRegularFile() const { return (mode & S_IFMT) == S_IFREG; }
    bool isSymbolicLink() const { return (mode & S_IFMT) == S_IFLNK; }
    QDateTime creationDate() const;
    QDateTime modificationDate() const;

    friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

// Where statuses come from. The process reads the real file system; a test can install a reader
// that changes what it cannot set for real (the locked or dataless flags, a birth time).
class FileStatusReader
{
public:
    virtual ~FileStatusReader() = default;
    virtual std::optional<FileStatus> status(const QString& path) const = 0;
    // The status of every path, in their order: what status() answers for each.
    virtual std::vector<std::optional<FileStatus>> statuses(const QStringList& paths) const;
    // The same, for paths that mostly do not exist yet (where a plan would put items).
    virtual std::vector<std::optional<FileStatus>> statusesOfMostlyMissing(const QStringList& paths) const
    {
        return statuses(paths);
    }
    // Whether the desktop shows a folder as one document (a package). Linux has no package
    // folders, so the Linux reader always answers false.
    virtual bool isPackage(const QString& /*folder*/) const { return false; }
    // When the item was put into its folder. No Linux file system records it, so the Linux reader
    // always answers none and callers fall back on the modification time.
    virtual std::optional<QDateTime> dateAdded(const QString& /*path*/) const { return std::nullopt; }

    // The reader in use: the Linux one unless a test installed another.
    static const FileStatusReader& current();
    // Installs a reader for the whole process (nullptr restores the Linux one). Not thread-safe:
    // tests install before they start work.
    static void install(const FileStatusReader* reader);
};

// statx(AT_SYMLINK_NOFOLLOW) of a path.
class LinuxFileStatusReader final : public FileStatusReader
{
public:
    std::optional<FileStatus> status(const QString& path) const override;
    // Paths that follow one another in the same folder are read relative to that folder, opened
    // once, so that the kernel does not walk the folder's path again for each of them.
    std::vector<std::optional<FileStatus>> statuses(const QStringList& paths) const override;
    // Many paths that follow one another in one folder are looked up in a listing of the folder,
    // read once, and only those it holds are read: a missing path costs no system call. A folder
    // much larger than the paths asked in it, or one that cannot be listed, is read as statuses()
    // does.
    std::vector<std::optional<FileStatus>> statusesOfMostlyMissing(const QStringList& paths) const override;

    // The status a statx record describes: the birth time when the record carries one (STATX_BTIME),
    // else the modification time; locked when the immutable attribute is reported and set.
    static FileStatus fromStatx(const struct ::statx& record);
};

} // namespace quorvane::platform
