#include "DescriptorLimit.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace quorvane::test {

DescriptorLimit::DescriptorLimit(rlim_t soft)
{
    ::getrlimit(RLIMIT_NOFILE, &m_former);
    rlimit limit = m_former;
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

DescriptorLimit::~DescriptorLimit()
{
    ::setrlimit(RLIMIT_NOFILE, &m_former);
}

rlim_t DescriptorLimit::hard()
{
    rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_max;
}

rlim_t DescriptorLimit::leaving(int count)
{
    // A new descriptor takes the lowest free number, and must stay under the limit: the limit is
    // the number of the free one that comes after `count` others.
    std::vector<int> opened;
    for (int i = 0; i <= count; ++i)
        opened.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const rlim_t limit = rlim_t(opened.back());
    for (int fd : opened)
        ::close(fd);
    return limit;
}

} // namespace quorvane::test
