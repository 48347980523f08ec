#include "PrivateSessionBus.h"

#include <QDBusError>
#include <QFile>
#include <QUuid>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quorvane::test {

namespace {

// Anyone may own any name and call anyone; only the services of the folder given (%2) are activated.
constexpr char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  %2
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Whether a thread of this process is Qt's D-Bus thread (its name, cut to the kernel's 15 bytes).
bool qtDBusThreadRuns()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return false;
    bool runs = false;
    while (const dirent* task = ::readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "QDBusConnection") {
            runs = true;
            break;
        }
    }
    ::closedir(tasks);
    return runs;
}

// At exit Qt ends its D-Bus thread from a destructor that waits for the thread's event loop to end,
// not for the thread to be gone: the leak check that follows could catch the thread still giving back
// its data, and report that data as lost. Registered before main, and so before the destructor (Qt
// registers it on its first connection), this runs after it and lets the thread end, two seconds at
// the most.
void letQtDBusThreadEnd()
{
    for (int waited = 0; waited < 2000 && qtDBusThreadRuns(); ++waited)
        ::usleep(1000);
}

[[maybe_unused]] const int qtDBusThreadAwaited = std::atexit(letQtDBusThreadEnd);

} // namespace

PrivateSessionBus::PrivateSessionBus(const QString& serviceFolder)
    : m_connectionName(QStringLiteral("private-session-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_connection(m_connectionName)
{
    const QString configPath = m_folder.filePath(QStringLiteral("session.conf"));
    QFile config(configPath);
    if (!m_folder.isValid() || !config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return;
    }
    const QString services = serviceFolder.isEmpty()
                                 ? QString()
                                 : QStringLiteral("<servicedir>%1</servicedir>").arg(serviceFolder);
    config.write(QString::fromLatin1(kConfig).arg(m_folder.path(), services).toUtf8());
    config.close();

    // Kept aside: as root the daemon complains that it cannot raise its descriptor limit.
    const QString logPath = m_folder.filePath(QStringLiteral("dbus-daemon.log"));
    m_daemon.setStandardErrorFile(logPath);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon does not start: ") + m_daemon.errorString();
        return;
    }
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(5000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty()) {
        QFile log(logPath);
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(log.readAll());
        return;
    }
    m_connection = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!m_connection.isConnected())
        m_error = QStringLiteral("cannot connect to the private bus: ") + m_connection.lastError().message();
}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

} // namespace quorvane::test
