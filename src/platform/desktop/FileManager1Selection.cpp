#include "platform/desktop/FileManager1Selection.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace quorvane::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");

using Windows = QMap<QString, QStringList>;

// The window map of a property value as D-Bus delivers it (a{sas} inside the variant).
std::optional<Windows> windowsOf(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a{sas}"))
        return std::nullopt;
    Windows windows;
    argument >> windows;
    return windows;
}

// Calls `done` later on the context's thread, never from inside the caller.
void deliver(const QObject* context, std::function<void(const FileManagerSelection::Outcome&)> done,
             FileManagerSelection::Outcome outcome)
{
    QTimer::singleShot(0, context, [done = std::move(done), outcome] { done(outcome); });
}

} // namespace

FileManager1Selection::FileManager1Selection(QDBusConnection connection, std::chrono::milliseconds timeout)
    : m_connection(std::move(connection))
    , m_timeout(timeout)
{
    qDBusRegisterMetaType<Windows>();
}

FileManagerSelection::Outcome FileManager1Selection::fromLocations(const QMap<QString, QStringList>& windows)
{
    if (windows.size() != 1 || windows.first().size() != 1)
        return Failure::unavailable;
    const QUrl location(windows.first().first());
    if (!location.isLocalFile())
        return Failure::unavailable;
    const QString folder = QFileInfo(location.toLocalFile()).absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        return Failure::unavailable;
    return Reading{{}, folder};
}

void FileManager1Selection::read(const QObject* context, std::function<void(const Outcome&)> done)
{
    if (!m_connection.isConnected() || !m_connection.interface()) {
        deliver(context, std::move(done), Failure::unavailable);
        return;
    }
    // A file manager that does not run is not started by the question.
    const QDBusReply<bool> running = m_connection.interface()->isServiceRegistered(service);
    if (!running.isValid() || !running.value()) {
        deliver(context, std::move(done), Failure::unavailable);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << service << QStringLiteral("OpenWindowsWithLocations");
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(get, int(m_timeout.count())));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            const QDBusError::ErrorType type = reply.error().type();
            if (type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut)
                done(Failure::timedOut);
            // A file manager without the property: it publishes nothing.
            else if (type == QDBusError::InvalidArgs || type == QDBusError::UnknownProperty ||
                     type == QDBusError::UnknownInterface || type == QDBusError::UnknownObject ||
                     type == QDBusError::UnknownMethod)
                done(Failure::unavailable);
            else
                done(Failure::other);
            return;
        }
        const std::optional<Windows> windows = windowsOf(reply.value().variant());
        done(windows ? fromLocations(*windows) : Outcome(Failure::other));
    });
    // Without the context the watcher would stay: it goes with the context too.
    QObject::connect(context, &QObject::destroyed, watcher, &QObject::deleteLater);
}

} // namespace quorvane::platform
