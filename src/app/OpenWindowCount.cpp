#include "app/OpenWindowCount.h"

#include <algorithm>

namespace quorvane {

namespace {
int count = 0;
}

int OpenWindowCount::value()
{
    return count;
}

void OpenWindowCount::windowOpened()
{
    ++count;
}

void OpenWindowCount::windowClosed()
{
    count = std::max(count - 1, 0);
}

} // namespace quorvane
