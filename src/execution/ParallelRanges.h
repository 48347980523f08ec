#pragma once

#include <QtGlobal>
#include <functional>

namespace quorvane {

// Splits 0..count into consecutive ranges and calls work(range, begin, end) for each, the ranges on
// up to four threads at once (the caller's among them). Work too small for two ranges of
// minimumPerRange items runs as one range on the caller's thread. Returns the number of ranges; an
// exception thrown by any range is rethrown once all have ended.
int forEachRange(qsizetype count, qsizetype minimumPerRange,
                 const std::function<void(int range, qsizetype begin, qsizetype end)>& work);

} // namespace quorvane
