#include "TmpfsMount.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace quorvane::test {

namespace {
void enterPrivateMountNamespace()
{
    static const bool entered = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    (void)entered;
}
} // namespace

TmpfsMount::TmpfsMount(const QString& size)
    : m_root(QFileInfo(m_dir.path()).canonicalFilePath())
{
    enterPrivateMountNamespace();
    const QByteArray options = "size=" + size.toLatin1() + ",mode=0755";
    if (::mount("tmpfs", m_root.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0) {
        m_mounted = true;
    } else {
        const int error = errno;
        m_failure = QStringLiteral("cannot mount a tmpfs on %1 (%2): a second file system needs root")
                        .arg(m_root, QString::fromLocal8Bit(std::strerror(error)));
    }
}

TmpfsMount::~TmpfsMount()
{
    if (m_mounted)
        ::umount2(m_root.toLocal8Bit().constData(), MNT_DETACH);
}

QString TmpfsMount::path(const QString& relative) const
{
    return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
}

} // namespace quorvane::test
