#include "statistics/CountBucket.h"

namespace quorvane {

QString CountBucket::text(qint64 count)
{
    if (count <= 0)
        return QStringLiteral("0");
    if (count == 1)
        return QStringLiteral("1");
    if (count < 10)
        return QStringLiteral("2-9");
    if (count < 50)
        return QStringLiteral("10-49");
    if (count < 200)
        return QStringLiteral("50-199");
    return QStringLiteral("200+");
}

} // namespace quorvane
