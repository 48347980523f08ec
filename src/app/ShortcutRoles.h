#pragma once

#include "app/HotKeys.h"
#include "app/ShortcutRole.h"
#include "platform/Shortcut.h"

#include <QObject>
#include <optional>

class QSettings;

namespace quorvane {

// The shortcuts of the two roles: loaded from the user defaults ("raccourci" for the rosette,
// "raccourciChercher" for the search), registered at start with their fallbacks, changed from the
// settings and the onboarding, and the sentence that says why a role has not the key it asked
// for. Each change notifies only when the value really changes. Main thread only.
class ShortcutRoles final : public QObject
{
    Q_OBJECT
public:
    // Loads both shortcuts; nothing is registered before registerShortcuts(). `settings` may be
    // none: the defaults then serve and nothing is stored.
    ShortcutRoles(HotKeys& hotKeys, QSettings* settings, QObject* parent = nullptr);

    // The stored shortcut of a role, or its default when none is stored or it cannot be read.
    static platform::Shortcut loadShortcut(ShortcutRole role, const QSettings* settings);

    const platform::Shortcut& shortcut(ShortcutRole role) const;
    const std::optional<QString>& shortcutError(ShortcutRole role) const;
    std::optional<HotKeys::Registration> registration(ShortcutRole role) const;

    // Once, at start. The rosette tries its shortcut, then Ctrl+Alt+Espace, then Ctrl+Alt+R; the
    // search its shortcut, then Ctrl+Alt+Maj+Espace. A fallback says so and lasts until the next
    // launch: the user defaults keep the shortcut asked for.
    void registerShortcuts();
    // True when the key is now held for the role. The role's shortcut and sentence stay as they
    // are, and an earlier key of the role is not released (release it first).
    bool registerShortcut(const platform::Shortcut& shortcut, ShortcutRole role);
    // While a combination is being recorded, so that it does not fire.
    void unregisterShortcut(ShortcutRole role);
    // A combination recorded in the settings or the onboarding: registered and stored, or refused
    // with a sentence when the other role has it or another program holds it.
    void setShortcut(const platform::Shortcut& shortcut, ShortcutRole role);
    void setShortcutError(const std::optional<QString>& error, ShortcutRole role);

signals:
    // A role's hot key was pressed.
    void activated(ShortcutRole role);
    void shortcutChanged(ShortcutRole role);
    void shortcutErrorChanged(ShortcutRole role);
    void registrationsChanged();

private:
    struct Role
    {
        platform::Shortcut shortcut;
        std::optional<QString> error;
        std::optional<HotKeys::Registration> registration;
    };

    Role& role(ShortcutRole role);
    const Role& role(ShortcutRole role) const;
    void setRoleShortcut(ShortcutRole which, const platform::Shortcut& shortcut);

    HotKeys& m_hotKeys;
    QSettings* m_settings;
    Role m_rosace;
    Role m_search;
};

} // namespace quorvane
