#include "platform/network/HttpAnalyticsClient.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace quorvane::platform;

namespace {

// A loopback HTTP server that keeps the JSON body of every POST and answers 204.
class CollectingServer : public QObject
{
public:
    QList<QJsonObject> bodies;
    // A server that takes the request and never answers.
    bool answers = true;

    bool listen(quint16 port = 0)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, port);
    }
    void close() { m_server.close(); }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/signals").arg(m_server.serverPort())); }
    quint16 port() const { return m_server.serverPort(); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        bodies << QJsonDocument::fromJson(buffer.mid(headerEnd + 4, length)).object();
        m_buffers.remove(socket);
        if (!answers)
            return;
        socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

AnalyticsConfiguration configuration(const QUrl& server)
{
    AnalyticsConfiguration c;
    c.appID = "6F0C2B8E-4D1A-4C7E-9B35-2E8A51D7C940";
    c.salt = QString(64, 'a');
    c.server = server;
    c.defaultUser = "INSTALLATION";
    c.sendsSessionStart = false;
    c.sendsFromDebugBuilds = true; // the tests run a debug build
    return c;
}

QStringList typesIn(const QJsonObject& body)
{
    QStringList types;
    for (const QJsonValue& signal : body["signals"].toArray())
        types << signal.toObject()["type"].toString();
    return types;
}

} // namespace

class TestAnalyticsClient : public QObject
{
    Q_OBJECT
private slots:
    void batches()
    {
        CollectingServer server;
        QVERIFY(server.listen());
        HttpAnalyticsClient client;
        client.initialise(configuration(server.url()));
        client.send("Quorvane.Rosace.opened", {{"source", "shortcut"}});
        client.send("Quorvane.Plan.undone", {});
        QTest::qWait(100);
        QVERIFY(server.bodies.isEmpty()); // held until a batch is full, the minute is up or a flush
        client.flush();
        QTRY_COMPARE(server.bodies.size(), 1);
        const QJsonObject body = server.bodies.first();
        QCOMPARE(typesIn(body), QStringList({"Quorvane.Rosace.opened", "Quorvane.Plan.undone"}));
        QCOMPARE(body["signals"].toArray()[0].toObject()["parameters"].toObject()["source"].toString(),
                 QString("shortcut"));
        // The installation travels only as a salted hash.
        const QByteArray expected = QCryptographicHash::hash(QString(64, 'a').append("INSTALLATION").toUtf8(),
                                                             QCryptographicHash::Sha256)
                                        .toHex();
        QCOMPARE(body["user"].toString().toLatin1(), expected);
        QVERIFY(!QJsonDocument(body).toJson().contains("INSTALLATION"));

        // A full batch goes by itself.
        for (int i = 0; i < HttpAnalyticsClient::batchSize; ++i)
            client.send("Quorvane.Rosace.petalChosen", {{"petal", "byDate"}});
        QTRY_COMPARE(server.bodies.size(), 2);
        QCOMPARE(typesIn(server.bodies.last()).size(), HttpAnalyticsClient::batchSize);
    }

    void serverDownLosesNothing()
    {
        CollectingServer probe;
        QVERIFY(probe.listen());
        const quint16 port = probe.port();
        const QUrl url = probe.url();
        probe.close();

        HttpAnalyticsClient client;
        client.initialise(configuration(url));
        QSignalSpy finished(&client, &HttpAnalyticsClient::batchFinished);
        client.send("Quorvane.Error", {{"code", "runRefused"}});
        client.send("Quorvane.Plan.undone", {});
        client.flush(); // returns at once: nothing waits for the network
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(client.queuedCount(), 2);

        CollectingServer server;
        QVERIFY(server.listen(port));
        client.send("Quorvane.Search.opened", {});
        client.flush();
        QTRY_COMPARE(server.bodies.size(), 1);
        QCOMPARE(typesIn(server.bodies.first()),
                 QStringList({"Quorvane.Error", "Quorvane.Plan.undone", "Quorvane.Search.opened"}));
        QTRY_COMPARE(client.queuedCount(), 0);
    }

    // At the quit nothing runs the event loop any more: what is held is sent and answered before
    // the process ends, and a server that does not answer holds it up no longer than the bound.
    void theQuitWaitsForTheLastBatch_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("answered") << true;
        QTest::newRow("never answered") << false;
    }

    void theQuitWaitsForTheLastBatch()
    {
        QFETCH(bool, answers);
        CollectingServer server;
        server.answers = answers;
        QVERIFY(server.listen());
        HttpAnalyticsClient client;
        client.initialise(configuration(server.url()));
        for (int i = 0; i < HttpAnalyticsClient::batchSize + 3; ++i)
            client.send("Quorvane.Rosace.opened", {{"source", "shortcut"}});
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(client.finishSending(std::chrono::milliseconds(answers ? 10000 : 300)), answers);
        if (answers) {
            // The full batch, then the three left.
            QCOMPARE(server.bodies.size(), 2);
            QCOMPARE(typesIn(server.bodies.last()).size(), 3);
            QCOMPARE(client.queuedCount(), 0);
        } else {
            QCOMPARE(server.bodies.size(), 1);
            QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        }
    }

    void nothingWithoutAnEndpoint()
    {
        // The default build has no endpoint: signals are dropped, not kept.
        QVERIFY(HttpAnalyticsClient::builtInEndpoint().isEmpty());
        HttpAnalyticsClient client;
        AnalyticsConfiguration c = configuration(QUrl());
        c.server.reset();
        client.initialise(c);
        client.send("Quorvane.Plan.undone", {});
        client.flush();
        QCOMPARE(client.queuedCount(), 0);
    }

    void debugBuildsSendOnlyWhenAllowed()
    {
#ifdef NDEBUG
        QSKIP("a release build always sends");
#else
        CollectingServer server;
        QVERIFY(server.listen());
        HttpAnalyticsClient client;
        AnalyticsConfiguration c = configuration(server.url());
        c.sendsFromDebugBuilds = false;
        client.initialise(c);
        client.send("Quorvane.Plan.undone", {});
        client.flush();
        QTest::qWait(200);
        QVERIFY(server.bodies.isEmpty());
        QCOMPARE(client.queuedCount(), 0);
#endif
    }

    void sessionStartAndTermination()
    {
        CollectingServer server;
        QVERIFY(server.listen());
        HttpAnalyticsClient client;
        AnalyticsConfiguration c = configuration(server.url());
        c.sendsSessionStart = true;
        client.initialise(c);
        client.send("Quorvane.Plan.undone", {});
        client.terminate(); // what it holds goes
        QTRY_COMPARE(server.bodies.size(), 1);
        QCOMPARE(typesIn(server.bodies.first()),
                 QStringList({"Quorvane.Session.started", "Quorvane.Plan.undone"}));
        client.send("Quorvane.Plan.undone", {});
        QCOMPARE(client.queuedCount(), 0); // stopped
    }
};

QTEST_GUILESS_MAIN(TestAnalyticsClient)
#include "tst_analytics_client.moc"
