#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <stop_token>

namespace quorvane::platform {

// Where a file search gathers its candidates: an index of the desktop's files, or the folders
// themselves. Names are matched by the caller, which folds them by the system's text rules; the
// index lists files and, where it reads their text, finds words in it. May be used from any
// thread. Failures throw FileIndexError.
class FileIndex
{
public:
    virtual ~FileIndex() = default;

    // Whether filesWithText can find anything: without it, words are sought in names only.
    virtual bool searchesText() const = 0;
    // Of the scope folders, those whose text this index does not read throughout, where words are
    // sought in names only: every scope when it reads no text.
    virtual QStringList foldersWithoutText(const QStringList& scopes) const
    {
        return searchesText() ? QStringList() : scopes;
    }

    // The absolute paths of the files under the scope folders (the folders' own contents, at any
    // depth). Folders may be listed as well; what lies in a folder whose name starts with a dot may
    // be left out. When stop is requested the listing ends early with what it has.
    virtual QStringList files(const QStringList& scopes, std::stop_token stop) const = 0;

    // Of files(), those whose name, folded by the caller's rule, contains at least one of the words
    // (folded the same way); every file when there is no word. An index that can tell names apart
    // while it lists spares making the others.
    virtual QStringList filesNamed(const QStringList& words,
                                   const std::function<QString(const QString&)>& fold,
                                   const QStringList& scopes, std::stop_token stop) const
    {
        QStringList named = files(scopes, std::move(stop));
        if (!words.isEmpty())
            named.removeIf([&](const QString& path) {
                const QString name = fold(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
                return std::none_of(words.cbegin(), words.cend(),
                                    [&name](const QString& word) { return name.contains(word); });
            });
        return named;
    }

    // The paths under the scope folders whose text holds a word beginning with the given one (a
    // single folded word, taken as plain text whatever characters it holds). Empty when the index
    // does not read text.
    virtual QSet<QString> filesWithText(const QString& word, const QStringList& scopes,
                                        std::stop_token stop) const = 0;
};

} // namespace quorvane::platform
