#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

namespace quorvane::test {

TempTree::TempTree()
    : m_root(QFileInfo(m_dir.path()).canonicalFilePath())
{}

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

QString testOutputFolder()
{
    QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("quorvane-test-output"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace quorvane::test
