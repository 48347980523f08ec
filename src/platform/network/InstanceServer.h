#pragma once

#include "platform/network/InstanceFolder.h"
#include "platform/network/InstanceFrames.h"
#include "platform/network/InstanceRequest.h"
#include "platform/network/LocalListener.h"

#include <QObject>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <variant>

class QLocalSocket;

namespace quorvane::platform {

// The running instance's end of the single-instance socket. Another start of the application
// (InstanceClient) connects to "instance.sock" in the instance folder and sends one request; the
// server takes it only from a process of the same user (the peer's credentials), within a time
// limit and the limits of InstanceFrames and InstanceRequest, then answers with its receipt and
// waits, without holding the event loop, for the sender's confirmation: a confirmed request is
// handed on and the connection closed; one whose sender hangs up without confirming, or does not
// confirm in time, is dropped, as its sender has given up and said so (InstanceHandOver). Anything
// else is dropped with a log line; nothing a peer sends can stop the server, and at most
// maxConnections wait for their request at once: beyond, the one that has waited longest is closed
// (LocalListener, which also keeps the socket listening when descriptors run out).
class InstanceServer final : public QObject
{
    Q_OBJECT
public:
    enum class Role
    {
        primary,   // this process holds the folder's lock: it is the running instance
        secondary, // another process holds it: hand it the request
    };

    enum class ListenError
    {
        notClaimed,   // this process does not hold the folder's lock
        cannotListen, // the socket cannot be made
    };

    static constexpr std::chrono::milliseconds defaultRequestTimeout{5000};
    // At least as long as a sender waits for the receipt, counted from the receipt: a confirmation
    // sent within the sender's deadline is there before the server stops waiting.
    static constexpr std::chrono::milliseconds defaultConfirmationTimeout{5000};
    static constexpr int maxConnections = 16;

    // Decides which process is the running instance, before anything else is set up: prepares the
    // folder (InstanceFolder::prepare), then tries to lock its "instance.lock" exclusively without
    // waiting. The lock belongs to the open file, which stays open for the life of the process and
    // is not handed down to programs it starts; the system releases it when the process ends,
    // however it ends. Each call opens the file anew: a second call in the same process finds the
    // lock taken, as another process would.
    static std::variant<Role, InstanceFolder::Error> claim(const QString& folder);

    explicit InstanceServer(const QString& folder, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens on the folder's socket, removing first a socket file that a process that ended left
    // behind (nobody else can be listening there while this process holds the lock). Requires a
    // successful claim of the folder by this process.
    std::optional<ListenError> listen();
    bool isListening() const;
    // Takes no more requests, for an instance that is ending: the socket goes at once, and the
    // connections whose request is not read whole yet are closed, which tells their senders that
    // no instance took it (they wait for the lock, then hand it to the next instance or become it).
    // So are the requests still waiting for their confirmation, which were not carried out.
    void close();

    // How long a peer has, from its connection, to send its whole request (before listen()).
    void setRequestTimeout(std::chrono::milliseconds timeout);
    // How long the sender of a request has, from the receipt, to confirm it.
    void setConfirmationTimeout(std::chrono::milliseconds timeout) { m_confirmationTimeout = timeout; }

signals:
    // A complete, valid request, confirmed by its sender.
    void requestReceived(const quorvane::platform::InstanceRequest& request);

private:
    void accept(QLocalSocket* socket);
    void read(QLocalSocket* socket);
    void readConfirmation(QLocalSocket* socket);
    // The sender hung up, or its time is over: the request goes, unless its confirmation is there.
    void giveUp(QLocalSocket* socket, const QString& reason);
    void drop(QLocalSocket* socket, const QString& reason);
    void forget(QLocalSocket* socket);

    // A request received and answered with the receipt, waiting for its sender's confirmation.
    struct Held
    {
        InstanceRequest request;
        InstanceFrames confirmation;
    };

    QString m_folder;
    LocalListener* m_listener;
    std::chrono::milliseconds m_requestTimeout = defaultRequestTimeout;
    std::chrono::milliseconds m_confirmationTimeout = defaultConfirmationTimeout;
    // The connections still sending their request.
    std::unordered_map<QLocalSocket*, InstanceFrames> m_reading;
    // The connections whose request waits for its confirmation.
    std::unordered_map<QLocalSocket*, Held> m_held;
};

} // namespace quorvane::platform
