#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quorvane::test {

// A temporary folder (resolved, so paths compare with what realpath gives) with helpers to lay out
// files, folders and links below it.
class TempTree
{
public:
    TempTree();
    bool isValid() const { return m_dir.isValid(); }
    // The resolved root, or root/relative.
    QString path(const QString& relative = {}) const;
    // Creates the file (and its folders) with the given bytes; returns its path.
    QString file(const QString& relative, const QByteArray& content = "x");
    // Creates the folder and its parents; returns its path.
    QString folder(const QString& relative);
    // Creates a symbolic link at relative pointing at target (stored as given).
    QString link(const QString& relative, const QString& target);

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
};

// Where tests write pictures and other artefacts to look at.
QString testOutputFolder();

} // namespace quorvane::test
