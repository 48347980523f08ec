#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <unistd.h>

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

// The processes the process started, from every one of its threads (each thread's list names the
// children it started).
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks + u'/' + task + QStringLiteral("/children"));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : list.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                children.append(child.trimmed().toLongLong());
        }
    }
    return children;
}

// The kernel keeps the first 15 characters of a name.
bool nameMatches(const QByteArray& name, const QByteArray& comm)
{
    return !comm.isEmpty() && comm == name.left(15);
}

// The processes among `pids` whose name matches, with their state.
QList<ChildProcess> matching(const QList<qint64>& pids, const QByteArray& name)
{
    QList<ChildProcess> found;
    for (const qint64 pid : pids) {
        QByteArray comm;
        QList<QByteArray> fields;
        if (readStat(pid, comm, fields) && nameMatches(name, comm))
            found.append(ChildProcess{pid, fields.first().at(0)});
    }
    return found;
}

struct Listed
{
    QByteArray name;
    char state = 0;
};

// The threads of a process, those that can be read.
QList<Listed> threadsOf(qint64 pid)
{
    QList<Listed> threads;
    const QString folder = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& thread : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QByteArray comm;
        QList<QByteArray> fields;
        if (readStat(folder + u'/' + thread + QStringLiteral("/stat"), comm, fields))
            threads.append(Listed{comm, fields.first().at(0)});
    }
    return threads;
}

} // namespace

QList<ChildProcess> ChildProcess::named(const QByteArray& name)
{
    return matching(childrenOf(QCoreApplication::applicationPid()), name);
}

QList<ChildProcess> ChildProcess::childrenNamed(qint64 parent, const QByteArray& name)
{
    return matching(childrenOf(parent), name);
}

QList<ChildProcess> ChildProcess::descendantsNamed(const QByteArray& name, qint64 ancestor)
{
    // Down from the ancestor, generation after generation: a few files to read, where a look at
    // every process of the machine would read hundreds.
    QList<qint64> descendants;
    QList<qint64> generation{ancestor > 0 ? ancestor : QCoreApplication::applicationPid()};
    for (int depth = 0; !generation.isEmpty() && depth < 64; ++depth) {
        QList<qint64> next;
        for (const qint64 parent : generation)
            next += childrenOf(parent);
        descendants += next;
        generation = next;
    }
    return matching(descendants, name);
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
    // Each entry is a link named for a descriptor, whose target is the path of what it has open. A
    // listing by kind would sort them by what they point to (a regular file is no "system" entry),
    // so each link is read.
    const QByteArray target = QFile::encodeName(wanted);
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    int count = 0;
    for (const QString& entry :
         QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char link[PATH_MAX];
        const ssize_t length =
            ::readlink(QFile::encodeName(folder + u'/' + entry).constData(), link, sizeof link);
        count += length == target.size() && QByteArrayView(link, length) == target;
    }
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

qint64 ChildProcess::bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace quorvane::test
