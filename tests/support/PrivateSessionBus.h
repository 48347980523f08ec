#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorvane::test {

// A session bus of our own: a dbus-daemon that knows no activatable service but those described in
// `serviceFolder` (none when empty), so nothing on the machine's bus (a portal, a file manager, a
// tray host) answers the programs started on it. Stopped with the object.
class PrivateSessionBus
{
public:
    explicit PrivateSessionBus(const QString& serviceFolder = {});
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False when the daemon could not start; error() says why.
    bool isValid() const { return !m_address.isEmpty() && m_connection.isConnected(); }
    QString error() const { return m_error; }
    // What DBUS_SESSION_BUS_ADDRESS must say for a child process to use this bus.
    QString address() const { return m_address; }
    // This process's own connection to the bus.
    QDBusConnection connection() const { return m_connection; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_error;
};

} // namespace quorvane::test
