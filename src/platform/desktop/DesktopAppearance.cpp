#include "platform/desktop/DesktopAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

namespace quorvane::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");

// The portal wraps values in variants, sometimes twice (the older Read method); D-Bus structures
// arrive as QDBusArgument.
QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<uint> unsignedValue(const QVariantMap& values, const QString& key)
{
    const QVariant value = unwrapped(values.value(key));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional<uint>(number) : std::nullopt;
}

std::optional<bool> boolValue(const QVariantMap& values, const QString& key)
{
    const QVariant value = unwrapped(values.value(key));
    if (!value.isValid() || value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

QString stringValue(const QVariantMap& values, const QString& key)
{
    return unwrapped(values.value(key)).toString();
}

} // namespace

const QStringList& DesktopAppearance::namespaces()
{
    static const QStringList list{kAppearance, kGnomeInterface, kGnomeA11y};
    return list;
}

DesktopAppearance::DesktopAppearance(QObject* parent)
    : DesktopAppearance(QDBusConnection::sessionBus(), parent)
{
}

DesktopAppearance::DesktopAppearance(const QDBusConnection& bus, QObject* parent)
    : Appearance(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readAll();
}

void DesktopAppearance::readAll()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ReadAll"));
    call << namespaces();
    // Asked once, at start: a portal that is slow to start must not hold the interface for long.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 1500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    const auto argument = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    Namespaces values;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString group;
        QVariantMap entries;
        argument.beginMapEntry();
        argument >> group >> entries;
        argument.endMapEntry();
        values.insert(group, entries);
    }
    argument.endMap();
    m_values = values;
    setSettings(settingsFrom(m_values));
}

void DesktopAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (!namespaces().contains(group))
        return;
    m_values[group].insert(key, value.variant());
    setSettings(settingsFrom(m_values));
}

Appearance::Settings DesktopAppearance::settingsFrom(const Namespaces& values)
{
    const QVariantMap appearance = values.value(kAppearance);
    const QVariantMap gnome = values.value(kGnomeInterface);
    const QVariantMap a11y = values.value(kGnomeA11y);
    const QString theme = stringValue(gnome, QStringLiteral("gtk-theme"));

    // The portal's colour scheme: 1 prefers dark, 2 prefers light, 0 states no preference, which
    // leaves the choice to GNOME's own setting and theme.
    bool dark = false;
    const auto scheme = unsignedValue(appearance, QStringLiteral("color-scheme"));
    if (scheme == 1u)
        dark = true;
    else if (scheme == 2u)
        dark = false;
    else if (stringValue(gnome, QStringLiteral("color-scheme")) == QLatin1String("prefer-dark"))
        dark = true;
    else
        dark = theme.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive) ||
               theme.compare(QLatin1String("HighContrastInverse"), Qt::CaseInsensitive) == 0;

    const bool highContrastTheme = theme.startsWith(QLatin1String("HighContrast"), Qt::CaseInsensitive);

    Settings settings;
    if (highContrastTheme)
        settings.colorScheme = dark ? ColorScheme::highContrastDark : ColorScheme::highContrastLight;
    else
        settings.colorScheme = dark ? ColorScheme::dark : ColorScheme::light;
    settings.increasedContrast = unsignedValue(appearance, QStringLiteral("contrast")) == 1u ||
                                 boolValue(a11y, QStringLiteral("high-contrast")).value_or(false);
    settings.reduceMotion = unsignedValue(appearance, QStringLiteral("reduced-motion")) == 1u ||
                            !boolValue(gnome, QStringLiteral("enable-animations")).value_or(true);
    settings.reduceTransparency = true;
    return settings;
}

} // namespace quorvane::platform
