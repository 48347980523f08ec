#pragma once

#include "platform/desktop/Appearance.h"

#include <QDBusConnection>
#include <QMap>
#include <QVariantMap>

class QDBusVariant;

namespace quorvane::platform {

// The appearance the desktop asks for, read from the desktop portal's settings
// (org.freedesktop.portal.Settings): the "org.freedesktop.appearance" namespace (color-scheme,
// contrast, reduced-motion) and, where the portal publishes them, GNOME's interface settings
// (color-scheme, gtk-theme, enable-animations, high-contrast). Follows the portal's SettingChanged
// signal. Without a session bus or a portal it keeps light, normal contrast and motion on.
class DesktopAppearance final : public Appearance
{
    Q_OBJECT
public:
    // Values by namespace, then by key, as the portal's ReadAll answers them.
    using Namespaces = QMap<QString, QVariantMap>;

    explicit DesktopAppearance(QObject* parent = nullptr);
    // Reads from the portal on the given bus (tests use a private bus).
    DesktopAppearance(const QDBusConnection& bus, QObject* parent = nullptr);

    // The settings that the given portal values describe; absent values take the defaults.
    static Settings settingsFrom(const Namespaces& values);

    static const QStringList& namespaces();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readAll();

    QDBusConnection m_bus;
    Namespaces m_values;
};

} // namespace quorvane::platform
