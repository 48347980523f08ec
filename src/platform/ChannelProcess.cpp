#include "platform/ChannelProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quorvane::platform {

ChannelProcess ChannelProcess::start(const QByteArray& program, const QList<QByteArray>& arguments,
                                     const QList<QByteArray>& environment)
{
    ChannelProcess started;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        started.error = errno;
        return started;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pair[1], channel);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, channel + 1);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const auto pointers = [](const QList<QByteArray>& strings) {
        std::vector<char*> list;
        for (const QByteArray& string : strings)
            list.push_back(const_cast<char*>(string.constData()));
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const int error = ::posix_spawn(&started.pid, program.constData(), &actions, &attributes, argv.data(),
                                    environment.isEmpty() ? environ : envp.data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (error != 0) {
        ::close(pair[0]);
        started.pid = -1;
        started.error = error;
        return started;
    }
    started.socket = pair[0];
    return started;
}

} // namespace quorvane::platform
