#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace quorvane::platform {

// Where the desktop remembers when the user last opened a file.
class RecentlyUsed
{
public:
    virtual ~RecentlyUsed() = default;

    // The last time the file at this absolute path was opened; none when nothing is known of it.
    virtual std::optional<QDateTime> lastUsedDate(const QString& path) const = 0;

    // The store in use: the user's recently-used.xbel unless a test installed another.
    static const RecentlyUsed& current();
    // Installs a store for the whole process (nullptr restores the user's). Not thread-safe: tests
    // install before they start work.
    static void install(const RecentlyUsed* store);
};

// The desktop bookmark file of recently used files ("recently-used.xbel" in the user's data folder)
// that GTK and KDE applications keep. The file is read again only when it changed on disk; reads
// are serialised, so one instance may be shared between threads.
class XbelRecentlyUsed final : public RecentlyUsed
{
public:
    // What a read of the bookmark file found.
    enum class State
    {
        loaded,     // read to its end; its entries answer
        absent,     // no such file: nothing is known
        unreadable, // it exists but cannot be opened or read
        malformed,  // not a well-formed bookmark document: none of its entries is trusted
    };

    struct Contents
    {
        State state = State::absent;
        // The latest date of use of each local file, keyed by its path in NFC.
        QHash<QString, QDateTime> lastUsed;
    };

    // $XDG_DATA_HOME/recently-used.xbel (~/.local/share when the variable is unset).
    static QString defaultFile();

    explicit XbelRecentlyUsed(QString file = defaultFile());

    std::optional<QDateTime> lastUsedDate(const QString& path) const override;

    // What the latest read found (the file is read first when it changed).
    State state() const;

    const QString& file() const { return m_file; }

    // Reads a bookmark document. Each file:// bookmark counts with the latest of its "modified" and
    // "visited" dates and of the "modified" dates (or legacy "timestamp" seconds) of its
    // applications; the first date of a bookmark ("added") is not a use.
    static Contents parse(QIODevice& device);

private:
    struct Signature
    {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedNanoseconds = 0;
        qint64 changedNanoseconds = 0;
        quint64 inode = 0;
        quint64 device = 0;
        friend bool operator==(const Signature&, const Signature&) = default;
    };

    const Contents& refreshed() const; // with m_mutex held

    QString m_file;
    mutable QMutex m_mutex;
    mutable std::optional<Signature> m_signature;
    mutable Contents m_contents;
};

} // namespace quorvane::platform
