#pragma once

#include "platform/AnalyticsClient.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace quorvane::platform {

// Sends usage signals over HTTPS in batches: a POST of a JSON object with the application, the
// hashed user, the session and the signals. A batch goes when 20 signals wait, once a minute, and
// on flush. A batch the server did not take stays queued for the next try (the oldest are dropped
// past 1000), so a server that is down loses nothing and never holds the interface up.
//
// With no endpoint (neither the configuration's nor one set when building), and in a debug build
// unless the configuration allows it, nothing is ever sent and nothing is kept.
class HttpAnalyticsClient final : public QObject, public AnalyticsClient
{
    Q_OBJECT
public:
    static constexpr int batchSize = 20;
    static constexpr int maxQueued = 1000;

    explicit HttpAnalyticsClient(QObject* parent = nullptr);
    ~HttpAnalyticsClient() override;

    void initialise(const AnalyticsConfiguration& configuration) override;
    void send(const QString& name, const QMap<QString, QString>& parameters) override;
    void flush() override;
    void terminate() override;
    // At the quit, where the event loop no longer runs: sends what is held and waits for the
    // answers, at most `bound`, running the network meanwhile. What is not delivered by then is
    // lost with the process. Whether everything was delivered.
    bool finishSending(std::chrono::milliseconds bound);

    // The endpoint set when building, empty when none was.
    static QUrl builtInEndpoint();
    int queuedCount() const { return m_queue.size(); }

signals:
    // A batch was answered: `delivered` is false when it stays queued.
    void batchFinished(bool delivered);

private:
    bool sends() const;
    void finished(QNetworkReply* reply, const QList<QJsonObject>& batch);

    QNetworkAccessManager* m_network;
    QTimer* m_timer;
    AnalyticsConfiguration m_configuration;
    bool m_active = false;
    QUrl m_endpoint;
    QString m_user;    // the salted hash of the default user
    QString m_session; // a new identifier at every start
    QList<QJsonObject> m_queue;
    QPointer<QNetworkReply> m_inFlight;
};

} // namespace quorvane::platform
