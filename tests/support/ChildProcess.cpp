#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace quorvane::test {

namespace {

// pid (comm) state ppid …: the name, then the fields after it.
bool readStat(qint64 pid, QByteArray& name, QList<QByteArray>& fields)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    name = line.mid(open + 1, close - open - 1);
    fields = line.mid(close + 2).split(' ');
    return !fields.isEmpty() && !fields.first().isEmpty();
}

} // namespace

QList<ChildProcess> ChildProcess::named(const QByteArray& name)
{
    QList<ChildProcess> found;
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QByteArray comm;
        QList<QByteArray> fields;
        if (!number || !readStat(pid, comm, fields))
            continue;
        if (name.startsWith(comm) && !comm.isEmpty() && fields.value(1) == own)
            found.append(ChildProcess{pid, fields.first().at(0)});
    }
    return found;
}

QList<qint64> ChildProcess::runningNamed(const QByteArray& name)
{
    QList<qint64> running;
    for (const ChildProcess& child : named(name)) {
        if (child.state != 'Z' && child.state != 'X')
            running.append(child.pid);
    }
    return running;
}

char ChildProcess::stateOf(qint64 pid)
{
    QByteArray comm;
    QList<QByteArray> fields;
    return readStat(pid, comm, fields) ? fields.first().at(0) : char(0);
}

} // namespace quorvane::test
