#pragma once

#include "core/FileCategory.h"
#include "core/Path.h"
#include "platform/FileStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <optional>

namespace quorvane {

// The conditions a file must meet: its category, words in its name, where it was downloaded from,
// how long ago it arrived, how large it is. A condition that is not set lets every file through.
struct FileFilter
{
    QSet<FileCategory> categories;             // none: any category
    QString nameContains;                      // words that must all appear in the name
    QString origin;                            // text one download source must contain
    std::optional<qint64> olderThanDays;       // the file arrived more than this many days ago
    std::optional<double> largerThanMegabytes; // the file holds more than this many 10^6 bytes

    // Whether the filter sets no condition at all.
    bool isEmpty() const;

    // Whether the item at the path (a link examined itself) exists and meets every condition set;
    // now is the reference instant of the age test. The item's kind is not tested.
    bool matches(const Path& file, const QDateTime& now) const;
    // The same for an item whose status was read already.
    bool matches(const Path& file, const platform::FileStatus& status, const QDateTime& now) const;

    // The size a file must exceed for largerThanMegabytes: the megabytes times 1,000,000, rounded
    // down and saturated to the 64-bit range (a huge figure never wraps round to a small one).
    std::optional<qint64> largerThanBytes() const;

    // {"categories": [...], "nameContains": "...", "origin": "...", "olderThanDays": 30,
    // "largerThanMegabytes": 1.5}, the last two only when set.
    QJsonObject toJson() const;
    // Requires "categories", "nameContains" and "origin"; other keys are ignored. An
    // "olderThanDays" beyond the 64-bit range saturates. Throws DecodingError.
    static FileFilter fromJson(const QJsonValue& value, const QString& codingPath = {});

    // Names and origins compare under canonical equivalence; the categories as sets.
    friend bool operator==(const FileFilter& a, const FileFilter& b);
};

size_t qHash(const FileFilter& filter, size_t seed = 0);

// The folded words of a text (case and diacritics ignored): split at every white space character,
// line breaks included, empty pieces dropped.
QStringList foldedWords(const QString& text);

// The addresses a file was downloaded from, as the browsers record them in the attributes
// "user.xdg.origin.url" then "user.xdg.referrer.url"; empty when there are none.
QStringList downloadSources(const Path& file);

// The first number typed in a text ("1 234,5 Mo" gives 1234.5), accepted only when greater than 0.
// A number too large for a double saturates at the largest finite one.
std::optional<double> parsePositiveNumber(const QString& text);

} // namespace quorvane
