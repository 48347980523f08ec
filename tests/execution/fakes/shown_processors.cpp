// A library preloaded into a process to show it more processors than the machine has, as the
// libraries read them: the affinity of the process or of a thread (sched_getaffinity,
// pthread_getaffinity_np), sysconf's and get_nprocs' counts all say QUORVANE_SHOWN_PROCESSORS (64
// when unset). An affinity set within the processors shown is read back as it was set, while the
// process runs on the machine's own processors in its place (processor n on the machine's n-th
// modulo their count). One affinity for the whole process, whichever thread sets or reads it: what
// is tested sets it before it starts a thread, and its threads inherit it.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

using GetProcess = int (*)(pid_t, size_t, cpu_set_t*);
using SetProcess = int (*)(pid_t, size_t, const cpu_set_t*);
using SetThread = int (*)(pthread_t, size_t, const cpu_set_t*);
using Sysconf = long (*)(int);

pthread_mutex_t guard = PTHREAD_MUTEX_INITIALIZER;
bool ready = false;
int shownCount = 64;
// The processors shown that the process may run on.
cpu_set_t held;
// The machine's processors the process could run on when it started.
int machine[CPU_SETSIZE];
int machineCount = 0;

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Under the guard.
void prepare()
{
    if (ready)
        return;
    ready = true;
    if (const char* told = std::getenv("QUORVANE_SHOWN_PROCESSORS")) {
        const int count = std::atoi(told);
        if (count > 0 && count <= CPU_SETSIZE)
            shownCount = count;
    }
    CPU_ZERO(&held);
    for (int i = 0; i < shownCount; ++i)
        CPU_SET(i, &held);
    cpu_set_t real;
    CPU_ZERO(&real);
    if (const auto get = next<GetProcess>("sched_getaffinity"); get && get(0, sizeof real, &real) == 0) {
        for (int i = 0; i < CPU_SETSIZE; ++i) {
            if (CPU_ISSET(i, &real))
                machine[machineCount++] = i;
        }
    }
    if (machineCount == 0)
        machine[machineCount++] = 0;
}

int shown()
{
    ::pthread_mutex_lock(&guard);
    prepare();
    const int count = shownCount;
    ::pthread_mutex_unlock(&guard);
    return count;
}

int readHeld(size_t size, cpu_set_t* mask)
{
    ::pthread_mutex_lock(&guard);
    prepare();
    int result = 0;
    if (size * 8 < size_t(shownCount)) {
        result = EINVAL;
    } else {
        std::memset(mask, 0, size);
        for (int i = 0; i < shownCount; ++i) {
            if (CPU_ISSET(i, &held))
                CPU_SET_S(i, size, mask);
        }
    }
    ::pthread_mutex_unlock(&guard);
    return result;
}

// Sets the processors shown in `mask` once `apply` put the process on the machine's in their place.
template <typename Apply>
int writeHeld(size_t size, const cpu_set_t* mask, Apply apply)
{
    ::pthread_mutex_lock(&guard);
    prepare();
    cpu_set_t wanted;
    cpu_set_t real;
    CPU_ZERO(&wanted);
    CPU_ZERO(&real);
    for (int i = 0; i < shownCount && size_t(i) < size * 8; ++i) {
        if (CPU_ISSET_S(i, size, mask)) {
            CPU_SET(i, &wanted);
            CPU_SET(machine[i % machineCount], &real);
        }
    }
    int result = EINVAL;
    if (CPU_COUNT(&wanted) > 0) {
        result = apply(real);
        if (result == 0)
            held = wanted;
    }
    ::pthread_mutex_unlock(&guard);
    return result;
}

bool isThisProcess(pid_t pid)
{
    return pid == 0 || pid == ::getpid() || pid == ::gettid();
}

} // namespace

extern "C" {

int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* mask)
{
    if (!isThisProcess(pid))
        return next<GetProcess>("sched_getaffinity")(pid, size, mask);
    const int result = readHeld(size, mask);
    if (result != 0) {
        errno = result;
        return -1;
    }
    return 0;
}

int sched_setaffinity(pid_t pid, size_t size, const cpu_set_t* mask)
{
    const auto set = next<SetProcess>("sched_setaffinity");
    if (!isThisProcess(pid))
        return set(pid, size, mask);
    const int result = writeHeld(
        size, mask, [&](const cpu_set_t& real) { return set(pid, sizeof real, &real) == 0 ? 0 : errno; });
    if (result != 0) {
        errno = result;
        return -1;
    }
    return 0;
}

int pthread_getaffinity_np(pthread_t, size_t size, cpu_set_t* mask)
{
    return readHeld(size, mask);
}

int pthread_setaffinity_np(pthread_t thread, size_t size, const cpu_set_t* mask)
{
    const auto set = next<SetThread>("pthread_setaffinity_np");
    return writeHeld(size, mask, [&](const cpu_set_t& real) { return set(thread, sizeof real, &real); });
}

long sysconf(int name)
{
    if (name == _SC_NPROCESSORS_ONLN || name == _SC_NPROCESSORS_CONF)
        return shown();
    return next<Sysconf>("sysconf")(name);
}

int get_nprocs()
{
    return shown();
}

int get_nprocs_conf()
{
    return shown();
}

} // extern "C"
