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
// for. A sentence lasts as long as what it says: the role's own shortcut registering again ends
// "taken by another app" for a role that had no key, and the other role giving up a combination
// ends the refusal of a new shortcut that the other role held. Each change notifies only when the
// value really changes. Main thread only.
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
    // True when the key is now held for the role. The role's shortcut stays as it is, and so does
    // its sentence, unless it said that the role's own shortcut was taken and this is it. An
    // earlier key of the role is not released (release it first).
    bool registerShortcut(const platform::Shortcut& shortcut, ShortcutRole role);
    // While a combination is being recorded, so that it does not fire.
    void unregisterShortcut(ShortcutRole role);
    // A combination recorded in the settings or the onboarding: registered and stored, or refused
    // with a sentence when the other role has it or another program holds it. Once stored, the
    // other role's refusal of the combination given up is weighed again: the other role then says
    // only what is still wrong with its own key.
    void setShortcut(const platform::Shortcut& shortcut, ShortcutRole role);
    // A sentence of the caller's, kept until a new shortcut of the role registers.
    void setShortcutError(const std::optional<QString>& error, ShortcutRole role);

signals:
    // A role's hot key was pressed.
    void activated(ShortcutRole role);
    void shortcutChanged(ShortcutRole role);
    void shortcutErrorChanged(ShortcutRole role);
    void registrationsChanged();

private:
    // What a role's sentence says, so that it can go when its cause goes.
    enum class Problem
    {
        none,
        fallback,     // the shortcut asked for is held elsewhere: the role has a fallback
        noGlobalKeys, // the desktop lends no global key
        keyTaken,     // the role's own shortcut is held elsewhere: the role has no key
        refused,      // a new shortcut could not be held: the role kept its own
        usedByOther,  // a new shortcut was the other role's: the role kept its own
        given,        // the caller's sentence
    };

    struct Role
    {
        platform::Shortcut shortcut;
        std::optional<QString> error;
        std::optional<HotKeys::Registration> registration;
        Problem problem = Problem::none;
        platform::Shortcut refusedShortcut; // the new shortcut of `refused` and `usedByOther`
    };

    Role& role(ShortcutRole role);
    const Role& role(ShortcutRole role) const;
    void setRoleShortcut(ShortcutRole which, const platform::Shortcut& shortcut);
    void setProblem(ShortcutRole which, Problem problem, const std::optional<QString>& error,
                    const platform::Shortcut& refusedShortcut = {});
    // The other role moved from `given` to its current shortcut: a refusal that the combination
    // given up caused makes way for what is wrong with the role's own key now, if anything.
    void otherRoleMoved(ShortcutRole which, const platform::Shortcut& given);

    HotKeys& m_hotKeys;
    QSettings* m_settings;
    Role m_rosace;
    Role m_search;
};

} // namespace quorvane
