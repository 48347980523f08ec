#pragma once

// The text rules shared by every comparison of names and typed words.
//
// - Canonically equivalent texts are equal: both sides go through NFC before they are compared.
// - Folding, for matching that ignores letter case and diacritics, uses no locale: NFD, every
//   combining mark dropped, then the Unicode case folding.
// - Characters counted for a user are user-perceived characters (extended grapheme clusters), found
//   with QTextBoundaryFinder.
// - Character classes are those of the Unicode general categories, read per code point (a pair of
//   UTF-16 surrogates is one code point).

#include <QString>
#include <QStringList>

namespace quorvane::text {

// Unicode canonical composition.
QString nfc(const QString& text);

// Whether two texts are canonically equivalent (letter case counts).
bool canonicallyEqual(const QString& a, const QString& b);

// Whether text starts with prefix under canonical equivalence, the prefix ending where a
// user-perceived character of text ends ("screenshot" is not a prefix of "screensho" followed by a
// t with a combining mark).
bool hasCanonicalPrefix(const QString& text, const QString& prefix);

// Case- and diacritic-insensitive form of a text, independent of any locale: "Écran" gives "ecran".
// The result is in NFC.
QString folded(const QString& text);

// Code point classes.
bool isLineBreak(char32_t c);  // U+000A to U+000D, U+0085, U+2028, U+2029
bool isWhiteSpace(char32_t c); // the tab, the category Zs and the line breaks
bool isControl(char32_t c);    // the categories Cc and Cf
bool isLetter(char32_t c);     // the categories L*
bool isMark(char32_t c);       // the categories Mn, Mc and Me

// The text cut at every line break (a CR LF pair counts as one), empty lines kept.
QStringList lines(const QString& text);

// The maximal runs of letters of a text, in order; every other code point separates them.
QStringList letterRuns(const QString& text);

// The number of user-perceived characters.
qsizetype characterCount(const QString& text);
// The first n user-perceived characters (the whole text when it holds fewer).
QString leftCharacters(const QString& text, qsizetype n);
// The text without its last user-perceived character.
QString droppingLastCharacter(const QString& text);
// The number of bytes of the text in UTF-8 (an unpaired surrogate counts as the three bytes of the
// replacement character it is written as).
qsizetype utf8Size(QStringView text);
// The longest start of the text that ends where a user-perceived character ends and whose UTF-8
// takes at most `bytes` bytes: the whole text when it fits, never half of a pair of surrogates or a
// letter without its combining marks.
QString leftUtf8(const QString& text, qsizetype bytes);

// The text without the code points the predicate holds for at either end.
template <typename Predicate>
QString trimmed(const QString& text, Predicate isTrimmed);

// The code point that starts at UTF-16 index i, and its length in UTF-16 units (an unpaired
// surrogate is returned as itself, one unit long).
inline char32_t codePointAt(const QString& text, qsizetype i, qsizetype* length)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *length = 1;
    return c.unicode();
}
// The code point that ends just before index end, and its length in UTF-16 units.
inline char32_t codePointBefore(const QString& text, qsizetype end, qsizetype* length)
{
    const QChar c = text.at(end - 1);
    if (c.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(text.at(end - 2), c);
    }
    *length = 1;
    return c.unicode();
}

template <typename Predicate>
QString trimmed(const QString& text, Predicate isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        qsizetype length = 0;
        if (!isTrimmed(codePointAt(text, begin, &length)))
            break;
        begin += length;
    }
    while (end > begin) {
        qsizetype length = 0;
        if (!isTrimmed(codePointBefore(text, end, &length)))
            break;
        end -= length;
    }
    return text.mid(begin, end - begin);
}

} // namespace quorvane::text
