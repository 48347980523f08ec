#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace quorvane::test {

namespace {

// pid (comm) state ppid …: the name, then the fields after it.
bool readStat(const QString& path, QByteArray& name, QList<QByteArray>& fields)
{
    QFile stat(path);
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

bool readStat(qint64 pid, QByteArray& name, QList<QByteArray>& fields)
{
    return readStat(QStringLiteral("/proc/%1/stat").arg(pid), name, fields);
}

struct Listed
{
    QByteArray name;
    qint64 parent = 0;
    char state = 0;
};

// Every process that can be read, by its id.
QHash<qint64, Listed> allProcesses()
{
    QHash<qint64, Listed> all;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QByteArray comm;
        QList<QByteArray> fields;
        if (number && readStat(pid, comm, fields))
            all.insert(pid, Listed{comm, fields.value(1).toLongLong(), fields.first().at(0)});
    }
    return all;
}

// The kernel keeps the first 15 characters of a name.
bool nameMatches(const QByteArray& name, const QByteArray& comm)
{
    return !comm.isEmpty() && comm == name.left(15);
}

// The threads of a process that can be read (their parent left out).
QList<Listed> threadsOf(qint64 pid)
{
    QList<Listed> threads;
    const QString folder = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& thread : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QByteArray comm;
        QList<QByteArray> fields;
        if (readStat(folder + u'/' + thread + QStringLiteral("/stat"), comm, fields))
            threads.append(Listed{comm, 0, fields.first().at(0)});
    }
    return threads;
}

} // namespace

QList<ChildProcess> ChildProcess::named(const QByteArray& name)
{
    return childrenNamed(QCoreApplication::applicationPid(), name);
}

QList<ChildProcess> ChildProcess::childrenNamed(qint64 parent, const QByteArray& name)
{
    QList<ChildProcess> found;
    const QHash<qint64, Listed> all = allProcesses();
    for (auto process = all.cbegin(); process != all.cend(); ++process) {
        if (process->parent == parent && nameMatches(name, process->name))
            found.append(ChildProcess{process.key(), process->state});
    }
    return found;
}

QList<qint64> ChildProcess::withArgument(const QByteArray& argument)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // The arguments, each ended by a null byte.
        if (command.open(QIODevice::ReadOnly) && command.readAll().split('\0').contains(argument))
            found.append(pid);
    }
    return found;
}

QList<ChildProcess> ChildProcess::descendantsNamed(const QByteArray& name)
{
    QList<ChildProcess> found;
    const qint64 own = QCoreApplication::applicationPid();
    const QHash<qint64, Listed> all = allProcesses();
    for (auto process = all.cbegin(); process != all.cend(); ++process) {
        if (!nameMatches(name, process->name))
            continue;
        // Up its parents to this process, or to one that is none of its descendants.
        qint64 ancestor = process->parent;
        for (int depth = 0; ancestor > 1 && ancestor != own && depth < 64; ++depth)
            ancestor = all.value(ancestor).parent;
        if (ancestor == own)
            found.append(ChildProcess{process.key(), process->state});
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

QByteArray ChildProcess::threadStates(qint64 pid)
{
    QByteArray states;
    for (const Listed& thread : threadsOf(pid))
        states += thread.state;
    return states;
}

bool ChildProcess::holdsOpen(qint64 pid, const QString& file)
{
    return descriptorsOn(pid, file) > 0;
}

int ChildProcess::descriptorsOn(qint64 pid, const QString& file)
{
    const QString wanted = QFileInfo(file).canonicalFilePath();
    if (wanted.isEmpty())
        return 0;
    int count = 0;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    // Each descriptor is a link to what it holds: to a regular file's path, listed with the files;
    // to a pipe or a socket, listed as a system entry.
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(folder + u'/' + entry).symLinkTarget() == wanted;
    return count;
}

int ChildProcess::waitingSystemCall(qint64 pid)
{
    QFile call(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!call.open(QIODevice::ReadOnly))
        return -1;
    // The call's number, its arguments, the stack and instruction pointers; "running" while it runs.
    bool number = false;
    const int found = call.readAll().split(' ').constFirst().trimmed().toInt(&number);
    return number ? found : -1;
}

bool ChildProcess::hasThreadNamed(qint64 pid, const QByteArray& name)
{
    const QList<Listed> threads = threadsOf(pid);
    return std::any_of(threads.cbegin(), threads.cend(),
                       [&name](const Listed& thread) { return nameMatches(name, thread.name); });
}

qint64 ChildProcess::processorTicks(qint64 pid)
{
    QByteArray comm;
    QList<QByteArray> fields;
    // utime and stime, the 14th and 15th fields of the line (the 12th and 13th after the name).
    if (!readStat(pid, comm, fields) || fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

} // namespace quorvane::test
