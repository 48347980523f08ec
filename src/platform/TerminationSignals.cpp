#include "platform/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

constexpr std::array<int, 3> handledSignals{SIGTERM, SIGINT, SIGHUP};

std::atomic<int> writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free descriptor");
std::array<struct sigaction, handledSignals.size()> previousActions{};
std::atomic<bool> instanceExists{false};

extern "C" void onTerminationSignal(int signal)
{
    const int savedErrno = errno;
    const int fd = writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // A full pipe already holds more requests than anyone will read: dropping this one is fine.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    const bool alreadyThere = instanceExists.exchange(true);
    Q_ASSERT_X(!alreadyThere, "TerminationSignals", "one object at a time per process");
    if (alreadyThere)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Signaux de fin : impossible de créer le tube (%s)", strerror(errno));
        instanceExists = false;
        return;
    }
    m_readFd = fds[0];
    writeFd = fds[1];
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The old handlers first: no handler may write to a closed descriptor.
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    const int fd = writeFd.exchange(-1);
    ::close(fd);
    delete m_notifier;
    ::close(m_readFd);
    instanceExists = false;
}

void TerminationSignals::readPending()
{
    QByteArray received;
    for (;;) {
        char bytes[64];
        const ssize_t count = ::read(m_readFd, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        received.append(bytes, count);
    }
    // A receiver may destroy this object while it handles a request.
    const QPointer<TerminationSignals> self(this);
    for (const char byte : std::as_const(received)) {
        if (!self)
            return;
        emit terminationRequested(static_cast<unsigned char>(byte));
    }
}

} // namespace quorvane::platform
