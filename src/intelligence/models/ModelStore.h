#pragma once

#include "intelligence/models/ModelFile.h"

#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

class QUrl;

namespace quorvane {

// Keeps the catalogue's model files in one folder. A missing file is downloaded from its sources in
// order, an interrupted download resumes where it stopped, two downloads of one file (in this
// process or another) never run at once, a download that the disk cannot hold does not start, and
// the file gets its final name only once its SHA-256 digest is right.
//
// For a model file named N with the digest D, the folder holds:
// - N, the verified file, which appears only when a verified partial file is renamed to it;
// - N.<first eight characters of D>.partial, the bytes received so far from offset 0, with nothing
//   missing (a partial file of a model with another digest is thus never resumed, nor removed);
// - N.lock, an empty file that only carries the advisory lock; made the first time a download of
//   N gets past the space check, and never removed.
//
// `ensure` blocks the calling thread while it downloads, running the network in an event loop of its
// own on that thread: call it from a worker thread (it works on any thread, the main one included).
class ModelStore
{
public:
    struct Failure : std::exception
    {
        enum class Reason
        {
            notEnoughSpace, // the volume lacks `missing` bytes to finish the download
            unreachable,    // no source delivered the complete file: the last one stopped midway
            noConnection,   // no source could be reached (no network, no such server, no answer)
            refused,        // the last source reached answered, but not with the file
            corrupted,      // the complete file's digest is wrong or unreadable; the partial is gone
            inProgress,     // another download of the same file holds its lock
            notWritten,     // the folder, lock, partial or final file could not be made or written
        };
        Reason reason;
        qint64 missing = 0; // with notEnoughSpace only

        explicit Failure(Reason r, qint64 missingBytes = 0)
            : reason(r)
            , missing(r == Reason::notEnoughSpace ? missingBytes : 0)
        {
        }
        static Failure notEnoughSpace(qint64 missingBytes)
        {
            return Failure(Reason::notEnoughSpace, missingBytes);
        }
        const char* what() const noexcept override;
        friend bool operator==(const Failure& a, const Failure& b)
        {
            return a.reason == b.reason && a.missing == b.missing;
        }
    };

    // The calling thread's stop token was triggered: the download stopped and its partial file stays.
    struct Cancelled : std::exception
    {
        const char* what() const noexcept override { return "model download cancelled"; }
    };

    // How each download talks to its source. The store keeps its own copy.
    struct Configuration
    {
        // A transfer that receives nothing for this long ends as a network failure (the next source
        // is tried and the partial file kept).
        std::chrono::milliseconds timeout{60'000};
        friend bool operator==(const Configuration&, const Configuration&) = default;
    };

    // Free bytes of the volume that holds a folder, absent when unknown; called from any thread.
    using FreeSpace = std::function<std::optional<qint64>(const QString& folder)>;
    // The fraction of the file now on disk, 0 to 1, called on the downloading thread; it never goes
    // back within one `ensure`, even when a server makes the download start again from zero.
    using Progress = std::function<void(double fraction)>;
    // Called once the partial file is complete, just before its digest is computed.
    using Verifying = std::function<void()>;

    ModelStore(QString directory, Configuration configuration, FreeSpace freeSpace);

    const QString& directory() const { return m_directory; }
    const Configuration& configuration() const { return m_configuration; }

    // The volume's available bytes for an unprivileged user (statvfs), absent when unreadable.
    static std::optional<qint64> availableSpace(const QString& folder);

    // The path of a model file's final file: the folder followed by the file's name.
    QString url(const ModelFile& file) const;
    // Whether an item (of any kind) has the file's name in the folder; neither its size nor its
    // digest is checked.
    bool isInstalled(const ModelFile& file) const;
    // The bytes of the file that a download which did not end left in its partial file, from which
    // the next download goes on; 0 when there are none.
    qint64 receivedBytes(const ModelFile& file) const;
    // The bytes that the volume lacks to finish downloading those of `files` that are not installed,
    // the partial files counted as done; 0 when there is room or when the free space is unknown.
    qint64 missingBytes(const QList<ModelFile>& files) const;

    // Returns once the file is in place, downloading and verifying it first when it is missing.
    // Throws Failure, or Cancelled when `stop` is triggered (before the next source is tried or after
    // the last one; a running transfer and the digest of the complete file stop at once, the partial
    // file kept).
    void ensure(const ModelFile& file, const Progress& progress, const Verifying& verifying,
                std::stop_token stop = {}) const;

    // For an installed file that cannot be used: when its digest is not the expected one (a file
    // damaged on the disk), it is removed, so that it counts as missing and is downloaded again.
    // True when it was removed. Reads the whole file.
    bool removeIfDamaged(const ModelFile& file) const;

    // The SHA-256 of a file in lowercase hexadecimal, read 1 MiB at a time; nullopt when it cannot be
    // read, or when `stop` is triggered (looked at before each read).
    static std::optional<QString> digest(const QString& path, const std::stop_token& stop = {});

private:
    class Receiver;

    // How one attempt from one source ended.
    enum class Attempt
    {
        complete,     // the partial file has the file's exact size
        noConnection, // the source could not be reached
        refused,      // the source answered, but not with the file
        cut           // the transfer stopped before the end
    };

    // One attempt from one source into the partial file. Network failures say how the attempt
    // ended; a partial file that cannot be written throws.
    Attempt download(const QUrl& source, const ModelFile& file, const Progress& progress,
                     const std::stop_token& stop) const;
    QString partialPath(const ModelFile& file) const;
    QString lockPath(const ModelFile& file) const;
    static qint64 fileSize(const QString& path);

    QString m_directory;
    Configuration m_configuration;
    FreeSpace m_freeSpace;
};

} // namespace quorvane
