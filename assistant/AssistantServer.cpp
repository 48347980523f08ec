#include "AssistantServer.h"

#include "EngineError.h"
#include "LlamaEngine.h"
#include "intelligence/assistant/AssistantReply.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane {

namespace {

using Kind = AssistantRequest::Kind;

bool isOurPeer(QLocalSocket* socket)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// The engine's answer to a request, in its wire form; the refusal without an engine.
QByteArray reply(LlamaEngine* engine, const QString& refusal, const AssistantRequest& request,
                 const std::stop_token& stop)
{
    if (!engine)
        return AssistantFrames::encode(AssistantReply::failure(refusal).encode(request.kind));
    AssistantReply reply;
    try {
        switch (request.kind) {
        case Kind::vectorsForFiles: {
            const LlamaEngine::Vectors vectors =
                engine->fileVectors(request.model, request.pack, request.items, stop);
            reply.vectors = AssistantReply::packVectors(vectors.rows);
            reply.dimensions = vectors.dimensions;
            reply.nameOnly = QList<qint64>(vectors.nameOnly.begin(), vectors.nameOnly.end());
            std::sort(reply.nameOnly->begin(), reply.nameOnly->end());
            break;
        }
        case Kind::nameForFile:
            reply.name = engine->name(request.pack, request.items.value(0), request.language, stop);
            break;
        case Kind::vectorsForTexts: {
            const LlamaEngine::Vectors vectors = engine->textVectors(request.model, request.items, stop);
            reply.vectors = AssistantReply::packVectors(vectors.rows);
            reply.dimensions = vectors.dimensions;
            break;
        }
        }
    } catch (const EngineError& error) {
        reply = AssistantReply::failure(error.text());
    } catch (const std::exception& error) {
        reply = AssistantReply::failure(QString::fromLocal8Bit(error.what()));
    }
    return AssistantFrames::encode(reply.encode(request.kind));
}

} // namespace

AssistantServer::AssistantServer(std::unique_ptr<LlamaEngine> engine, std::chrono::milliseconds idleTime,
                                 QObject* parent, QString refusal)
    : QObject(parent)
    , m_server(new QLocalServer(this))
    , m_engineHost(new QObject)
    , m_engine(std::move(engine))
    , m_refusal(std::move(refusal))
{
    m_engineHost->moveToThread(&m_worker);
    connect(&m_worker, &QThread::finished, m_engineHost, &QObject::deleteLater);
    m_worker.start();
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTime);
    connect(&m_idle, &QTimer::timeout, this, &AssistantServer::idle);
    connect(m_server, &QLocalServer::newConnection, this, &AssistantServer::accept);
    m_idle.start();
}

AssistantServer::~AssistantServer()
{
    close();
    m_worker.quit();
    m_worker.wait();
}

bool AssistantServer::listen(const QString& socketPath)
{
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

void AssistantServer::close()
{
    if (m_server->isListening()) {
        const QString path = m_server->fullServerName();
        m_server->close();
        QLocalServer::removeServer(path);
    }
}

void AssistantServer::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!isOurPeer(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_reading.emplace(socket, AssistantFrames(maxRequest));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_reading.erase(socket);
            if (const auto work = m_inWork.find(socket); work != m_inWork.end()) {
                work->second.request_stop();
                m_inWork.erase(work);
            }
            socket->deleteLater();
            settle();
        });
        m_idle.stop();
        read(socket);
    }
}

void AssistantServer::read(QLocalSocket* socket)
{
    const auto reading = m_reading.find(socket);
    if (reading == m_reading.end())
        return;
    AssistantFrames& frames = reading->second;
    frames.feed(socket->readAll());
    if (frames.error()) {
        m_reading.erase(reading);
        socket->abort();
        return;
    }
    if (!frames.isComplete())
        return;
    const std::optional<AssistantRequest> request = AssistantRequest::decode(frames.payload());
    m_reading.erase(reading);
    if (!request) {
        socket->abort();
        return;
    }
    ++m_working;
    QPointer<QLocalSocket> guarded(socket);
    const std::stop_source stop;
    m_inWork.emplace(socket, stop);
    QMetaObject::invokeMethod(m_engineHost, [this, guarded, request = *request, stop, stall = m_stallFile] {
        if (!stall.isEmpty() && QFile::remove(stall)) {
            for (;;)
                QThread::sleep(1);
        }
        const QByteArray bytes = reply(m_engine.get(), m_refusal, request, stop.get_token());
        QMetaObject::invokeMethod(this, [this, guarded, bytes] {
            --m_working;
            if (guarded) {
                m_inWork.erase(guarded.data());
                answer(guarded, bytes);
            }
            settle();
        });
    });
}

void AssistantServer::answer(QLocalSocket* socket, const QByteArray& reply)
{
    socket->write(reply);
    socket->disconnectFromServer();
}

void AssistantServer::settle()
{
    if (m_working == 0 && m_reading.empty())
        m_idle.start();
}

} // namespace quorvane
