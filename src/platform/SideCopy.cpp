#include "platform/SideCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace quorvane::platform {

namespace {

// More copies of one thing than anyone keeps: past this, keeping another is refused.
constexpr int mostCopies = 1000;

bool holds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

} // namespace

std::optional<QString> SideCopy::keep(const QByteArray& bytes, const QString& folder, const QString& stem,
                                      const QString& suffix)
{
    const QDir dir(folder);
    for (int number = 1; number <= mostCopies; ++number) {
        const QString name = number == 1
                                 ? stem + suffix
                                 : QStringLiteral("%1 (%2)%3").arg(stem, QString::number(number), suffix);
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Taken (by a file, a folder or a link, even a dangling one), or not writable at all.
            const QFileInfo taken(path);
            if (!taken.exists() && !taken.isSymLink())
                return std::nullopt;
            if (holds(path, bytes))
                return path;
            continue;
        }
        const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        if (written && file.error() == QFileDevice::NoError)
            return path;
        file.remove();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace quorvane::platform
