#pragma once

namespace quorvane::platform {

// How many processors the calling thread may run on: those of its affinity (a process started under
// taskset, or in a container given a few of the machine's), else all the machine's; 1 at least.
class AllowedProcessors
{
public:
    static int count();
};

} // namespace quorvane::platform
