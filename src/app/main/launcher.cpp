// quorvane, the program a person, the desktop's shortcut or the file manager starts. When the
// application already runs, a request (`--rosace`, `--chercher`, files handed over, or nothing) goes
// to it over its socket at once, from this small program that loads no library (it is linked
// statically, but in the sanitizer builds): the application's own program loads dozens, which would
// cost the hand-over far more than the request itself. Everything else (the first start, the
// usage, arguments only the application can read, a request the running instance did not take)
// becomes the application itself, in this same process, with the same arguments: it decides as it
// always did.
//
// Nothing here uses Qt, so the few words of the instance's protocol are written out below: a message
// is a run of frames, each a 4-byte big-endian length and its payload, ended by an empty frame.

#include "app/main/LauncherRequest.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <sys/auxv.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// How long the running instance has to take the request, as for any other start.
constexpr int answerSeconds = 5;

enum class Delivery
{
    delivered,    // the running instance acknowledged the request
    notConnected, // nothing was sent: no instance listens, or its folder or peer is not as it must be
    unanswered,   // sent, but not acknowledged
};

// This program's file, absolute and with its links resolved: the kernel's link to it, or without
// /proc the path it was started by (made absolute against the current folder, which is still the one
// it was started in). Empty when neither leads to it: started from a descriptor, say.
std::string ownPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t size = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (size > 0 && buffer[0] == '/')
        return std::string(buffer, std::size_t(size));
    const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (started != nullptr && ::realpath(started, buffer) != nullptr && buffer[0] == '/')
        return buffer;
    return {};
}

// Runs the application's program in this process, with these arguments. It learns where this
// program is (what the autostart entry and the context action start) and whether the running
// instance left a request unanswered through the environment, which it clears. The application is
// only ever looked for in this program's folder: never relative to the current one.
[[noreturn]] void becomeApplication(char** argv, bool unanswered)
{
    const std::string self = ownPath();
    if (self.empty()) {
        std::fprintf(stderr, "quorvane: cannot tell which folder this program is in, so the application "
                             "beside it is not started (/proc not mounted?)\n");
        std::exit(127);
    }
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    ::setenv("QUORVANE_LAUNCHER", self.c_str(), 1);
    if (unanswered)
        ::setenv("QUORVANE_UNANSWERED", "1", 1);
    // Beside this program in the build tree; in libexec/quorvane of the same prefix once installed.
    const std::string candidates[] = {folder + "quorvane-application",
                                      folder + QUORVANE_APPLICATION_FROM_BIN};
    for (const std::string& candidate : candidates)
        ::execv(candidate.c_str(), argv);
    std::fprintf(stderr, "quorvane: %s: %s\n", candidates[1].c_str(), std::strerror(errno));
    std::exit(127);
}

// The running instance's socket, in the folder of $XDG_RUNTIME_DIR that only this user may enter;
// none when the folder is not as the application keeps it (the application then sees to it).
std::optional<std::string> socketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return std::nullopt;
    const std::string folder = std::string(runtime) + "/quorvane";
    struct stat status;
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 07777) != 0700)
        return std::nullopt;
    return folder + "/instance.sock";
}

void appendFrame(std::string& message, std::string_view payload)
{
    const auto size = std::uint32_t(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        message.push_back(char((size >> shift) & 0xff));
    message.append(payload);
}

template <typename Payloads>
std::string message(const Payloads& payloads)
{
    std::string message;
    for (std::string_view payload : payloads)
        appendFrame(message, payload);
    appendFrame(message, {});
    return message;
}

class Socket
{
public:
    Socket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

Delivery deliver(const std::string& path, const std::vector<std::string>& request)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return Delivery::notConnected;
    std::memcpy(address.sun_path, path.data(), path.size());
    Socket socket;
    if (socket.get() < 0 ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Delivery::notConnected;
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return Delivery::notConnected;
    const timeval limit{answerSeconds, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    const std::string bytes = message(request);
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t count = ::send(socket.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count > 0)
            sent += std::size_t(count);
        else if (count < 0 && errno != EINTR)
            return Delivery::unanswered;
    }
    // The one answer the instance gives a request it took.
    const std::string expected = message(std::initializer_list<std::string_view>{"ok"});
    std::string answer;
    while (answer.size() < expected.size()) {
        char buffer[16];
        const ssize_t count = ::recv(socket.get(), buffer, expected.size() - answer.size(), 0);
        if (count > 0)
            answer.append(buffer, std::size_t(count));
        else if (count == 0 || errno != EINTR)
            return Delivery::unanswered;
    }
    return answer == expected ? Delivery::delivered : Delivery::unanswered;
}

} // namespace

int main(int argc, char** argv)
{
    char folder[PATH_MAX + 1];
    const std::optional<std::vector<std::string>> request = quorvane::launcher::request(
        std::vector<std::string_view>(argv + 1, argv + argc), ::getcwd(folder, sizeof folder) ? folder : "");
    const std::optional<std::string> path = request ? socketPath() : std::nullopt;
    if (path) {
        switch (deliver(*path, *request)) {
        case Delivery::delivered:
            return 0;
        case Delivery::notConnected:
            break;
        case Delivery::unanswered:
            becomeApplication(argv, true);
        }
    }
    becomeApplication(argv, false);
}
