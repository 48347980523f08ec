#include "app/ShortcutRoles.h"

#include "platform/GlobalKeys.h"
#include "ui/foundation/Wording.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSettings>

namespace quorvane {

using platform::Shortcut;

namespace {

QString settingsKey(ShortcutRole role)
{
    return role == ShortcutRole::rosace ? QStringLiteral("raccourci") : QStringLiteral("raccourciChercher");
}

const Shortcut& defaultShortcut(ShortcutRole role)
{
    return role == ShortcutRole::rosace ? Shortcut::defaultRosace() : Shortcut::defaultSearch();
}

ShortcutRole otherRole(ShortcutRole role)
{
    return role == ShortcutRole::rosace ? ShortcutRole::search : ShortcutRole::rosace;
}

// The same keys pressed, whatever the label: what the global keys hold.
bool sameCombination(const Shortcut& a, const Shortcut& b)
{
    return a.keyCode == b.keyCode && a.modifiers == b.modifiers;
}

} // namespace

ShortcutRoles::ShortcutRoles(HotKeys& hotKeys, QSettings* settings, QObject* parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_settings(settings)
    , m_rosace{loadShortcut(ShortcutRole::rosace, settings), {}, {}, Problem::none, {}}
    , m_search{loadShortcut(ShortcutRole::search, settings), {}, {}, Problem::none, {}}
{
}

Shortcut ShortcutRoles::loadShortcut(ShortcutRole role, const QSettings* settings)
{
    if (!settings)
        return defaultShortcut(role);
    const QVariant stored = settings->value(settingsKey(role));
    if (stored.typeId() != QMetaType::QByteArray)
        return defaultShortcut(role);
    const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray());
    if (!document.isObject())
        return defaultShortcut(role);
    return Shortcut::fromJson(document.object()).value_or(defaultShortcut(role));
}

ShortcutRoles::Role& ShortcutRoles::role(ShortcutRole which)
{
    return which == ShortcutRole::rosace ? m_rosace : m_search;
}

const ShortcutRoles::Role& ShortcutRoles::role(ShortcutRole which) const
{
    return which == ShortcutRole::rosace ? m_rosace : m_search;
}

const Shortcut& ShortcutRoles::shortcut(ShortcutRole which) const
{
    return role(which).shortcut;
}

const std::optional<QString>& ShortcutRoles::shortcutError(ShortcutRole which) const
{
    return role(which).error;
}

std::optional<HotKeys::Registration> ShortcutRoles::registration(ShortcutRole which) const
{
    return role(which).registration;
}

void ShortcutRoles::setRoleShortcut(ShortcutRole which, const Shortcut& shortcut)
{
    if (role(which).shortcut == shortcut)
        return;
    role(which).shortcut = shortcut;
    emit shortcutChanged(which);
}

void ShortcutRoles::setShortcutError(const std::optional<QString>& error, ShortcutRole which)
{
    setProblem(which, error ? Problem::given : Problem::none, error);
}

void ShortcutRoles::setProblem(ShortcutRole which, Problem problem, const std::optional<QString>& error,
                               const Shortcut& refusedShortcut)
{
    Role& changed = role(which);
    changed.problem = problem;
    changed.refusedShortcut = refusedShortcut;
    if (changed.error == error)
        return;
    changed.error = error;
    emit shortcutErrorChanged(which);
}

void ShortcutRoles::otherRoleMoved(ShortcutRole which, const Shortcut& given)
{
    const Role& kept = role(which);
    if (kept.problem != Problem::refused && kept.problem != Problem::usedByOther)
        return;
    // Refused for a combination that the other role held and holds no more.
    const Shortcut& now = role(otherRole(which)).shortcut;
    if (!sameCombination(kept.refusedShortcut, given) || sameCombination(kept.refusedShortcut, now))
        return;
    // The other role's new key registered: the desktop lends keys, and only one held elsewhere can
    // be wrong.
    if (kept.registration)
        setProblem(which, Problem::none, std::nullopt);
    else
        setProblem(which, Problem::keyTaken, Wording::shortcutTaken(kept.shortcut.displayString()));
}

void ShortcutRoles::registerShortcuts()
{
    const bool grabsKeys = m_hotKeys.keys().capabilities().grabsKeys;
    for (const ShortcutRole which : {ShortcutRole::rosace, ShortcutRole::search}) {
        if (!grabsKeys) {
            // Nothing to try: the desktop's own shortcut settings can start us instead.
            setProblem(which, Problem::noGlobalKeys,
                       Wording::globalKeysUnavailable(which == ShortcutRole::search));
            continue;
        }
        const Shortcut wanted = role(which).shortcut;
        // The same candidate may come twice; it is tried again all the same.
        QList<Shortcut> candidates{wanted, defaultShortcut(which)};
        if (which == ShortcutRole::rosace)
            candidates.append(Shortcut::fallbackRosace());
        bool registered = false;
        for (const Shortcut& candidate : std::as_const(candidates)) {
            if (!registerShortcut(candidate, which))
                continue;
            registered = true;
            setRoleShortcut(which, candidate);
            if (candidate == wanted)
                setProblem(which, Problem::none, std::nullopt);
            else
                setProblem(which, Problem::fallback,
                           Wording::shortcutFallback(wanted.displayString(), candidate.displayString()));
            break;
        }
        if (!registered)
            setProblem(which, Problem::keyTaken, Wording::shortcutTaken(wanted.displayString()));
    }
}

bool ShortcutRoles::registerShortcut(const Shortcut& shortcut, ShortcutRole which)
{
    QPointer<ShortcutRoles> weak(this);
    const QString description = which == ShortcutRole::rosace
                                    ? tr("Ouvrir ou fermer la rosace")
                                    : tr("Ouvrir ou fermer la recherche de fichiers");
    const std::optional<HotKeys::Registration> registration = m_hotKeys.registerKey(
        shortcut.keyCode, shortcut.modifiers,
        [weak, which] {
            if (weak)
                emit weak->activated(which);
        },
        description);
    if (!registration)
        return false;
    role(which).registration = registration;
    emit registrationsChanged();
    // The role's own key, held elsewhere until now, is the role's again.
    if (role(which).problem == Problem::keyTaken && shortcut == role(which).shortcut)
        setProblem(which, Problem::none, std::nullopt);
    return true;
}

void ShortcutRoles::unregisterShortcut(ShortcutRole which)
{
    std::optional<HotKeys::Registration>& registration = role(which).registration;
    if (!registration)
        return;
    m_hotKeys.unregister(*registration);
    registration.reset();
    emit registrationsChanged();
}

void ShortcutRoles::setShortcut(const Shortcut& shortcut, ShortcutRole which)
{
    if (shortcut == role(otherRole(which)).shortcut) {
        // The flag names the role that has it: the search when the rosette's key is being changed.
        setProblem(which, Problem::usedByOther,
                   Wording::shortcutUsedByOther(shortcut.displayString(), which == ShortcutRole::rosace),
                   shortcut);
        return;
    }
    unregisterShortcut(which);
    if (!registerShortcut(shortcut, which)) {
        registerShortcut(role(which).shortcut, which);
        setProblem(which, Problem::refused, Wording::shortcutTaken(shortcut.displayString()), shortcut);
        return;
    }
    const Shortcut given = role(which).shortcut;
    setRoleShortcut(which, shortcut);
    setProblem(which, Problem::none, std::nullopt);
    if (m_settings)
        m_settings->setValue(settingsKey(which),
                             QJsonDocument(shortcut.toJson()).toJson(QJsonDocument::Compact));
    otherRoleMoved(otherRole(which), given);
}

} // namespace quorvane
