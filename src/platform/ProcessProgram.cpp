#include "platform/ProcessProgram.h"

#include <QFile>
#include <limits.h>
#include <unistd.h>

namespace quorvane::platform {

QString processProgram(quint32 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, length));
    // The kernel's mark of a program file removed since the process started it.
    const QString removed = QStringLiteral(" (deleted)");
    if (path.endsWith(removed))
        path.chop(removed.size());
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace quorvane::platform
