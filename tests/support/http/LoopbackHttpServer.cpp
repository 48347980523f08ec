/*
 * Answers HTTP requests on a thread of its own, as the routes in a state shared under a mutex say.
 * The public object stays with its caller: it changes that state directly and reaches the worker
 * through calls run in the worker's thread. The worker gives each accepted socket a connection
 * object, which gathers the request, records it, copies the route and sends the body in pieces,
 * driven by the socket's signals. A hold is lifted through the shared flag, which must be set
 * before held connections are resumed.
 */
#include "LoopbackHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace quorvane::test {

// The mutex guards the three members after it. The server, its worker and each connection share
// ownership, so the state lasts as long as the last of them.
struct LoopbackHttpServer::State
{
    mutable QMutex mutex;
    QMap<QString, Route> routes;
    QList<Request> requests;
    bool released = false;
};

namespace {

using Route = LoopbackHttpServer::Route;

// What a connection keeps in the socket's buffer: enough to keep a fast reader busy.
constexpr qint64 inFlight = 4 << 20;
constexpr qint64 readSize = 1 << 20;

// One connection: reads the request, then sends the answer as its route says.
class Connection : public QObject
{
public:
    // The socket is the parent, so this object goes with it when the disconnected signal has the
    // socket deleted.
    Connection(QTcpSocket* socket, std::shared_ptr<LoopbackHttpServer::State> state)
        : QObject(socket)
        , m_socket(socket)
        , m_state(std::move(state))
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { readRequest(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void resume()
    {
        if (m_held) {
            m_held = false;
            pump();
        }
    }

private:
    void readRequest()
    {
        if (m_answered)
            return;
        // A request may arrive in several pieces, so the bytes gather here until the blank line
        // that ends the headers.
        m_request += m_socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_answered = true;
        const QList<QByteArray> lines = m_request.left(end).split('\n');
        // Splitting at the newline leaves a carriage return, which trimmed() takes off. "GET /a
        // HTTP/1.1" gives "/a"; value() gives an empty path when the line has no second word.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QString path = QString::fromLatin1(requestLine.value(1));
        QByteArray range;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "range")
                range = line.mid(colon + 1).trimmed();
        }
        Route route;
        bool known = false;
        {
            // The route is copied under the lock and answered after it is let go: answer() leads
            // to released(), which takes the same non-recursive mutex.
            QMutexLocker lock(&m_state->mutex);
            m_state->requests.append({path, range});
            known = m_state->routes.contains(path);
            route = m_state->routes.value(path);
        }
        answer(known, route, range);
    }

    // Tries the cases in order: unknown path, redirect, fixed status, body. The source is opened
    // before the status is looked at, because a 416 reports the size of the body.
    void answer(bool known, const Route& route, const QByteArray& range)
    {
        if (!known) {
            finishHeaders("404 Not Found", {"Content-Length: 0"});
            m_socket->disconnectFromHost();
            return;
        }
        if (!route.redirectTo.isEmpty()) {
            finishHeaders("302 Found", {"Location: " + route.redirectTo.toUtf8(), "Content-Length: 0"});
            m_socket->disconnectFromHost();
            return;
        }
        if (!route.bodyFile.isEmpty()) {
            auto file = std::make_unique<QFile>(route.bodyFile);
            if (!file->open(QIODevice::ReadOnly)) {
                finishHeaders("500 Internal Server Error", {"Content-Length: 0"});
                m_socket->disconnectFromHost();
                return;
            }
            m_source = std::move(file);
        } else {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(route.body);
            buffer->open(QIODevice::ReadOnly);
            m_source = std::move(buffer);
        }
        const qint64 size = m_source->size();
        if (route.status != 0) {
            QList<QByteArray> headers{"Content-Length: 0"};
            if (route.status == 416)
                headers.append("Content-Range: bytes */" + QByteArray::number(size));
            finishHeaders(QByteArray::number(route.status) + " Status", headers);
            m_socket->disconnectFromHost();
            return;
        }

        // "bytes=100-" has 10 characters, so mid(6, 3) takes "100". A number that cannot be read
        // counts as 0, and one past the end becomes the size. A range with an end, such as
        // "bytes=0-5", leaves start at 0 and gets a 200 with the whole body.
        qint64 start = 0;
        if (route.honoursRanges && range.startsWith("bytes=") && range.endsWith('-'))
            start = std::clamp<qint64>(range.mid(6, range.size() - 7).toLongLong(), 0, size);
        QList<QByteArray> headers;
        QByteArray status = "200 OK";
        if (start > 0) {
            status = "206 Partial Content";
            headers.append("Content-Range: " +
                           (route.contentRange.isEmpty()
                                ? "bytes " + QByteArray::number(start) + '-' + QByteArray::number(size - 1) +
                                      '/' + QByteArray::number(size)
                                : route.contentRange));
        }
        if (route.announcesLength)
            headers.append("Content-Length: " + QByteArray::number(size - start));
        finishHeaders(status, headers);
        m_source->seek(start);
        m_remaining = size - start;
        m_cutAfter = route.cutAfter;
        m_holdAfter = route.holdAfter;
        m_bytesPerSecond = route.bytesPerSecond;
        if (m_bytesPerSecond > 0) {
            auto* tick = new QTimer(this);
            connect(tick, &QTimer::timeout, this, [this] {
                m_allowance += m_bytesPerSecond;
                pump();
            });
            tick->start(1000);
            // The timer first fires after a second, so the first second's share is granted here.
            // What a second leaves unused adds to the next share.
            m_allowance = m_bytesPerSecond;
        }
        pump();
    }

    void finishHeaders(const QByteArray& status, const QList<QByteArray>& headers)
    {
        QByteArray head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
        for (const QByteArray& header : headers)
            head += header + "\r\n";
        m_socket->write(head + "\r\n");
    }

    void pump()
    {
        if (!m_source || m_held || m_closing)
            return;
        // Stops once enough waits in the socket's buffer; the bytesWritten signal calls pump()
        // again as it drains.
        while (m_socket->bytesToWrite() < inFlight) {
            qint64 allowed = std::min(readSize, m_remaining);
            // With a cut at 1500000 bytes, the first read takes 1048576, the second 451424, and
            // the third is allowed none, which ends the loop.
            if (m_cutAfter >= 0)
                allowed = std::min(allowed, m_cutAfter - m_sent);
            if (m_holdAfter >= 0 && !released())
                allowed = std::min(allowed, m_holdAfter - m_sent);
            if (m_bytesPerSecond > 0)
                allowed = std::min(allowed, m_allowance);
            if (allowed <= 0)
                break;
            const QByteArray chunk = m_source->read(allowed);
            if (chunk.isEmpty())
                break;
            m_socket->write(chunk);
            m_sent += chunk.size();
            m_remaining -= chunk.size();
            if (m_bytesPerSecond > 0)
                m_allowance -= chunk.size();
        }
        // An empty body ends here at the first call. Bytes still buffered go out before the socket
        // closes, and m_closing turns later calls away.
        if (m_remaining == 0 || (m_cutAfter >= 0 && m_sent >= m_cutAfter)) {
            m_closing = true;
            m_socket->disconnectFromHost();
        } else if (m_holdAfter >= 0 && m_sent >= m_holdAfter && !released()) {
            m_held = true;
        }
    }

    bool released() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->released;
    }

    QTcpSocket* m_socket;
    std::shared_ptr<LoopbackHttpServer::State> m_state;
    QByteArray m_request;
    bool m_answered = false;
    bool m_closing = false;
    bool m_held = false;
    std::unique_ptr<QIODevice> m_source;
    qint64 m_remaining = 0;
    // Counts the body bytes of this response from the start of its range, not from the start of
    // the body; cuts and holds are measured against it.
    qint64 m_sent = 0;
    qint64 m_cutAfter = -1;
    qint64 m_holdAfter = -1;
    qint64 m_bytesPerSecond = 0;
    qint64 m_allowance = 0;
};

} // namespace

class LoopbackHttpServer::Worker : public QTcpServer
{
public:
    explicit Worker(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several connections, hence the loop. Each socket is a child
            // of this server, so deleting the worker also deletes the open connections.
            while (QTcpSocket* socket = nextPendingConnection())
                m_connections.append(new Connection(socket, m_state));
        });
    }

    void resumeAll()
    {
        for (const QPointer<Connection>& connection : std::as_const(m_connections)) {
            if (connection)
                connection->resume();
        }
    }

private:
    std::shared_ptr<State> m_state;
    QList<QPointer<Connection>> m_connections;
};

LoopbackHttpServer::LoopbackHttpServer(quint16 port)
    : m_state(std::make_shared<State>())
{
    m_thread.setObjectName(QStringLiteral("loopback-http"));
    m_thread.start();
    // No worker exists yet, so this plain object, moved to the new thread, gives the call a thread
    // to run in. The worker is made there because its sockets must belong to the thread that
    // serves them. Blocking makes m_worker and m_port ready before the constructor returns.
    QObject starter;
    starter.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &starter,
        [this, port] {
            m_worker = new Worker(m_state);
            m_worker->listen(QHostAddress::LocalHost, port);
            m_port = m_worker->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The worker is deleted in its own thread while the event loop still runs; after quit() this
    // blocking call would have nobody to run it.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LoopbackHttpServer::serve(const QString& path, const Route& route)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->routes.insert(path, route);
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests;
}

void LoopbackHttpServer::release()
{
    {
        QMutexLocker lock(&m_state->mutex);
        // Set before the call is queued, so that a resumed response finds the hold lifted and does
        // not stop at the same byte again.
        m_state->released = true;
    }
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->resumeAll(); }, Qt::QueuedConnection);
}

QUrl LoopbackHttpServer::refusedUrl()
{
    QTcpServer probe;
    // The system picks a free port here; closing the probe leaves that port without a listener.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/refused").arg(port));
}

} // namespace quorvane::test
