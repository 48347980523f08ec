#pragma once

#include "core/Path.h"
#include "ui/foundation/ActGroup.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvane {

// The files found for one typed text, in display order, split between the files whose name holds
// one of the search words (found by name) and those found by their content only (found in the
// text). The value made with every field empty stands for a results window opened without a typed
// phrase.
class FoundFiles
{
public:
    FoundFiles() = default;
    // `words` are the plain words of the parsed phrase; `canSave` whether the phrase sets a filter
    // condition and can become a petal of its own; `title` the heading shown for the result;
    // `textMissed` whether the search went without the files' text this time.
    FoundFiles(const QString& text, const QList<Path>& files, const QString& title, bool canSave,
               const QStringList& words, bool textMissed = false);

    // The typed text the search ran for.
    const QString& text() const { return m_text; }
    const QList<Path>& files() const { return m_files; }
    const QString& title() const { return m_title; }
    bool canSave() const { return m_canSave; }
    const QStringList& words() const { return m_words; }
    // The files whose last component holds none of the words; none without words.
    const QSet<Path>& foundInText() const { return m_foundInText; }
    // The index reads the files' text, but this search could not ask it (it failed, answered late
    // or was busy): the words were sought in names only, and nothing says what the text holds.
    bool textMissed() const { return m_textMissed; }

    // The same result with other files (re-ranked, say); which are found in the text is computed
    // again.
    FoundFiles replacingFiles(const QList<Path>& files) const;
    // The files outside foundInText, in order.
    QList<Path> filesByName() const;
    // The files in foundInText, in order.
    QList<Path> filesInText() const;
    // The groups a choice can act on: none without files, `all` when every file was found by name,
    // `inText` when every file was found in the text, else `byName` then `inText`.
    QList<ActGroup> actGroups() const;
    // The files of a group, in order.
    QList<Path> files(ActGroup group) const;

    // Whether the file's last path component holds one of the words, ignoring letter case and
    // accents.
    static bool nameContainsAnyWord(const Path& file, const QStringList& words);

    bool operator==(const FoundFiles&) const = default;

private:
    QString m_text;
    QList<Path> m_files;
    QString m_title;
    bool m_canSave = false;
    QStringList m_words;
    QSet<Path> m_foundInText;
    bool m_textMissed = false;
};

} // namespace quorvane
