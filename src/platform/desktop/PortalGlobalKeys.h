#pragma once

#include "platform/GlobalKeys.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QVariantMap>

namespace quorvane::platform {

// Global keys asked of the desktop's GlobalShortcuts portal, as Wayland desktops offer them. The
// desktop decides: it may ask the user to confirm or change each key, so a key asked for counts
// as held and a taken combination is never reported. Keys that come and go for a toast's time are
// not asked for, since each would ask the user again. Main thread only.
class PortalGlobalKeys final : public GlobalKeys
{
    Q_OBJECT
public:
    // Opens a session with the portal on `bus`; keys asked for before it opens are bound then.
    explicit PortalGlobalKeys(QDBusConnection bus, QObject* parent = nullptr);

    Capabilities capabilities() const override;
    Outcome grab(quint32 id, int keyCode, Shortcut::Modifiers modifiers, const QString& description) override;
    void release(quint32 id) override;

    // The trigger the desktop is offered for a combination, in the shortcut notation of the
    // freedesktop specifications ("CTRL+ALT+space"); empty for a key without a name there.
    static QString preferredTrigger(int keyCode, Shortcut::Modifiers modifiers);

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    // The timestamp and the options that follow are not needed.
    void shortcutActivated(const QDBusObjectPath& session, const QString& shortcut);

private:
    struct Wanted
    {
        QString trigger;
        QString description;
    };

    void bind();

    QDBusConnection m_bus;
    QString m_session;
    QHash<quint32, Wanted> m_wanted;
    int m_requests = 0;
};

} // namespace quorvane::platform
