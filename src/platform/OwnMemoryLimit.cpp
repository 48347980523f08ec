#include "platform/OwnMemoryLimit.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <sys/resource.h>

namespace quorvane::platform {

namespace {

// Lowers the limit of the resource to `value`, soft and hard.
bool lower(int resource, rlim_t value)
{
    rlimit limit = {};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_cur = limit.rlim_max = std::min(value, limit.rlim_max);
    return ::setrlimit(resource, &limit) == 0;
}

} // namespace

qint64 OwnMemoryLimit::ownSize(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            bool valid = false;
            const qint64 kilobytes = line.mid(name.size()).trimmed().split(' ').value(0).toLongLong(&valid);
            return valid ? kilobytes * 1024 : -1;
        }
    }
    return -1;
}

bool OwnMemoryLimit::apply() const
{
    const qint64 heldData = ownSize("VmData"), heldAddress = ownSize("VmSize");
    if (heldData < 0 || heldAddress < 0)
        return false;
    return lower(RLIMIT_DATA, rlim_t(heldData + data)) && lower(RLIMIT_AS, rlim_t(heldAddress + address)) &&
           lower(RLIMIT_CORE, 0);
}

} // namespace quorvane::platform
