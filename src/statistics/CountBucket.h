#pragma once

#include <QString>

namespace quorvane {

// Counts are reported as ranges, never exactly: "0", "1", "2-9", "10-49", "50-199", "200+".
struct CountBucket
{
    static QString text(qint64 count);
};

} // namespace quorvane
