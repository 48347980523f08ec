#include "AssistantServer.h"

#include "EngineError.h"
#include "LlamaEngine.h"
#include "intelligence/assistant/AssistantReply.h"
#include "platform/network/LocalListener.h"

#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <algorithm>

namespace quorvane {

namespace {

using Kind = AssistantRequest::Kind;
using platform::LocalListener;

// The most a connection's socket keeps unread for it, and the most read from it at once: twice as
// much, so that each read empties the socket's buffer and goes on to the system's, which has the
// socket watch the connection again (it stops while its buffer is full).
constexpr qsizetype socketBuffer = 64 * 1024;
constexpr qsizetype chunkSize = 2 * socketBuffer;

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
    , m_listener(new LocalListener(maxWaiting, requestTime, this))
    , m_engineHost(new QObject)
    , m_engine(std::move(engine))
    , m_chunk(chunkSize, Qt::Uninitialized)
    , m_refusal(std::move(refusal))
{
    m_engineHost->moveToThread(&m_worker);
    connect(&m_worker, &QThread::finished, m_engineHost, &QObject::deleteLater);
    m_worker.start();
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTime);
    connect(&m_idle, &QTimer::timeout, this, &AssistantServer::idle);
    connect(m_listener, &LocalListener::connected, this, &AssistantServer::accept);
    connect(m_listener, &LocalListener::dropped, this, &AssistantServer::forget);
    connect(m_listener, &LocalListener::lost, this, &AssistantServer::lost);
    m_idle.start();
}

AssistantServer::~AssistantServer()
{
    close();
    for (auto& [socket, stop] : m_inWork)
        stop.request_stop();
    m_worker.quit();
    m_worker.wait();
    // The listener and its sockets go with QObject's destructor, once no signal reaches this server.
}

bool AssistantServer::listen(const QString& socketPath)
{
    return !m_listener->listen(socketPath);
}

void AssistantServer::close()
{
    m_listener->close();
}

void AssistantServer::accept(QLocalSocket* socket)
{
    socket->setReadBufferSize(socketBuffer);
    m_reading.emplace(socket, Reading{});
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        forget(socket);
        m_listener->release(socket);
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

void AssistantServer::read(QLocalSocket* socket)
{
    for (;;) {
        auto reading = m_reading.find(socket);
        if (reading == m_reading.end())
            return;
        const qint64 count =
            socket->read(m_chunk.data(), std::min(reading->second.frames.missing(), m_chunk.size()));
        if (count <= 0)
            return;
        if (!makeRoom(socket, count))
            return;
        reading = m_reading.find(socket);
        AssistantFrames& frames = reading->second.frames;
        frames.feed(QByteArrayView(m_chunk.constData(), count));
        reading->second.held += count;
        m_held += count;
        if (frames.error()) {
            drop(socket);
            return;
        }
        if (frames.isComplete()) {
            const std::optional<AssistantRequest> request = AssistantRequest::decode(frames.payload());
            const qsizetype held = reading->second.held;
            if (!request) {
                drop(socket);
                return;
            }
            // The request's bytes stay counted until it is answered.
            m_reading.erase(reading);
            m_listener->release(socket);
            work(socket, *request, held);
            return;
        }
    }
}

bool AssistantServer::makeRoom(QLocalSocket* socket, qsizetype bytes)
{
    while (m_held + bytes > maxHeld) {
        // This connection is waiting, so there is always one to close.
        const std::vector<QLocalSocket*>& waiting = m_listener->waiting();
        const auto oldest = std::find_if(waiting.begin(), waiting.end(), [&](QLocalSocket* other) {
            const auto reading = m_reading.find(other);
            return other == socket || (reading != m_reading.end() && reading->second.held > 0);
        });
        QLocalSocket* const closed = oldest != waiting.end() ? *oldest : socket;
        drop(closed);
        if (closed == socket)
            return false;
    }
    return true;
}

void AssistantServer::work(QLocalSocket* socket, const AssistantRequest& request, qsizetype held)
{
    ++m_working;
    QPointer<QLocalSocket> guarded(socket);
    const std::stop_source stop;
    m_inWork.emplace(socket, stop);
    QMetaObject::invokeMethod(m_engineHost, [this, guarded, request, held, stop, stall = m_stallFile] {
        if (!stall.isEmpty() && QFile::remove(stall)) {
            for (;;)
                QThread::sleep(1);
        }
        const QByteArray bytes = reply(m_engine.get(), m_refusal, request, stop.get_token());
        QMetaObject::invokeMethod(this, [this, guarded, bytes, held] {
            --m_working;
            m_held -= held;
            if (guarded) {
                m_inWork.erase(guarded.data());
                answer(guarded, bytes);
            }
            settle();
        });
    });
}

void AssistantServer::drop(QLocalSocket* socket)
{
    forget(socket);
    m_listener->release(socket);
    socket->abort();
}

void AssistantServer::forget(QLocalSocket* socket)
{
    if (const auto reading = m_reading.find(socket); reading != m_reading.end()) {
        m_held -= reading->second.held;
        m_reading.erase(reading);
    }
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
