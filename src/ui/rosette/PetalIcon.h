#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace quorvane {

// A petal's icon: a symbol by name (such as "folder"), or one emoji (the whole emoji, variation
// selector, modifiers and joiners included). The type does not check the emoji: the actions editor
// stores what firstEmoji() gives and the import of older settings checks it.
struct PetalIcon
{
    // Declared in this order.
    enum class Kind
    {
        symbol,
        emoji
    };

    Kind kind = Kind::symbol;
    QString text;

    static PetalIcon symbol(const QString& name) { return {Kind::symbol, name}; }
    static PetalIcon emoji(const QString& emoji) { return {Kind::emoji, emoji}; }

    // The value part of an entry of the older icon settings: "s:" and a known symbol name, or "e:"
    // and exactly one emoji. Anything else is none.
    static std::optional<PetalIcon> fromLegacyValue(const QString& value);

    // {"symbol":{"_0":"folder"}} or {"emoji":{"_0":"…"}}.
    QJsonObject toJson() const;
    // Throws DecodingError: neither or both keys, a payload that is not a text. Any text is accepted.
    static PetalIcon fromJson(const QJsonObject& object, const QString& codingPath = {});

    friend bool operator==(const PetalIcon&, const PetalIcon&) = default;
};

// The first user-perceived character of the text that is an emoji, or none. A character is an emoji
// when one of its scalars has Emoji_Presentation, or when it has two scalars or more and one of them,
// above U+007F, has the Emoji property (so U+2764 alone is not an emoji, U+2764 U+FE0F is).
std::optional<QString> firstEmoji(const QString& text);

} // namespace quorvane
