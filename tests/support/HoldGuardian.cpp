#include "HoldGuardian.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane::test {

namespace {

// One hold or one release, one packet each.
struct Message
{
    qint32 pid;
    qint32 held;
};

// The signal's disposition as the kernel takes it (rt_sigaction), to ignore it without the C
// library's wrapper.
struct KernelAction
{
    void* handler;
    unsigned long flags;
    void* restorer;
    unsigned long mask;
};

// The guardian itself, in the child of a fork made by a process that runs other threads: nothing but
// system calls made directly (no allocation, no lock another thread may have held at the fork), and
// the processes it lets go kept in a table of its own.
[[noreturn]] void guard(int socket)
{
    // The descriptors of the test are not its to keep open: a pipe it kept would keep the test's
    // reader (ctest) waiting for the output's end, a socket a decoder's parent from being seen gone.
    if (::syscall(SYS_close_range, 0u, unsigned(socket - 1), 0u) != 0 ||
        ::syscall(SYS_close_range, unsigned(socket + 1), ~0u, 0u) != 0) {
        for (int descriptor = 0; descriptor < 4096; ++descriptor) {
            if (descriptor != socket)
                ::syscall(SYS_close, descriptor);
        }
    }
    // The signals that end a terminal's processes reach it with the test's: it goes on to its end.
    const KernelAction ignored{reinterpret_cast<void*>(SIG_IGN), 0, nullptr, 0};
    for (const int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE})
        ::syscall(SYS_rt_sigaction, signal, &ignored, nullptr, sizeof(unsigned long));
    ::syscall(SYS_prctl, PR_SET_NAME, "quorvane-guard", 0, 0, 0);
    std::array<qint32, 4096> held{};
    std::size_t count = 0;
    for (;;) {
        Message message{};
        const long read = ::syscall(SYS_read, socket, &message, sizeof message);
        if (read < 0 && errno == EINTR)
            continue;
        if (read != long(sizeof message))
            break; // the test has gone
        if (message.held != 0 && count < held.size()) {
            held[count++] = message.pid;
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (held[i] == message.pid) {
                held[i] = held[--count];
                break;
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        ::syscall(SYS_kill, held[i], SIGCONT);
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
}

std::mutex mutex;
int ownEnd = -1;

// The socket to the guardian, which is started on the first call; -1 when it cannot be. A socket
// rather than a pipe, so that a guardian gone early costs a failed send and not a SIGPIPE.
int guardian()
{
    if (ownEnd >= 0)
        return ownEnd;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // Started by a child that ends at once, so that it is none of this process's children (none that
    // a test counts, none to reap) and outlives it.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::syscall(SYS_fork) == 0)
            guard(ends[0]);
        ::syscall(SYS_exit_group, 0);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return -1;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ownEnd = ends[1];
    return ownEnd;
}

bool tell(qint64 pid, bool held)
{
    const std::lock_guard lock(mutex);
    const int socket = guardian();
    const Message message{qint32(pid), held ? 1 : 0};
    return socket >= 0 && ::send(socket, &message, sizeof message, MSG_NOSIGNAL) == ssize_t(sizeof message);
}

} // namespace

bool HoldGuardian::held(qint64 pid)
{
    return tell(pid, true);
}

void HoldGuardian::released(qint64 pid)
{
    tell(pid, false);
}

} // namespace quorvane::test
