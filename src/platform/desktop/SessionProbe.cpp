#include "platform/desktop/SessionProbe.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace quorvane::platform {

namespace {

constexpr int probeTimeoutMs = 400;

} // namespace

SessionInfo SessionProbe::known(const QString& qtPlatform, bool hasTray,
                                const QProcessEnvironment& environment)
{
    SessionInfo info;
    info.qtPlatform = qtPlatform;
    info.sessionType = environment.value(QStringLiteral("XDG_SESSION_TYPE"));
    info.currentDesktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    info.hasTray = hasTray;
    return info;
}

SessionInfo SessionProbe::probe(const QString& qtPlatform, bool hasTray,
                                const QProcessEnvironment& environment)
{
    SessionInfo info = known(qtPlatform, hasTray, environment);
    info.hasGlobalShortcutsPortal = hasGlobalShortcutsPortal();
    info.hasFileManager1 = hasFileManager1();
    info.hasFileIndex = hasFileIndex();
    return info;
}

bool SessionProbe::hasGlobalShortcutsPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The portal front-end answers for every interface it knows; the version property exists only
    // where a back-end implements global shortcuts.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, probeTimeoutMs);
    return reply.isValid() && reply.value().variant().toUInt() > 0;
}

bool SessionProbe::hasFileManager1()
{
    return answersOrCanStart(QStringLiteral("org.freedesktop.FileManager1"));
}

bool SessionProbe::hasFileIndex()
{
    return answersOrCanStart(QStringLiteral("org.freedesktop.Tracker3.Miner.Files"));
}

bool SessionProbe::answersOrCanStart(const QString& name)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const auto askTheBus = [](const QString& method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                              QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus"), method);
    };
    QDBusMessage hasOwner = askTheBus(QStringLiteral("NameHasOwner"));
    hasOwner << name;
    const QDBusReply<bool> owned = bus.call(hasOwner, QDBus::Block, probeTimeoutMs);
    if (owned.isValid() && owned.value())
        return true;
    const QDBusReply<QStringList> activatable =
        bus.call(askTheBus(QStringLiteral("ListActivatableNames")), QDBus::Block, probeTimeoutMs);
    return activatable.isValid() && activatable.value().contains(name);
}

} // namespace quorvane::platform
