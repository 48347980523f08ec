#include "platform/ExtendedAttributes.h"

#include <QFile>
#include <atomic>
#include <sys/xattr.h>

namespace quorvane::platform {

namespace {
std::atomic<const ExtendedAttributes*> installedReader{nullptr};
} // namespace

const ExtendedAttributes& ExtendedAttributes::current()
{
    static const LinuxExtendedAttributes linuxReader;
    const ExtendedAttributes* reader = installedReader.load();
    return reader ? *reader : linuxReader;
}

void ExtendedAttributes::install(const ExtendedAttributes* reader)
{
    installedReader.store(reader);
}

std::optional<QByteArray> LinuxExtendedAttributes::value(const QString& path, const QByteArray& name,
                                                         qsizetype maxSize) const
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    const ssize_t size = ::lgetxattr(encoded.constData(), name.constData(), nullptr, 0);
    if (size < 1 || size > maxSize)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    const ssize_t read =
        ::lgetxattr(encoded.constData(), name.constData(), bytes.data(), static_cast<size_t>(size));
    if (read != size)
        return std::nullopt;
    return bytes;
}

} // namespace quorvane::platform
