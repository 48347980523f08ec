#include "ChildProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace quorvane::test {

QList<qint64> ChildProcesses::named(const QByteArray& name)
{
    QList<qint64> found;
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid …
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1).startsWith(name.left(15)) && fields.value(1) == own &&
            fields.value(0) != "Z")
            found.append(pid);
    }
    return found;
}

} // namespace quorvane::test
