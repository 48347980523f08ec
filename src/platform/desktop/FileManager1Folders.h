#pragma once

#include <QDBusConnection>
#include <QString>

namespace quorvane::platform {

// Shows folders through `org.freedesktop.FileManager1` (`ShowFolders`), which starts the file
// manager when needed and brings its window forward. Where nobody provides the service, the folder
// opens with `xdg-open`, in whatever the desktop opens folders with.
class FileManager1Folders
{
public:
    explicit FileManager1Folders(QDBusConnection connection = QDBusConnection::sessionBus());

    // Asks and returns at once; a failure is only logged: the rosette opens all the same.
    void show(const QString& folder) const;

private:
    QDBusConnection m_connection;
};

} // namespace quorvane::platform
