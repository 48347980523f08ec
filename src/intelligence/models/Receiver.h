#pragma once

#include "intelligence/models/ModelStore.h"
#include "platform/FileDescriptor.h"

#include <QPointer>
#include <QString>
#include <functional>

class QNetworkReply;

namespace quorvane {

// One download attempt's end of the transfer: decides on the response's headers whether its body
// goes to the partial file, appends each chunk to it, and tells the waiting attempt once the
// transfer has ended. Lives on the attempt's thread, where the reply's signals arrive.
class ModelStore::Receiver
{
public:
    Receiver(QString partial, qint64 resumingAt, qint64 expectedSize, Progress progress);
    Receiver() = delete;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Follows the reply until it has finished; `done` is called then, once.
    void follow(QNetworkReply* reply);

    std::function<void()> done;
    bool hasEnded() const { return m_ended; }
    // The partial file could not be opened, positioned or written.
    bool couldNotWrite() const { return m_couldNotWrite; }

    // How the transfer ended, for the reason a download that did not complete gives.
    enum class Ending
    {
        running,      // not ended yet
        noConnection, // no answer came: the source could not be reached
        refused,      // an answer came that was not the file (an error status, another length)
        cut           // the file's body came, but not all of it, or more than the file
    };
    Ending ending() const { return m_ending; }

private:
    enum class Decision
    {
        pending,
        accepted,
        refused
    };

    void decide();
    void receive();
    void end();
    bool open();
    void discard();
    void cancel();

    const QString m_partial;
    const qint64 m_resumingAt;
    const qint64 m_expectedSize;
    const Progress m_progress;
    platform::FileDescriptor m_handle;
    qint64 m_received = 0;
    qint64 m_announced = -1;   // the accepted response's Content-Length, -1 when it had none
    qint64 m_bodyReceived = 0; // bytes of the accepted response's body
    bool m_couldNotWrite = false;
    bool m_answerRefused = false; // the response's headers were not those of the file
    bool m_ended = false;
    Decision m_decision = Decision::pending;
    Ending m_ending = Ending::running;
    QPointer<QNetworkReply> m_reply;
};

} // namespace quorvane
