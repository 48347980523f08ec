#pragma once

#include <QtGlobal>

namespace quorvane::platform {

// Holds this process to the memory it already uses plus what is given: the kernel then refuses any
// allocation past it (RLIMIT_DATA for the heap and every private writable mapping, RLIMIT_AS for the
// whole address space), soft and hard limit alike, so that nothing in the process raises them again;
// and no core file is written when the process breaks them. Counted from the process's own sizes
// (/proc/self/status), which holds in an instrumented build too, whose sanitizers reserve terabytes of
// address space at their start. For the child processes that read what this program did not make.
struct OwnMemoryLimit
{
    // Beyond what the process holds now: `data` on the heap and in private mappings, `address` in the
    // whole address space (thread stacks and the reservations of the allocator's arenas among it).
    qint64 data = 0;
    qint64 address = 0;

    // False when the sizes could not be read or a limit could not be lowered.
    bool apply() const;

    // The size of one of this process's /proc/self/status fields ("VmData", "VmSize", "VmHWM", …) in
    // bytes; -1 when unknown.
    static qint64 ownSize(const char* field);
};

} // namespace quorvane::platform
