#pragma once

#include "platform/Connectivity.h"

#include <QNetworkInformation>
#include <atomic>

namespace quorvane::platform {

// Connectivity as the desktop's network service tells it, through Qt's default network
// information backend (NetworkManager on most desktops), loaded as the event loop first turns.
// Until then, where no backend loads, or where the backend cannot tell reachability, the computer
// counts as online.
class NetworkConnectivity final : public Connectivity
{
    Q_OBJECT
public:
    // After the application object exists, on its thread.
    explicit NetworkConnectivity(QObject* parent = nullptr);

    bool isOnline() const override { return m_online.load(std::memory_order_relaxed); }

    // Only the Internet counts: a local network or a site's network without it is offline, and an
    // unknown state is online.
    static bool countsAsOnline(QNetworkInformation::Reachability reachability);

private:
    void follow();
    void update(QNetworkInformation::Reachability reachability);

    std::atomic<bool> m_online{true};
};

} // namespace quorvane::platform
