#include "platform/network/HttpAnalyticsClient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUuid>

#ifndef QUORVANE_ANALYTICS_ENDPOINT
#define QUORVANE_ANALYTICS_ENDPOINT ""
#endif

namespace quorvane::platform {

HttpAnalyticsClient::HttpAnalyticsClient(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(60 * 1000);
    connect(m_timer, &QTimer::timeout, this, &HttpAnalyticsClient::flush);
}

HttpAnalyticsClient::~HttpAnalyticsClient() = default;

QUrl HttpAnalyticsClient::builtInEndpoint()
{
    return QUrl(QStringLiteral(QUORVANE_ANALYTICS_ENDPOINT));
}

void HttpAnalyticsClient::initialise(const AnalyticsConfiguration& configuration)
{
    m_configuration = configuration;
    m_endpoint = configuration.server.value_or(builtInEndpoint());
    m_user = QString::fromLatin1(
        QCryptographicHash::hash((configuration.salt + configuration.defaultUser).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex());
    m_session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_active = true;
    if (!sends()) {
        m_queue.clear();
        return;
    }
    m_timer->start();
    if (configuration.sendsSessionStart)
        send(QStringLiteral("Quorvane.Session.started"), {});
}

bool HttpAnalyticsClient::sends() const
{
#ifndef NDEBUG
    if (!m_configuration.sendsFromDebugBuilds)
        return false;
#endif
    return m_active && m_endpoint.isValid() && !m_endpoint.isEmpty() && !m_configuration.appID.isEmpty();
}

void HttpAnalyticsClient::send(const QString& name, const QMap<QString, QString>& parameters)
{
    if (!sends())
        return;
    QJsonObject values;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        values.insert(it.key(), it.value());
    m_queue.append(
        QJsonObject{{QStringLiteral("type"), name},
                    {QStringLiteral("parameters"), values},
                    {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    if (m_queue.size() > maxQueued)
        m_queue.remove(0, m_queue.size() - maxQueued);
    if (m_queue.size() >= batchSize)
        flush();
}

void HttpAnalyticsClient::flush()
{
    if (!sends() || m_queue.isEmpty() || m_inFlight)
        return;
    const QList<QJsonObject> batch = m_queue.mid(0, batchSize);
    m_queue.remove(0, batch.size());
    QJsonArray signalsArray;
    for (const QJsonObject& signal : batch)
        signalsArray.append(signal);
    QJsonObject body{{QStringLiteral("appID"), m_configuration.appID},
                     {QStringLiteral("user"), m_user},
                     {QStringLiteral("session"), m_session},
                     {QStringLiteral("signals"), signalsArray}};
    if (!m_configuration.collectsSessionStatistics)
        body.remove(QStringLiteral("session"));
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(15 * 1000);
    QNetworkReply* reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    m_inFlight = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, batch] { finished(reply, batch); });
}

void HttpAnalyticsClient::finished(QNetworkReply* reply, const QList<QJsonObject>& batch)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool delivered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (m_inFlight == reply)
        m_inFlight = nullptr;
    if (!delivered) {
        // Kept for the next try, ahead of what came since.
        m_queue = batch + m_queue;
        if (m_queue.size() > maxQueued)
            m_queue.remove(0, m_queue.size() - maxQueued);
    }
    emit batchFinished(delivered);
    if (delivered && m_queue.size() >= batchSize)
        flush();
}

bool HttpAnalyticsClient::finishSending(std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    flush();
    bool failed = false;
    while (m_inFlight && !failed && !deadline.hasExpired()) {
        QEventLoop wait;
        QTimer::singleShot(int(deadline.remainingTime()), &wait, &QEventLoop::quit);
        connect(this, &HttpAnalyticsClient::batchFinished, &wait, [&wait, &failed](bool delivered) {
            failed = !delivered;
            wait.quit();
        });
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // A batch of fewer than 20 signals is not sent on by the answer to the one before.
        if (!failed)
            flush();
    }
    return !m_inFlight && m_queue.isEmpty();
}

void HttpAnalyticsClient::terminate()
{
    flush();
    m_timer->stop();
    m_active = false;
}

} // namespace quorvane::platform
