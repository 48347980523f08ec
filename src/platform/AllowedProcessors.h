#pragma once

namespace quorvane::platform {

// How many processors the calling thread may run on: those of its affinity (a process started under
// taskset, or in a container given a few of the machine's), else all the machine's; 1 at least.
class AllowedProcessors
{
public:
    static int count();

    // Holds the calling thread, and the threads it starts from then on, to at most `most` of the
    // processors it may run on: the libraries that size their work by the processors they see (a
    // thread each) then see `most` at the most, on any machine. They are the `group`-th run of `most`
    // of them, counted round the machine's runs, so that processes holding themselves by different
    // groups (their process ids) spread over it. False when the processors could not be read or set;
    // true as well when there are no more than `most`, left as they are.
    static bool holdTo(int most, unsigned group);
};

} // namespace quorvane::platform
