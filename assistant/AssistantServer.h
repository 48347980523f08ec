#pragma once

#include "intelligence/assistant/AssistantFrames.h"
#include "intelligence/assistant/AssistantRequest.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <stop_token>
#include <unordered_map>

class QLocalSocket;

namespace quorvane {

namespace platform {
class LocalListener;
}

class LlamaEngine;

// The service's end of the assistant socket. Takes connections only from processes of this user,
// reads one request from each (within the frame limit), has the engine answer it on a worker thread,
// one request after the other, writes the reply and closes. A connection that is not ours, or a
// frame that is too large or not a request, is closed without an answer. A client that disconnects
// before its answer stops the work of its request, which ends within a moment, so that the next
// request does not wait behind work nobody wants. When no request has come or been in work for the
// idle time, it says so (idle()) so the program can end.
//
// What peers can hold is bounded (LocalListener): a connection has requestTime to send its request
// whole, at most maxWaiting connections wait for theirs, and the requests read, in part or whole,
// and not yet answered hold at most maxHeld bytes. Beyond a bound, the connection that has waited
// longest (among those holding bytes, for the bytes) is closed.
class AssistantServer final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxRequest = 64 * 1024 * 1024;
    static constexpr qsizetype maxHeld = 2 * maxRequest;
    static constexpr int maxWaiting = 256;
    static constexpr std::chrono::milliseconds requestTime{10'000};

    // `engine` is none where the models cannot run (ProcessorSupport): every request is then
    // answered with the error `refusal`.
    AssistantServer(std::unique_ptr<LlamaEngine> engine, std::chrono::milliseconds idleTime,
                    QObject* parent = nullptr, QString refusal = {});
    ~AssistantServer() override;

    // Listens at the path (a stale socket file there is removed first).
    bool listen(const QString& socketPath);
    // Stops listening and removes the socket file.
    void close();

    // For the tests of a service that hangs: when this file exists as a request comes to the
    // engine, the file is removed and the request is never answered (nor can it be stopped).
    void setStallFile(const QString& path) { m_stallFile = path; }

signals:
    void idle();
    // The listening socket failed for good: no request can come any more.
    void lost();

private:
    // A connection still sending its request, and the bytes of it held so far.
    struct Reading
    {
        AssistantFrames frames{maxRequest};
        qsizetype held = 0;
    };

    void accept(QLocalSocket* socket);
    void read(QLocalSocket* socket);
    bool makeRoom(QLocalSocket* socket, qsizetype bytes);
    void work(QLocalSocket* socket, const AssistantRequest& request, qsizetype held);
    void drop(QLocalSocket* socket);
    void forget(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QByteArray& reply);
    void settle();

    platform::LocalListener* m_listener;
    QThread m_worker;
    QObject* m_engineHost;
    std::unique_ptr<LlamaEngine> m_engine;
    QTimer m_idle;
    std::unordered_map<QLocalSocket*, Reading> m_reading;
    // The bytes of the requests read, in part or whole, and not yet answered.
    qsizetype m_held = 0;
    // Where each read from a connection lands before it is counted and taken.
    QByteArray m_chunk;
    // The stop of each request in work, by the connection it came on.
    std::unordered_map<QLocalSocket*, std::stop_source> m_inWork;
    QString m_stallFile;
    QString m_refusal;
    int m_working = 0;
};

} // namespace quorvane
