#pragma once

#include "platform/FileManagerSelection.h"

#include <QDBusConnection>
#include <QMap>
#include <chrono>

namespace quorvane::platform {

// The folder of the file manager's one window, from the `OpenWindowsWithLocations` property of
// `org.freedesktop.FileManager1` (a map from each window to the locations of its tabs, which the
// GNOME file manager publishes). One window showing one local folder gives that folder; no file
// manager on the bus, one that does not publish the property, several windows or tabs, or a
// location that is no local folder give `unavailable`. A file manager that is not running is not
// started to be asked.
class FileManager1Selection final : public FileManagerSelection
{
public:
    explicit FileManager1Selection(QDBusConnection connection = QDBusConnection::sessionBus(),
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5));

    void read(const QObject* context, std::function<void(const Outcome&)> done) override;

    // The reading that the property's value gives.
    static Outcome fromLocations(const QMap<QString, QStringList>& windows);

private:
    QDBusConnection m_connection;
    std::chrono::milliseconds m_timeout;
};

} // namespace quorvane::platform
