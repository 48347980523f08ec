/*
 * Keeps one online flag up to date from Qt's reachability reports. The constructor only queues
 * follow(), which finds the backend, subscribes to its changes and feeds its present state through
 * the same update() as later ones. When follow() returns early, the flag keeps its initial true.
 */
#include "platform/network/NetworkConnectivity.h"

#include "platform/StartupWork.h"

namespace quorvane::platform {

NetworkConnectivity::NetworkConnectivity(QObject* parent)
    : Connectivity(parent)
{
    // Finding the backend loads every network information plug-in of Qt (GLib's brings GIO) and
    // asks NetworkManager on the bus: after the tray icon shows.
    StartupWork::add(this, [this] { follow(); });
}

void NetworkConnectivity::follow()
{
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
        return;
    connect(information, &QNetworkInformation::reachabilityChanged, this, &NetworkConnectivity::update);
    update(information->reachability());
}

bool NetworkConnectivity::countsAsOnline(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
    case QNetworkInformation::Reachability::Online:
        return true;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return false;
    }
    // Reached only by a value outside the cases above, which counts as online like an unknown
    // state.
    return true;
}

void NetworkConnectivity::update(QNetworkInformation::Reachability reachability)
{
    const bool online = countsAsOnline(reachability);
    // exchange() gives the former value, so only a real change is announced: from the initial
    // true, Online emits nothing, Disconnected emits false, and Site after it emits nothing.
    if (m_online.exchange(online) != online)
        emit onlineChanged(online);
}

} // namespace quorvane::platform
