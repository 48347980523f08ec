#include "platform/desktop/PortalFolderChooser.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QUrl>

namespace quorvane::platform {

namespace {

const QString portalFolderChooserService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalFolderChooserPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

PortalFolderChooser::PortalFolderChooser(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

PortalFolderChooser::Answer PortalFolderChooser::choose(const QString& parentWindow, const QString& title,
                                                        const QString& acceptLabel,
                                                        const std::optional<QString>& current, bool multiple)
{
    if (!m_bus.isConnected())
        return {};
    // The answer comes on a request object whose portalFolderChooserPath the token fixes; listened to before
    // asking.
    const QString token = QStringLiteral("quorvane_folder%1").arg(++m_requests);
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString request = QStringLiteral("%1/request/%2/%3").arg(portalFolderChooserPath, sender, token);
    const auto listen = [this](const QString& at, bool on) {
        if (on)
            m_bus.connect(portalFolderChooserService, at, requestInterface, QStringLiteral("Response"), this,
                          SLOT(responded(uint, QVariantMap)));
        else
            m_bus.disconnect(portalFolderChooserService, at, requestInterface, QStringLiteral("Response"),
                             this, SLOT(responded(uint, QVariantMap)));
    };
    listen(request, true);
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("directory"), true},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), multiple},
                        {QStringLiteral("accept_label"), acceptLabel}};
    if (current) {
        // A portalFolderChooserPath as bytes ending with a zero, as the portal reads it.
        QByteArray bytes = QFile::encodeName(*current);
        bytes.append('\0');
        options.insert(QStringLiteral("current_folder"), bytes);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(portalFolderChooserService, portalFolderChooserPath,
                                                       interface, QStringLiteral("OpenFile"));
    call << parentWindow << title << options;

    m_answer.reset();
    QEventLoop loop;
    m_loop = &loop;
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call));
    connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusPendingReply<QDBusObjectPath> reply = watcher;
        if (reply.isError()) {
            m_answer = Answer{};
            loop.quit();
        } else if (reply.value().path() != request) {
            // An older portal names its own request object.
            listen(request, false);
            request = reply.value().path();
            listen(request, true);
        }
    });
    while (!m_answer)
        loop.exec();
    m_loop = nullptr;
    listen(request, false);
    return *std::exchange(m_answer, std::nullopt);
}

void PortalFolderChooser::responded(uint response, const QVariantMap& results)
{
    Answer answer{Outcome::cancelled, {}};
    if (response == 0) {
        // Only folders of this computer are taken; none of them reads as a cancel.
        QStringList folders;
        for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
            const QUrl url(uri);
            if (url.isLocalFile())
                folders.append(QDir::cleanPath(url.toLocalFile()));
        }
        if (!folders.isEmpty())
            answer = {Outcome::chosen, folders};
    } else if (response != 1) {
        // The portal failed on its side: another chooser may do better.
        answer = {};
    }
    m_answer = answer;
    if (m_loop)
        m_loop->quit();
}

} // namespace quorvane::platform
