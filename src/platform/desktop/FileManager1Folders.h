#pragma once

#include "platform/FileRevealer.h"

#include <QDBusConnection>
#include <QString>

namespace quorvane::platform {

// Shows folders through `org.freedesktop.FileManager1` (`ShowFolders`), and reveals a file with
// `ShowItems` (its folder's window with the file selected); the service starts the file manager
// when needed and brings its window forward. Where nobody provides the service or the call fails,
// the folder (a revealed file's parent folder) opens with `xdg-open`, in whatever the desktop opens
// folders with.
class FileManager1Folders final : public FileRevealer
{
public:
    explicit FileManager1Folders(QDBusConnection connection = QDBusConnection::sessionBus());

    // Asks and returns at once; a failure is only logged: the rosette opens all the same.
    void show(const QString& folder) const;
    void reveal(const QString& file) override;
    void revealFiles(const QStringList& files) override;

private:
    void ask(const QString& method, const QStringList& items, const QString& folder) const;

    QDBusConnection m_connection;
};

} // namespace quorvane::platform
