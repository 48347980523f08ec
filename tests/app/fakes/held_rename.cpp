// A library preloaded into a program to hold it in the middle of its renames. In the process whose
// program file is named QUORVANE_HELD_RENAME_IN (others, a launcher that runs it among them, are
// left as they are): of the renames (renameat2, as the program and Qt call it) whose source path
// holds QUORVANE_HELD_RENAME_OF, the one numbered QUORVANE_HELD_RENAME (from 1) is done, then the
// file named by QUORVANE_HELD_RENAME_MARK is written and the thread that asked never comes back
// from it. Whatever the machine's speed, the program is then known to be between two renames, the
// last one done and not yet recorded, for as long as the test wants it there (until it kills it).
// That process takes the variables and the preload out of its environment at load, so its own
// children run as usual.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Rename = int (*)(int, const char*, int, const char*, unsigned int);

std::atomic<long> counted{0};
long heldAt = 0;
char of[4096] = {};
char mark[4096] = {};

bool isTheProgram()
{
    const char* wanted = std::getenv("QUORVANE_HELD_RENAME_IN");
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (!wanted || length <= 0)
        return false;
    path[length] = '\0';
    const char* name = std::strrchr(path, '/');
    return std::strcmp(name ? name + 1 : path, wanted) == 0;
}

__attribute__((constructor)) void prepare()
{
    if (!isTheProgram())
        return;
    if (const char* told = std::getenv("QUORVANE_HELD_RENAME"))
        heldAt = std::atol(told);
    if (const char* path = std::getenv("QUORVANE_HELD_RENAME_MARK"))
        std::snprintf(mark, sizeof mark, "%s", path);
    if (const char* part = std::getenv("QUORVANE_HELD_RENAME_OF"))
        std::snprintf(of, sizeof of, "%s", part);
    ::unsetenv("QUORVANE_HELD_RENAME_IN");
    ::unsetenv("QUORVANE_HELD_RENAME");
    ::unsetenv("QUORVANE_HELD_RENAME_OF");
    ::unsetenv("QUORVANE_HELD_RENAME_MARK");
    ::unsetenv("LD_PRELOAD");
}

[[noreturn]] void hold()
{
    if (const int file = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644); file >= 0)
        ::close(file);
    for (;;)
        ::pause();
}

} // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    static const auto next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat2"));
    const int result = next(fromFolder, from, toFolder, to, flags);
    // Counted once each, from every thread: only one rename is the one numbered heldAt.
    if (result == 0 && heldAt > 0 && std::strstr(from, of) != nullptr && ++counted == heldAt)
        hold();
    return result;
}
