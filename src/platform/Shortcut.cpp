#include "platform/Shortcut.h"

#include "platform/KeyCode.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <array>
#include <climits>

namespace quorvane::platform {

namespace {

struct ModifierRow
{
    Shortcut::Modifier flag;
    const char* label;  // shown, joined by "+"
    const char* spoken; // read out
};

// The order of display and of speech.
const std::array<ModifierRow, 4> modifierRows{{
    {Shortcut::control, QT_TRANSLATE_NOOP("Shortcut", "Ctrl"), QT_TRANSLATE_NOOP("Shortcut", "Contrôle")},
    {Shortcut::option, QT_TRANSLATE_NOOP("Shortcut", "Alt"), QT_TRANSLATE_NOOP("Shortcut", "Alt")},
    {Shortcut::shift, QT_TRANSLATE_NOOP("Shortcut", "Maj"), QT_TRANSLATE_NOOP("Shortcut", "Maj")},
    {Shortcut::command, QT_TRANSLATE_NOOP("Shortcut", "Super"), QT_TRANSLATE_NOOP("Shortcut", "Super")},
}};

const QHash<int, QString>& functionKeys()
{
    static const QHash<int, QString> keys{
        {122, QStringLiteral("F1")},  {120, QStringLiteral("F2")},  {99, QStringLiteral("F3")},
        {118, QStringLiteral("F4")},  {96, QStringLiteral("F5")},   {97, QStringLiteral("F6")},
        {98, QStringLiteral("F7")},   {100, QStringLiteral("F8")},  {101, QStringLiteral("F9")},
        {109, QStringLiteral("F10")}, {103, QStringLiteral("F11")}, {111, QStringLiteral("F12")},
        {105, QStringLiteral("F13")}, {107, QStringLiteral("F14")}, {113, QStringLiteral("F15")},
        {106, QStringLiteral("F16")}, {64, QStringLiteral("F17")},  {79, QStringLiteral("F18")},
        {80, QStringLiteral("F19")},  {90, QStringLiteral("F20")},
    };
    return keys;
}

const QHash<int, QString>& arrowKeys()
{
    static const QHash<int, QString> keys{
        {KeyCode::leftArrow, QStringLiteral("←")},
        {KeyCode::rightArrow, QStringLiteral("→")},
        {KeyCode::downArrow, QStringLiteral("↓")},
        {KeyCode::upArrow, QStringLiteral("↑")},
    };
    return keys;
}

const QSet<int>& reservedKeys()
{
    static const QSet<int> keys{KeyCode::escape, KeyCode::returnKey, KeyCode::tab, KeyCode::backspace};
    return keys;
}

QString spaceLabel()
{
    return Shortcut::tr("Espace");
}

QString keyWord(const Shortcut& shortcut)
{
    return shortcut.keyCode == KeyCode::space ? spaceLabel() : shortcut.key;
}

// The combinations the desktops and the X server keep for themselves: Alt+Space (window menu),
// Ctrl+Space (input method), Alt+F1/F2/F4 (menu, run, close), Ctrl+Alt+F1…F12 (virtual
// terminals), Ctrl+Alt+Suppr (log out), Ctrl+Alt+T (terminal), Ctrl+Alt+L (lock), Ctrl+arrows and
// Ctrl+Alt(+Maj)+arrows (workspaces). Super alone, Alt+Tab and Ctrl+Alt+Backspace are already
// refused by the earlier rules.
bool reservedBySystem(int keyCode, Shortcut::Modifiers modifiers)
{
    using M = Shortcut::Modifiers;
    const M ctrl(Shortcut::control), alt(Shortcut::option), ctrlAlt(Shortcut::control | Shortcut::option);
    const M ctrlAltShift = ctrlAlt | Shortcut::shift;
    if (keyCode == KeyCode::space)
        return modifiers == ctrl || modifiers == alt;
    if (const auto function = functionKeys().constFind(keyCode); function != functionKeys().cend()) {
        const int number = function->mid(1).toInt();
        if (modifiers == alt)
            return number == 1 || number == 2 || number == 4;
        return modifiers == ctrlAlt && number <= 12;
    }
    if (keyCode == KeyCode::forwardDelete || keyCode == KeyCode::t || keyCode == KeyCode::l)
        return modifiers == ctrlAlt;
    if (arrowKeys().contains(keyCode))
        return modifiers == ctrl || modifiers == ctrlAlt || modifiers == ctrlAltShift;
    return false;
}

// The words of the modifiers held, in table order, then the key's.
QStringList words(const Shortcut& shortcut, const char* ModifierRow::*text)
{
    QStringList words;
    for (const ModifierRow& row : modifierRows) {
        if (shortcut.modifiers.testFlag(row.flag))
            words.append(Shortcut::tr(row.*text));
    }
    words.append(keyWord(shortcut));
    return words;
}

} // namespace

QString Shortcut::displayString() const
{
    return words(*this, &ModifierRow::label).join(QLatin1Char('+'));
}

QString Shortcut::spokenDescription() const
{
    return words(*this, &ModifierRow::spoken).join(QLatin1Char(' '));
}

std::optional<QString> Shortcut::keyLabel(int keyCode)
{
    if (keyCode == KeyCode::space)
        return spaceLabel();
    if (const auto function = functionKeys().constFind(keyCode); function != functionKeys().cend())
        return *function;
    if (const auto arrow = arrowKeys().constFind(keyCode); arrow != arrowKeys().cend())
        return *arrow;
    return std::nullopt;
}

std::optional<Shortcut::Rejection> Shortcut::rejection(int keyCode, Modifiers modifiers)
{
    if (reservedKeys().contains(keyCode))
        return Rejection::reservedKey;
    if (!functionKeys().contains(keyCode) && !(modifiers & (control | option)))
        return Rejection::needsControlOrOption;
    if (reservedBySystem(keyCode, modifiers))
        return Rejection::reservedBySystem;
    return std::nullopt;
}

QJsonObject Shortcut::toJson() const
{
    return QJsonObject{
        {QStringLiteral("keyCode"), keyCode},
        {QStringLiteral("modifiers"), modifiers.toInt()},
        {QStringLiteral("key"), key},
    };
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonObject& object)
{
    // Integers only: a fraction, or a number beyond a 32-bit integer, is not a key code.
    const auto integer = [](const QJsonValue& value) -> std::optional<int> {
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        if (number != static_cast<double>(static_cast<qint64>(number)) || number < INT_MIN ||
            number > INT_MAX)
            return std::nullopt;
        return static_cast<int>(number);
    };
    const std::optional<int> keyCode = integer(object.value(QLatin1String("keyCode")));
    const std::optional<int> modifiers = integer(object.value(QLatin1String("modifiers")));
    const QJsonValue key = object.value(QLatin1String("key"));
    if (!keyCode || !modifiers || !key.isString())
        return std::nullopt;
    return Shortcut{*keyCode, Modifiers::fromInt(*modifiers), key.toString()};
}

const Shortcut& Shortcut::defaultRosace()
{
    static const Shortcut shortcut{KeyCode::space, control | option, spaceLabel()};
    return shortcut;
}

const Shortcut& Shortcut::defaultSearch()
{
    static const Shortcut shortcut{KeyCode::space, control | option | shift, spaceLabel()};
    return shortcut;
}

const Shortcut& Shortcut::fallbackRosace()
{
    static const Shortcut shortcut{KeyCode::r, control | option, QStringLiteral("R")};
    return shortcut;
}

} // namespace quorvane::platform
