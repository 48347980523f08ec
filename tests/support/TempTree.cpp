#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvane::test {

TempTree::TempTree()
    : m_root(QFileInfo(m_dir.path()).canonicalFilePath())
{
}

TempTree::~TempTree()
{
    for (const QByteArray& file : std::as_const(m_rawFiles))
        ::unlink(file.constData());
}

QString TempTree::path(const QString& relative) const
{
    return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
}

QString TempTree::file(const QString& relative, const QByteArray& content)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile out(full);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(full));
    return full;
}

QString TempTree::folder(const QString& relative)
{
    const QString full = path(relative);
    if (!QDir().mkpath(full))
        qFatal("cannot make fixture folder %s", qPrintable(full));
    return full;
}

QString TempTree::link(const QString& relative, const QString& target)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData()) != 0)
        qFatal("cannot make fixture link %s", qPrintable(full));
    return full;
}

QByteArray TempTree::rawFile(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    const QString parent = this->folder(folder);
    const QByteArray full = QFile::encodeName(parent) + '/' + name;
    const int fd = ::open(full.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    const bool written =
        fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    if (fd >= 0)
        ::close(fd);
    if (!written)
        qFatal("cannot write fixture %s", full.constData());
    m_rawFiles.append(full);
    return full;
}

QString TempTree::special(Special kind, const QString& relative)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    const QByteArray name = QFile::encodeName(full);
    bool made = false;
    switch (kind) {
    case Special::namedPipe:
        made = ::mkfifo(name.constData(), 0600) == 0;
        break;
    case Special::socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path)
            break;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd); // the socket's name stays in the folder
        break;
    }
    case Special::device:
        made = ::symlink("/dev/zero", name.constData()) == 0;
        break;
    }
    if (!made)
        qFatal("cannot make special fixture %s", qPrintable(full));
    return full;
}

QString testOutputFolder()
{
    QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("quorvane-test-output"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace quorvane::test
