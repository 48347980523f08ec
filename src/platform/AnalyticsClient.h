#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

namespace quorvane::platform {

// How the analytics client is set up each time it starts.
struct AnalyticsConfiguration
{
    QString appID;
    QString salt;               // mixed into the hash of the user identifier
    std::optional<QUrl> server; // none: the client's own endpoint
    QString defaultUser;        // an opaque identifier of the installation, sent hashed
    bool sendsSessionStart = true;
    bool collectsSessionStatistics = true;
    bool sendsFromDebugBuilds = false;

    friend bool operator==(const AnalyticsConfiguration&, const AnalyticsConfiguration&) = default;
};

// Where usage signals go: named signals with text parameters, batched and sent by the client on
// its own. Main thread; nothing here blocks on the network.
class AnalyticsClient
{
public:
    virtual ~AnalyticsClient() = default;
    virtual void initialise(const AnalyticsConfiguration& configuration) = 0;
    virtual void send(const QString& name, const QMap<QString, QString>& parameters) = 0;
    // Sends what the client holds now.
    virtual void flush() = 0;
    // Stops the client, so that a new configuration can follow; what it still holds is flushed.
    virtual void terminate() = 0;
};

} // namespace quorvane::platform
