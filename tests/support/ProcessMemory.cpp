#include "ProcessMemory.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::test {

qint64 ProcessMemory::of(qint64 pid, const QByteArray& field)
{
    const qint64 kibibytes = number(pid, field);
    return kibibytes < 0 ? -1 : kibibytes * 1024;
}

qint64 ProcessMemory::number(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool ProcessMemory::resetPeak(qint64 pid)
{
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 ProcessMemory::memoryFiles(qint64 pid)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    if (!descriptors.exists())
        return -1;
    qint64 bytes = 0;
    for (const QString& entry :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(descriptors.filePath(entry));
        char target[256] = {};
        struct stat status = {};
        // A descriptor closed meanwhile is no longer held.
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 &&
            QByteArray(target).startsWith("/memfd:") && ::stat(path.constData(), &status) == 0)
            bytes += status.st_size;
    }
    return bytes;
}

} // namespace quorvane::test
