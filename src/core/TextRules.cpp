#include "core/TextRules.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace quorvane::text {

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    return a == b || nfc(a) == nfc(b);
}

bool hasCanonicalPrefix(const QString& text, const QString& prefix)
{
    const QString composedText = nfc(text);
    const QString composedPrefix = nfc(prefix);
    if (!composedText.startsWith(composedPrefix))
        return false;
    if (composedPrefix.isEmpty() || composedText.size() == composedPrefix.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, composedText);
    finder.setPosition(composedPrefix.size());
    return finder.isAtBoundary();
}

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

QString folded(const QString& text)
{
    // Plain ASCII has no marks and nothing to compose: lower case is its folded form. Most file
    // names are, and a search folds every name under its folders.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        qsizetype length = 0;
        const char32_t c = codePointAt(decomposed, i, &length);
        if (!isMark(c))
            bare.append(decomposed.constData() + i, length);
        i += length;
    }
    return nfc(bare.toCaseFolded());
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhiteSpace(char32_t c)
{
    return c == 0x09 || QChar::category(c) == QChar::Separator_Space || isLineBreak(c);
}

bool isControl(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isLetter(char32_t c)
{
    return QChar::isLetter(c);
}

QStringList lines(const QString& text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isLineBreak(c))
            continue;
        result.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    result.append(text.mid(start));
    return result;
}

QStringList letterRuns(const QString& text)
{
    QStringList runs;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 0;
        const bool letter = isLetter(codePointAt(text, i, &length));
        if (letter && start < 0)
            start = i;
        if (!letter && start >= 0) {
            runs.append(text.mid(start, i - start));
            start = -1;
        }
        i += length;
    }
    if (start >= 0)
        runs.append(text.mid(start));
    return runs;
}

qsizetype characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString leftCharacters(const QString& text, qsizetype n)
{
    if (n <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype count = 0; count < n; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            size += 4;
            i += 2;
            continue;
        }
        size += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        ++i;
    }
    return size;
}

QString leftUtf8(const QString& text, qsizetype bytes)
{
    if (utf8Size(text) <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype size = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        size += utf8Size(QStringView(text).mid(end, next - end));
        if (size > bytes)
            break;
        end = next;
    }
    return text.left(end);
}

QString droppingLastCharacter(const QString& text)
{
    if (text.isEmpty())
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype previous = finder.toPreviousBoundary();
    return text.left(previous < 0 ? 0 : previous);
}

} // namespace quorvane::text
