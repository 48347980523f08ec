#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvane::platform {

// Extended attributes of a file system item, read from the item itself (a symbolic link at the end
// of the path is never followed).
class ExtendedAttributes
{
public:
    virtual ~ExtendedAttributes() = default;

    // The attribute's bytes when it is present and holds between 1 and maxSize bytes; none when it
    // is absent, empty, larger, unreadable, or changed size while it was read.
    virtual std::optional<QByteArray> value(const QString& path, const QByteArray& name,
                                            qsizetype maxSize) const = 0;

    // The reader in use: the Linux one unless a test installed another.
    static const ExtendedAttributes& current();
    // Installs a reader for the whole process (nullptr restores the Linux one). Not thread-safe:
    // tests install before they start work.
    static void install(const ExtendedAttributes* reader);
};

// lgetxattr: the size first, then the value into a buffer of exactly that size.
class LinuxExtendedAttributes final : public ExtendedAttributes
{
public:
    std::optional<QByteArray> value(const QString& path, const QByteArray& name,
                                    qsizetype maxSize) const override;
};

} // namespace quorvane::platform
