/*
 * Converts petal icons to and from their stored forms and finds emoji in text. The older form is
 * checked against the known symbols and the emoji search, while the JSON form relies on the shared
 * case helpers for its structure.
 */
#include "ui/rosette/PetalIcon.h"

#include "core/JsonDecoding.h"
#include "ui/rosette/Characters.h"
#include "ui/rosette/PetalSymbols.h"

#include <unicode/uchar.h>

namespace quorvane {

std::optional<PetalIcon> PetalIcon::fromLegacyValue(const QString& value)
{
    const QStringList chars = characters(value);
    // The prefix is counted in whole characters, so a combining mark after the colon joins it and
    // the prefix no longer matches.
    const QString prefix = chars.mid(0, 2).join(QString());
    const QString name = chars.mid(2).join(QString());
    if (prefix == QStringLiteral("s:")) {
        if (PetalSymbols::isKnown(name))
            return PetalIcon::symbol(name);
        return std::nullopt;
    }
    if (prefix == QStringLiteral("e:")) {
        const auto emoji = firstEmoji(name);
        // The first emoji must be the entire rest: "e:" followed by two emoji gives none.
        if (emoji && *emoji == name)
            return PetalIcon::emoji(name);
        return std::nullopt;
    }
    return std::nullopt;
}

QJsonObject PetalIcon::toJson() const
{
    return json::casePayload(kind == Kind::symbol ? QStringLiteral("symbol") : QStringLiteral("emoji"), text);
}

PetalIcon PetalIcon::fromJson(const QJsonObject& object, const QString& codingPath)
{
    const json::CaseText found =
        json::caseText(object, {QStringLiteral("symbol"), QStringLiteral("emoji")}, codingPath);
    // The index follows the key list passed above, so 0 means "symbol".
    return {found.caseIndex == 0 ? Kind::symbol : Kind::emoji, found.text};
}

std::optional<QString> firstEmoji(const QString& text)
{
    for (const QString& character : characters(text)) {
        const QList<uint> scalars = character.toUcs4();
        bool presentation = false;
        bool emojiAboveAscii = false;
        for (uint scalar : scalars) {
            const auto c = static_cast<UChar32>(scalar);
            if (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
                presentation = true;
            // ASCII digits, # and * also have the Emoji property; without this bound a digit with
            // a combining accent would count as an emoji.
            if (c > 0x7F && u_hasBinaryProperty(c, UCHAR_EMOJI))
                emojiAboveAscii = true;
        }
        if (presentation)
            return character;
        if (scalars.size() < 2)
            continue;
        if (emojiAboveAscii)
            return character;
    }
    return std::nullopt;
}

} // namespace quorvane
