#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvane::platform {

// Turns the session's requests to end the process (SIGTERM, SIGINT, SIGHUP) into a Qt signal
// delivered on the thread that owns the object, so that they can go the way of an ordinary quit.
// The signal handler only writes the signal's number as one byte to a pipe, which a socket
// notifier reads. While the object lives, these signals no longer end the process by themselves;
// the previous handlers come back when it is destroyed. One object at a time per process.
class TerminationSignals final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    // Once per signal received, with its number.
    void terminationRequested(int signal);

private:
    void readPending();

    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quorvane::platform
