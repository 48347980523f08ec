#include "statistics/Statistics.h"

#include "statistics/InstallationIdentifier.h"

namespace quorvane {

Statistics::Statistics(platform::AnalyticsClient& client, std::function<QDateTime()> now)
    : m_client(client)
    , m_now(std::move(now))
{
}

void Statistics::configure(const Consent& consent, const Settings& settings)
{
    const bool shouldRun = (consent.usage || consent.errorReports) && !settings.appID.isEmpty();
    if (m_isConfigured && shouldRun && consent.usage == m_consent.usage) {
        m_consent = consent;
        return;
    }
    if (m_isConfigured)
        m_client.terminate();
    m_isConfigured = false;
    m_consent = {};
    if (!shouldRun)
        return;

    platform::AnalyticsConfiguration configuration;
    configuration.appID = settings.appID;
    configuration.salt = settings.salt;
    configuration.server = settings.server;
    if (settings.defaults)
        configuration.defaultUser = InstallationIdentifier::current(*settings.defaults, m_now());
    configuration.sendsSessionStart = consent.usage;
    configuration.collectsSessionStatistics = consent.usage;
    configuration.sendsFromDebugBuilds = settings.sendsFromDebugBuilds;
    m_client.initialise(configuration);
    m_isConfigured = true;
    m_consent = consent;
}

void Statistics::send(const StatisticsEvent& event)
{
    if (!m_isConfigured)
        return;
    if (event.isErrorReport() ? !m_consent.errorReports : !m_consent.usage)
        return;
    const StatisticsEvent::Signal signal = event.signal();
    m_client.send(signal.name, signal.parameters);
}

void Statistics::flush()
{
    if (m_isConfigured)
        m_client.flush();
}

void Statistics::stop()
{
    if (m_isConfigured)
        m_client.terminate();
    m_isConfigured = false;
    m_consent = {};
}

} // namespace quorvane
