#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quorvane::test {

// A small tmpfs mounted on a temporary folder for the life of the object: a second file system
// (moves across volumes) or a nearly full one (size "64k"). Mounting needs root (CAP_SYS_ADMIN);
// where it is refused the object says why, and the test skips with that text. The first mount puts
// the calling thread in a private mount namespace when it can, so a crashed test leaves no mount
// behind.
class TmpfsMount
{
public:
    explicit TmpfsMount(const QString& size = QStringLiteral("8m"));
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the mount failed.
    QString failure() const { return m_failure; }
    // The mount point, or mountPoint/relative.
    QString path(const QString& relative = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_failure;
    bool m_mounted = false;
};

} // namespace quorvane::test
