#include "platform/desktop/PortalGlobalKeys.h"

#include "platform/KeyCode.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QHash>
#include <QStringList>

namespace quorvane::platform {

namespace {

const QString portalGlobalKeysService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalGlobalKeysPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalGlobalKeysInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString portalGlobalKeysRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString idPrefix = QStringLiteral("quorvane-");

// One shortcut of BindShortcuts: its id and its properties (a(sa{sv})).
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Key names of the freedesktop shortcut notation (XKB key names) for the keys whose name does not
// depend on the layout.
const QHash<int, QString>& keyNames()
{
    static const QHash<int, QString> names = [] {
        QHash<int, QString> table{
            {KeyCode::space, QStringLiteral("space")},      {KeyCode::escape, QStringLiteral("Escape")},
            {KeyCode::returnKey, QStringLiteral("Return")}, {KeyCode::tab, QStringLiteral("Tab")},
            {KeyCode::leftArrow, QStringLiteral("Left")},   {KeyCode::rightArrow, QStringLiteral("Right")},
            {KeyCode::downArrow, QStringLiteral("Down")},   {KeyCode::upArrow, QStringLiteral("Up")},
        };
        // Letters by their US positions, the layout the notation names them after.
        const char* letters = "asdfhgzxcv?bqweryt";
        for (int position = 0; letters[position] != '\0'; ++position) {
            if (letters[position] != '?')
                table.insert(position, QString(QLatin1Char(letters[position])));
        }
        const QList<std::pair<int, char>> more{{31, 'o'}, {32, 'u'}, {34, 'i'}, {35, 'p'}, {37, 'l'},
                                               {38, 'j'}, {40, 'k'}, {45, 'n'}, {46, 'm'}};
        for (const auto& [position, letter] : more)
            table.insert(position, QString(QLatin1Char(letter)));
        return table;
    }();
    return names;
}

} // namespace

} // namespace quorvane::platform

Q_DECLARE_METATYPE(quorvane::platform::PortalShortcut)

namespace quorvane::platform {

PortalGlobalKeys::PortalGlobalKeys(QDBusConnection bus, QObject* parent)
    : GlobalKeys(parent)
    , m_bus(std::move(bus))
{
    // Known by name before a slot that takes one is connected.
    qRegisterMetaType<QDBusObjectPath>();
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    m_bus.connect(portalGlobalKeysService, portalGlobalKeysPath, portalGlobalKeysInterface,
                  QStringLiteral("Activated"), this, SLOT(shortcutActivated(QDBusObjectPath, QString)));
    // The answer comes on a request object whose portalGlobalKeysPath the token fixes; listened to before
    // asking.
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString token = QStringLiteral("quorvane_session");
    m_bus.connect(portalGlobalKeysService,
                  QStringLiteral("%1/request/%2/%3").arg(portalGlobalKeysPath, sender, token),
                  portalGlobalKeysRequestInterface, QStringLiteral("Response"), this,
                  SLOT(sessionCreated(uint, QVariantMap)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalGlobalKeysService, portalGlobalKeysPath,
                                       portalGlobalKeysInterface, QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), QStringLiteral("quorvane")}};
    m_bus.asyncCall(call);
}

GlobalKeys::Capabilities PortalGlobalKeys::capabilities() const
{
    Capabilities capabilities;
    capabilities.grabsKeys = true;
    capabilities.needsApproval = true;
    return capabilities;
}

QString PortalGlobalKeys::preferredTrigger(int keyCode, Shortcut::Modifiers modifiers)
{
    QString key = keyNames().value(keyCode);
    if (key.isEmpty()) {
        const std::optional<QString> label = Shortcut::keyLabel(keyCode);
        if (!label || !label->startsWith(QLatin1Char('F')))
            return {};
        key = *label;
    }
    QStringList parts;
    if (modifiers & Shortcut::control)
        parts.append(QStringLiteral("CTRL"));
    if (modifiers & Shortcut::option)
        parts.append(QStringLiteral("ALT"));
    if (modifiers & Shortcut::shift)
        parts.append(QStringLiteral("SHIFT"));
    if (modifiers & Shortcut::command)
        parts.append(QStringLiteral("LOGO"));
    parts.append(key);
    return parts.join(QLatin1Char('+'));
}

GlobalKeys::Outcome PortalGlobalKeys::grab(quint32 id, int keyCode, Shortcut::Modifiers modifiers,
                                           const QString& description)
{
    m_wanted.insert(id, {preferredTrigger(keyCode, modifiers), description});
    bind();
    return Outcome::grabbed;
}

void PortalGlobalKeys::release(quint32 id)
{
    // The portal has no way to unbind; a released key's presses are dropped here.
    m_wanted.remove(id);
}

void PortalGlobalKeys::sessionCreated(uint response, const QVariantMap& results)
{
    if (response != 0)
        return;
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    m_session = handle.canConvert<QDBusObjectPath>() && !handle.value<QDBusObjectPath>().path().isEmpty()
                    ? handle.value<QDBusObjectPath>().path()
                    : handle.toString();
    bind();
}

void PortalGlobalKeys::bind()
{
    if (m_session.isEmpty() || m_wanted.isEmpty())
        return;
    QList<PortalShortcut> shortcuts;
    for (auto wanted = m_wanted.cbegin(); wanted != m_wanted.cend(); ++wanted) {
        QVariantMap properties{{QStringLiteral("description"), wanted->description}};
        if (!wanted->trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), wanted->trigger);
        shortcuts.append({idPrefix + QString::number(wanted.key()), properties});
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalGlobalKeysService, portalGlobalKeysPath,
                                       portalGlobalKeysInterface, QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{
                {QStringLiteral("handle_token"), QStringLiteral("quorvane_bind%1").arg(++m_requests)}};
    m_bus.asyncCall(call);
}

void PortalGlobalKeys::shortcutActivated(const QDBusObjectPath& session, const QString& shortcut)
{
    if (session.path() != m_session || !shortcut.startsWith(idPrefix))
        return;
    bool ok = false;
    const quint32 id = shortcut.mid(idPrefix.size()).toUInt(&ok);
    if (ok && m_wanted.contains(id))
        emit activated(id);
}

} // namespace quorvane::platform
