#pragma once

#include "core/FileCategory.h"
#include "core/FileFilter.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvane {

// What a phrase typed into the command bar or the search window asks for: the words to find in
// file names and contents, and the conditions (categories, age, size, download origin) the files
// must meet. Understands French, English, German, Spanish, Italian, Portuguese and Japanese
// phrasings through fixed patterns and word tables; whatever they do not recognise and that is not
// a filler word stays a search word. Every operation is pure and may run on any thread.
struct SearchRequest
{
    // Folded (lower case, no diacritics), in the order of the phrase; a word typed twice is kept
    // twice.
    QStringList words;
    // Parsing never sets nameContains: whoever saves a search as an action puts the words there.
    FileFilter filter;

    // Never fails: a phrase nothing recognises gives its words back.
    static SearchRequest parse(const QString& phrase);

    // Whether the request asks for nothing: no word and an empty filter.
    bool isEmpty() const;

    // Whether a file lies where a search must not look: a name starting with a dot, or a folder on
    // the way that starts with a dot, is a developer folder or carries a package extension.
    static bool isHiddenFromSearch(const QString& path);
    // Whether nothing in a folder of that name is searched: it starts with a dot, is a developer
    // folder or carries a package extension.
    static bool isSkippedFolder(QStringView name);

    // The text cut at every user-perceived character that is neither a letter, a number, "." nor
    // "-"; empty pieces dropped. "rapport-2024.pdf" stays whole, "l'image" gives "l" and "image".
    static QStringList wordsIn(const QString& text);

    // Days in one age unit word: 1, 7, 30 or 365 (any word not recognised counts as a year).
    static qint64 daysPerUnit(const QString& unit);

    // The patterns, in the order they are tried (French, English, German, Spanish, Italian,
    // Portuguese, Japanese); capture 1 is the number, capture 2 the unit. They run on folded text.
    static const QList<QRegularExpression>& sizePatterns();
    static const QList<QRegularExpression>& agePatterns();
    // Tried only when no size pattern matched: sets 100 megabytes.
    static const QRegularExpression& bigPattern();
    // Capture 1: a dotted site name.
    static const QRegularExpression& originPattern();

    // The tables, in folded form except the folder names (exact) and the extensions (lower case).
    static const QList<QPair<QString, FileCategory>>& japaneseCategoryWords();
    static const QHash<QString, FileCategory>& categoryWords();
    static const QSet<QString>& stopWords();
    static const QSet<QString>& developerFolders();
    static const QSet<QString>& packageExtensions();

    friend bool operator==(const SearchRequest& a, const SearchRequest& b)
    {
        return a.words == b.words && a.filter == b.filter;
    }
};

} // namespace quorvane
