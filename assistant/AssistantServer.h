#pragma once

#include "intelligence/assistant/AssistantFrames.h"
#include "intelligence/assistant/AssistantRequest.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;

namespace quorvane {

class LlamaEngine;

// The service's end of the assistant socket. Takes connections only from processes of this user,
// reads one request from each (within the frame limit), has the engine answer it on a worker thread,
// one request after the other, writes the reply and closes. A connection that is not ours, or a
// frame that is too large or not a request, is closed without an answer. When no request has come
// or been in work for the idle time, it says so (idle()) so the program can end.
class AssistantServer final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxRequest = 64 * 1024 * 1024;

    AssistantServer(std::unique_ptr<LlamaEngine> engine, std::chrono::milliseconds idleTime,
                    QObject* parent = nullptr);
    ~AssistantServer() override;

    // Listens at the path (a stale socket file there is removed first).
    bool listen(const QString& socketPath);
    // Stops listening and removes the socket file.
    void close();

signals:
    void idle();

private:
    void accept();
    void read(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QByteArray& reply);
    void settle();

    QLocalServer* m_server;
    QThread m_worker;
    QObject* m_engineHost;
    std::unique_ptr<LlamaEngine> m_engine;
    QTimer m_idle;
    std::unordered_map<QLocalSocket*, AssistantFrames> m_reading;
    int m_working = 0;
};

} // namespace quorvane
