/*
 * Decides whether a file meets a set of criteria, keeps those criteria as JSON, and compares and
 * hashes them. Criteria add up: a file must pass each one that is set, and one left unset lets it
 * through. Typed text goes through the same folding and trimming in the emptiness test as in the
 * matching, so the two agree on what counts as set. Free functions at the end split text into
 * words, read where a file was downloaded from, and read a positive number out of typed text.
 */
#include "core/FileFilter.h"

#include "core/JsonDecoding.h"
#include "core/Paths.h"
#include "core/TextRules.h"
#include "platform/ExtendedAttributes.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// The characters trimmed from an origin: the space separators and the tab, never line breaks.
bool isSpaceOrTab(char32_t c)
{
    return c == 0x09 || QChar::category(c) == QChar::Separator_Space;
}

QString trimmedOrigin(const QString& origin)
{
    return text::trimmed(origin, isSpaceOrTab);
}

// The largest attribute read; a larger one counts as no source.
constexpr qsizetype maximumAttributeSize = 999999;

// Converting a double outside the range of qint64 is undefined in C++, hence the bounds. They are
// not symmetric: 2^63 itself does not fit, so it saturates, while -2^63 does fit and goes through
// the cast. NaN gives the lowest integer, which as a size threshold lets every real size through.
qint64 saturatedInteger(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return std::numeric_limits<qint64>::min();
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace

bool FileFilter::isEmpty() const
{
    // Text made only of white space yields no words, so it counts as no criterion, just as
    // matches() skips it.
    return categories.isEmpty() && foldedWords(nameContains).isEmpty() && trimmedOrigin(origin).isEmpty() &&
           !olderThanDays && !largerThanMegabytes;
}

std::optional<qint64> FileFilter::largerThanBytes() const
{
    if (!largerThanMegabytes)
        return std::nullopt;
    // Sizes are whole and the comparison in matches() is strict, so dropping the fraction changes
    // no answer: more than 1.5 bytes and more than 1 byte select the same files. Rounding goes
    // down, not toward zero: -0.5 becomes -1, which an empty file still exceeds.
    return saturatedInteger(std::floor(*largerThanMegabytes * 1000000.0));
}

bool FileFilter::matches(const Path& file, const QDateTime& now) const
{
    // A file whose status cannot be read does not match, even when no criterion is set.
    const auto status = fileStat(file);
    return status && matches(file, *status, now);
}

bool FileFilter::matches(const Path& file, const FileStatus& status, const QDateTime& now) const
{
    if (!categories.isEmpty() && !categories.contains(FileCategory::of(file)))
        return false;

    const QStringList words = foldedWords(nameContains);
    if (!words.isEmpty()) {
        const QString name = text::folded(lastComponent(file));
        // Each word must occur somewhere in the name, in any order and inside longer words too:
        // "fact 12" finds "12-facture.pdf".
        for (const QString& word : words)
            if (!name.contains(word))
                return false;
    }

    const QString wanted = text::folded(trimmedOrigin(origin));
    if (!wanted.isEmpty()) {
        bool found = false;
        // One matching source is enough, be it the origin or the referrer.
        for (const QString& source : downloadSources(file)) {
            if (text::folded(source).contains(wanted)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }

    if (olderThanDays) {
        // When the item entered its folder, where that is known (never on Linux file systems);
        // else its modification time in whole seconds.
        const auto added = platform::FileStatusReader::current().dateAdded(file);
        const double reference = added ? static_cast<double>(added->toMSecsSinceEpoch()) / 1000.0
                                       : static_cast<double>(status.modificationSeconds);
        const double age = static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 - reference;
        // The age must exceed the limit: for 30 days, a file aged exactly 2592000 seconds is left
        // out. The product is taken in double because a day count near the top of qint64 would
        // overflow as an integer.
        if (age <= static_cast<double>(*olderThanDays) * 86400.0)
            return false;
    }

    if (const auto threshold = largerThanBytes(); threshold && status.size <= *threshold)
        return false;
    return true;
}

QJsonObject FileFilter::toJson() const
{
    QJsonArray categoryArray;
    // Walking allCases() rather than the set gives the same order on each write, whatever the
    // order of hashing.
    for (FileCategory category : FileCategory::allCases())
        if (categories.contains(category))
            categoryArray.append(category.toJson());
    QJsonObject object;
    object.insert(QStringLiteral("categories"), categoryArray);
    object.insert(QStringLiteral("nameContains"), nameContains);
    object.insert(QStringLiteral("origin"), origin);
    if (olderThanDays)
        object.insert(QStringLiteral("olderThanDays"), *olderThanDays);
    // JSON cannot hold NaN either, so the key is left out and reads back as no threshold. The same
    // files match, since largerThanBytes() turns NaN into the lowest integer.
    if (largerThanMegabytes && !std::isnan(*largerThanMegabytes)) {
        // JSON has no infinity: the largest finite number stands for it.
        const double value = std::clamp(*largerThanMegabytes, -std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::max());
        object.insert(QStringLiteral("largerThanMegabytes"), value);
    }
    return object;
}

FileFilter FileFilter::fromJson(const QJsonValue& value, const QString& codingPath)
{
    // A null object or category list reads as a value of the wrong type.
    const QJsonObject object = json::object(value, codingPath, json::NullReadsAs::wrongType);
    FileFilter filter;

    const QString categoriesKey = QStringLiteral("categories");
    const QString categoriesPath = joinedCodingPath(codingPath, categoriesKey);
    const QJsonArray categoryArray = json::array(json::field(object, categoriesKey, codingPath),
                                                 categoriesPath, json::NullReadsAs::wrongType);
    // The index joins the coding path, so an error names the entry at fault. A category listed
    // twice is kept once.
    for (qsizetype i = 0; i < categoryArray.size(); ++i)
        filter.categories.insert(FileCategory::fromJson(
            categoryArray.at(i), joinedCodingPath(categoriesPath, QString::number(i))));

    filter.nameContains = json::stringField(object, QStringLiteral("nameContains"), codingPath);
    filter.origin = json::stringField(object, QStringLiteral("origin"), codingPath);

    if (const auto days = json::optionalField(object, QStringLiteral("olderThanDays"))) {
        const QString path = joinedCodingPath(codingPath, QStringLiteral("olderThanDays"));
        json::expect(*days, json::ValueType::integer, path);
        const QVariant number = days->toVariant();
        // An integer is taken as it stands, since a double would round those beyond 2^53:
        // 9007199254740993 would become 9007199254740992. A number held as a double must be whole
        // (2.5 throws) and saturates at the bounds of qint64.
        if (number.typeId() == QMetaType::LongLong) {
            filter.olderThanDays = number.toLongLong();
        } else {
            const double d = days->toDouble();
            if (std::floor(d) != d)
                throw DecodingError::numberOutOfRange(d, path);
            filter.olderThanDays = saturatedInteger(d);
        }
    }

    if (const auto megabytes = json::optionalField(object, QStringLiteral("largerThanMegabytes"))) {
        json::expect(*megabytes, json::ValueType::real,
                     joinedCodingPath(codingPath, QStringLiteral("largerThanMegabytes")));
        filter.largerThanMegabytes = megabytes->toDouble();
    }
    return filter;
}

bool operator==(const FileFilter& a, const FileFilter& b)
{
    return a.categories == b.categories && text::canonicallyEqual(a.nameContains, b.nameContains) &&
           text::canonicallyEqual(a.origin, b.origin) && a.olderThanDays == b.olderThanDays &&
           a.largerThanMegabytes == b.largerThanMegabytes;
}

size_t qHash(const FileFilter& filter, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, filter.categories);
    // Equality accepts canonically equivalent texts, so the hash must use their composed form:
    // from the raw text, two equal filters could hash differently.
    seed = combine(seed, text::nfc(filter.nameContains));
    seed = combine(seed, text::nfc(filter.origin));
    // Hashing the presence first keeps an unset limit apart from a limit of 0.
    seed = combine(seed, filter.olderThanDays.has_value());
    if (filter.olderThanDays)
        seed = combine(seed, *filter.olderThanDays);
    seed = combine(seed, filter.largerThanMegabytes.has_value());
    if (filter.largerThanMegabytes)
        seed = combine(seed, *filter.largerThanMegabytes);
    return seed;
}

// Steps by code point, so a surrogate pair is read as one character. A word is added only when
// something lies between start and the white space, so runs of it give no empty words: " a  bc"
// gives "a" at index 2, nothing at index 3, then "bc" after the loop.
QStringList foldedWords(const QString& text)
{
    const QString folded = text::folded(text);
    QStringList words;
    qsizetype start = 0;
    for (qsizetype i = 0; i < folded.size();) {
        qsizetype length = 0;
        const char32_t c = text::codePointAt(folded, i, &length);
        if (text::isWhiteSpace(c)) {
            if (i > start)
                words.append(folded.mid(start, i - start));
            start = i + length;
        }
        i += length;
    }
    // The last word has no white space after it to close it.
    if (folded.size() > start)
        words.append(folded.mid(start));
    return words;
}

QStringList downloadSources(const Path& file)
{
    static const QByteArray names[] = {QByteArrayLiteral("user.xdg.origin.url"),
                                       QByteArrayLiteral("user.xdg.referrer.url")};
    QStringList sources;
    for (const QByteArray& name : names) {
        auto bytes = platform::ExtendedAttributes::current().value(file, name, maximumAttributeSize);
        if (!bytes)
            continue;
        // Some writers store the terminating zero.
        if (bytes->endsWith('\0'))
            bytes->chop(1);
        // Stateless makes a sequence cut off at the end count as an error instead of waiting for
        // more bytes. The decoding runs when its result is assigned to the QString, so hasError()
        // has to be asked after that.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString source = decoder.decode(*bytes);
        if (decoder.hasError() || source.isEmpty() || source.contains(QChar(0)))
            continue;
        sources.append(source);
    }
    return sources;
}

std::optional<double> parsePositiveNumber(const QString& text)
{
    // Digits may be grouped by plain, no-break or narrow no-break spaces, and a point or a comma
    // starts the fraction: "1 234,5 Mo" gives "1 234" and "5", hence 1234.5, while "1,500" gives
    // 1.5. The first match counts wherever it stands; the text around it, a minus sign included,
    // is ignored. With Unicode properties, \d also takes digits of other scripts, which the test
    // further down turns away.
    static const QRegularExpression number(QStringLiteral("(\\d[\\d \\x{00A0}\\x{202F}]*)(?:[.,](\\d+))?"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString integerPart;
    for (const QChar c : match.capturedView(1))
        if (c.isNumber())
            integerPart.append(c);
    // A missing fraction becomes "0", so the joined text has digits on both sides of the point.
    const QString fraction = match.capturedLength(2) > 0 ? match.captured(2) : QStringLiteral("0");
    const QString joined = integerPart + QLatin1Char('.') + fraction;
    // Only the ASCII digits read as a number in the C locale.
    for (const QChar c : joined)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    const QByteArray ascii = joined.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // from_chars reports overflow and underflow with the same error and leaves value untouched. A
    // non-zero digit before the point tells them apart.
    if (error == std::errc::result_out_of_range) {
        // Too large saturates; too small to be told from 0 is 0.
        const bool large = std::any_of(integerPart.cbegin(), integerPart.cend(),
                                       [](QChar c) { return c != QLatin1Char('0'); });
        value = large ? std::numeric_limits<double>::max() : 0;
    } else if (error != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    // Zero gives no number, and so does a fraction that underflowed to 0 above.
    if (!(value > 0))
        return std::nullopt;
    return value;
}

} // namespace quorvane
