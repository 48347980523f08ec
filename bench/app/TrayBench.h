#pragma once

// What the benchmarks that start the application next to their own tray host share.

#include "PrivateSessionBus.h"
#include "StatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace quorvane::bench {

// Runs the event loop until `done` holds or `timeoutMs` passes; whether it holds.
template <typename Done>
bool serveUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct Summary
{
    double min, median, max;
};

inline Summary summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

// The environment of a program started as a user of its own: `home` and `runtime` as its home and
// runtime folders, the private bus at `busAddress` as its session bus, on the X11 platform, with no
// desktop named.
inline QProcessEnvironment userEnvironment(const QString& home, const QString& runtime,
                                           const QString& busAddress)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_CURRENT_DESKTOP",
          "XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

// Whether the private bus runs and `watcher` is the tray host on it; says why not.
inline bool hostTray(const test::PrivateSessionBus& bus, test::StatusNotifierWatcher& watcher)
{
    if (!bus.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(bus.error()));
        return false;
    }
    if (!watcher.registerOn(bus.connection())) {
        std::fprintf(stderr, "cannot register the tray host\n");
        return false;
    }
    return true;
}

} // namespace quorvane::bench
