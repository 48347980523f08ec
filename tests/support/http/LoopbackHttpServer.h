#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>
#include <memory>

namespace quorvane::test {

// An HTTP/1.1 server on 127.0.0.1 with a thread of its own, for the tests of downloads: each path
// serves a body as a route says, with or without ranges, its length, its whole body, or its answer
// in time, and every request is recorded. One request per connection ("Connection: close").
// Nothing here reaches beyond the loopback interface.
class LoopbackHttpServer
{
public:
    struct Route
    {
        QByteArray body;
        // The body read from this file as it is sent, for bodies too large to hold (`body` unused).
        QString bodyFile;
        // "Range: bytes=N-" is answered 206 with the rest of the body; otherwise 200 with all of it.
        bool honoursRanges = true;
        // Without Content-Length, the end of the connection ends the body.
        bool announcesLength = true;
        // The connection closes after this many bytes of each response's body (-1: never).
        qint64 cutAfter = -1;
        // Sending stops after this many bytes of each response's body until release() (-1: never).
        qint64 holdAfter = -1;
        // The body goes out this many bytes each second, as a very slow link sends it (0: at once).
        qint64 bytesPerSecond = 0;
        // Answered with this status and no body instead (416 with "Content-Range: bytes */size").
        int status = 0;
        // Sent in place of the true Content-Range of a 206.
        QByteArray contentRange;
        // Answered 302 with this path of the same server as Location.
        QString redirectTo;

        static Route serving(const QByteArray& body)
        {
            Route route;
            route.body = body;
            return route;
        }
    };

    struct Request
    {
        QString path;
        QByteArray range; // the Range header, empty when none was sent
        friend bool operator==(const Request&, const Request&) = default;
    };

    // Listens on `port`, or on a free port when it is 0.
    explicit LoopbackHttpServer(quint16 port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Unknown paths are answered 404.
    void serve(const QString& path, const Route& route);
    QUrl url(const QString& path) const;
    quint16 port() const { return m_port; }
    QList<Request> requests() const;
    // Held responses go on sending; later ones are no longer held.
    void release();

    // An address on the loopback interface where nothing listens: connections are refused.
    static QUrl refusedUrl();

    struct State; // shared with the server's thread

private:
    class Worker;
    std::shared_ptr<State> m_state;
    QThread m_thread;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace quorvane::test
