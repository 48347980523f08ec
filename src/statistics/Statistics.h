#pragma once

#include "platform/AnalyticsClient.h"
#include "statistics/StatisticsEvent.h"

#include <QDateTime>
#include <QUrl>
#include <functional>
#include <optional>

class QSettings;

namespace quorvane {

// Anonymous usage events, sent only with the user's consent: usage statistics for every event but
// errors, error reports for errors. Counts travel as ranges. One per process, main thread.
class Statistics
{
public:
    struct Consent
    {
        bool usage = false;
        bool errorReports = false;
        friend bool operator==(const Consent&, const Consent&) = default;
    };
    struct Settings
    {
        QString appID;              // fixed at build time; empty: the client never runs
        QString salt;               // fixed at build time
        std::optional<QUrl> server; // none: the client's own endpoint
        bool sendsFromDebugBuilds = false;
        QSettings* defaults = nullptr; // where the installation identifier lives
    };

    // `now` gives the date for the installation identifier (tests fix it).
    explicit Statistics(
        platform::AnalyticsClient& client,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

    // Starts, reconfigures or stops the client to match the consent. A change of the error-reports
    // consent alone takes effect at once without restarting the client; a change of the usage
    // consent restarts it, so that its session settings follow.
    void configure(const Consent& consent, const Settings& settings);
    // Reports the event when configured and allowed; otherwise drops it.
    void send(const StatisticsEvent& event);
    void flush();
    void stop();

    bool isConfigured() const { return m_isConfigured; }
    Consent consent() const { return m_consent; }

private:
    platform::AnalyticsClient& m_client;
    std::function<QDateTime()> m_now;
    bool m_isConfigured = false;
    Consent m_consent;
};

} // namespace quorvane
