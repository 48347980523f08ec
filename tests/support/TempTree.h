#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace quorvane::test {

// A temporary folder (resolved, so paths compare with what realpath gives) with helpers to lay out
// files, folders and links below it.
class TempTree
{
public:
    TempTree();
    // Removes the files of names that are not UTF-8 first, which the folder's removal cannot spell.
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    bool isValid() const { return m_dir.isValid(); }
    // The resolved root, or root/relative.
    QString path(const QString& relative = {}) const;
    // Creates the file (and its folders) with the given bytes; returns its path.
    QString file(const QString& relative, const QByteArray& content = "x");
    // Creates the folder and its parents; returns its path.
    QString folder(const QString& relative);
    // Creates a symbolic link at relative pointing at target (stored as given).
    QString link(const QString& relative, const QString& target);
    // Creates the file `name`, bytes that need not be UTF-8, in the folder (made with its parents;
    // the root when empty); returns its path as the system's bytes.
    QByteArray rawFile(const QString& folder, const QByteArray& name, const QByteArray& content = "x");

    // Items that are no regular files, for what must never wait on one or read one without end.
    enum class Special
    {
        namedPipe, // no writer ever comes
        socket,    // a UNIX socket nobody listens on
        device,    // a link to /dev/zero, which reads without end
    };
    // Creates the item (and its folders); returns its path.
    QString special(Special kind, const QString& relative);

private:
    QTemporaryDir m_dir;
    QString m_root;
    QList<QByteArray> m_rawFiles;
};

// Where tests write pictures and other artefacts to look at.
QString testOutputFolder();

} // namespace quorvane::test
