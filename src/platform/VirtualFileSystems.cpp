#include "platform/VirtualFileSystems.h"

#include <QFile>
#include <QList>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace quorvane::platform {

namespace {

// Types that statfs names (linux/magic.h, and the few it does not define).
bool isVirtualType(__fsword_t type)
{
    constexpr __fsword_t configfs = 0x62656570;
    constexpr __fsword_t fusectl = 0x65735543;
    constexpr __fsword_t rpcPipefs = 0x67596969;
    constexpr __fsword_t mqueue = 0x19800202;
    for (const __fsword_t known :
         {__fsword_t(PROC_SUPER_MAGIC), __fsword_t(SYSFS_MAGIC), __fsword_t(CGROUP_SUPER_MAGIC),
          __fsword_t(CGROUP2_SUPER_MAGIC), __fsword_t(DEBUGFS_MAGIC), __fsword_t(TRACEFS_MAGIC),
          __fsword_t(SECURITYFS_MAGIC), __fsword_t(DEVPTS_SUPER_MAGIC), __fsword_t(BPF_FS_MAGIC),
          __fsword_t(PSTOREFS_MAGIC), __fsword_t(EFIVARFS_MAGIC), __fsword_t(SELINUX_MAGIC),
          __fsword_t(SMACK_MAGIC), __fsword_t(NSFS_MAGIC), __fsword_t(BINFMTFS_MAGIC), mqueue, configfs,
          fusectl, rpcPipefs}) {
        if (type == known)
            return true;
    }
    return false;
}

// devtmpfs reports the type of tmpfs: the mount table tells the two apart by name.
bool isDevtmpfs(const QByteArray& path)
{
    struct statx record = {};
    if (::statx(AT_FDCWD, path.constData(), AT_STATX_SYNC_AS_STAT, STATX_MNT_ID, &record) != 0 ||
        !(record.stx_mask & STATX_MNT_ID))
        return false;
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray id = QByteArray::number(qulonglong(record.stx_mnt_id));
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the type follows " - ".
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        if (!line.startsWith(id + ' '))
            continue;
        const qsizetype separator = line.indexOf(" - ");
        return separator >= 0 && line.sliced(separator + 3).startsWith("devtmpfs ");
    }
    return false;
}

} // namespace

bool VirtualFileSystems::holds(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct statfs record = {};
    if (::statfs(encoded.constData(), &record) != 0)
        return false;
    if (isVirtualType(record.f_type))
        return true;
    return record.f_type == __fsword_t(TMPFS_MAGIC) && isDevtmpfs(encoded);
}

} // namespace quorvane::platform
