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
// is a run of frames, each a 4-byte big-endian length and its payload, ended by an empty frame. The
// hand-over itself (waiting for an instance still starting, the exchange's deadline, the
// confirmation of a request the instance holds, a request the instance closed unread) is the
// application's own, InstanceHandOver, compiled in here.

#include "app/main/LauncherRequest.h"
#include "platform/network/InstanceHandOver.h"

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
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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
    // Named by its absolute path: without /proc the application finds its own folder (and the
    // assistant beside it) from the name it was started by, never from the current folder.
    for (const std::string& candidate : candidates) {
        argv[0] = const_cast<char*>(candidate.c_str());
        ::execv(candidate.c_str(), argv);
    }
    std::fprintf(stderr, "quorvane: %s: %s\n", candidates[1].c_str(), std::strerror(errno));
    std::exit(127);
}

// The running instance's folder in $XDG_RUNTIME_DIR, which only this user may enter; none when it is
// not as the application keeps it (the application then sees to it).
std::optional<std::string> instanceFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return std::nullopt;
    const std::string folder = std::string(runtime) + "/quorvane";
    struct stat status;
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 07777) != 0700)
        return std::nullopt;
    return folder;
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

} // namespace

int main(int argc, char** argv)
{
    using quorvane::platform::InstanceHandOver;
    char folder[PATH_MAX + 1];
    const std::optional<std::vector<std::string>> request = quorvane::launcher::request(
        std::vector<std::string_view>(argv + 1, argv + argc), ::getcwd(folder, sizeof folder) ? folder : "");
    const std::optional<std::string> instance = request ? instanceFolder() : std::nullopt;
    if (instance) {
        // The instance's receipt of a request, which it carries out once this start confirms it; an
        // instance of an earlier version acknowledges it instead, having carried it out.
        const std::string sent = message(*request);
        const std::string receipt = message(std::initializer_list<std::string_view>{"attente"});
        const std::string confirmation = message(std::initializer_list<std::string_view>{"confirme"});
        const std::string acknowledgement = message(std::initializer_list<std::string_view>{"ok"});
        switch (InstanceHandOver::deliver(*instance + "/instance.lock", *instance + "/instance.sock",
                                          {sent, receipt, confirmation, acknowledgement},
                                          InstanceHandOver::answerLimit)) {
        case InstanceHandOver::Outcome::delivered:
            return 0;
        case InstanceHandOver::Outcome::noInstance:
        case InstanceHandOver::Outcome::refused:
            break;
        case InstanceHandOver::Outcome::unanswered:
        case InstanceHandOver::Outcome::timedOut:
            becomeApplication(argv, true);
        }
    }
    becomeApplication(argv, false);
}
