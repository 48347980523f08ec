#pragma once

#include <QCoreApplication>
#include <QFlags>
#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace quorvane::platform {

// One keyboard combination the user can give a global hot key: the key's position, the modifier
// keys held with it and the label shown for the key. The key code is a position in the keyboard
// numbering of the stored form (49 the space bar, 53 Escape, 15 R, …), whatever the layout types
// there; `KeyCodes` turns it into the X server's own code.
struct Shortcut
{
    Q_DECLARE_TR_FUNCTIONS(Shortcut)
public:
    // Stored as these bits; Control is Ctrl, Option is Alt and Command is the Super key on this
    // desktop. Any other bit is kept as it came and shown as nothing.
    enum Modifier : int
    {
        control = 1,
        option = 2,
        shift = 4,
        command = 8,
    };
    Q_DECLARE_FLAGS(Modifiers, Modifier)

    // Why a recorded combination is refused.
    enum class Rejection
    {
        needsControlOrOption, // a plain key or a Shift/Super combination would take an application's
        reservedBySystem,     // the desktop or the X server uses it
        reservedKey,          // Escape, Return, Tab or Backspace, with any modifiers
    };

    int keyCode = 0;
    Modifiers modifiers;
    // The space bar, F1 to F20 and the arrows are labelled by keyLabel(); any other key by the
    // character it types without modifiers, upper-cased ("R").
    QString key;

    // "Ctrl+Alt+Espace", "Ctrl+Alt+R", "F5": the modifiers in the order Ctrl, Alt, Maj, Super, then
    // the key, joined by "+". The space bar reads "Espace" whatever its stored label.
    QString displayString() const;
    // What a screen reader says: "Contrôle Alt Maj Espace".
    QString spokenDescription() const;

    // The fixed label of the space bar, a function key or an arrow; none for other keys.
    static std::optional<QString> keyLabel(int keyCode);
    // Why a recorded combination cannot be a global key, or none when it can.
    static std::optional<Rejection> rejection(int keyCode, Modifiers modifiers);

    // The stored form: {"keyCode": 49, "modifiers": 3, "key": "Espace"}.
    QJsonObject toJson() const;
    // None unless all three members are there with their types; other members are ignored.
    static std::optional<Shortcut> fromJson(const QJsonObject& object);

    // Ctrl+Alt+Espace opens the rosette, Ctrl+Alt+R when that is taken; Ctrl+Alt+Maj+Espace the
    // search. (Alt+Space opens the window menu of every Linux desktop.)
    static const Shortcut& defaultRosace();
    static const Shortcut& defaultSearch();
    static const Shortcut& fallbackRosace();

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Shortcut::Modifiers)

inline size_t qHash(const Shortcut& shortcut, size_t seed = 0)
{
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifiers.toInt(), shortcut.key);
}

} // namespace quorvane::platform
