#pragma once

#include <sys/resource.h>

namespace quorvane::test {

// Sets how many descriptors this process may open (its soft limit, which the programs it starts
// meanwhile inherit), and puts the former limit back when it goes.
class DescriptorLimit
{
public:
    // At most the hard limit.
    explicit DescriptorLimit(rlim_t soft);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    static rlim_t hard();
    // The soft limit under which this process can open `count` more descriptors, and no more.
    static rlim_t leaving(int count);

private:
    rlimit m_former = {};
};

} // namespace quorvane::test
