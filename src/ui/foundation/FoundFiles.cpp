/*
 * Splits a search's files once, at construction, into those whose name holds a word and the rest,
 * kept as a set. The lists and groups are then filtered from the ordered file list against that
 * set, which is how display order survives.
 */
#include "ui/foundation/FoundFiles.h"

#include "core/Paths.h"
#include "core/TextRules.h"

namespace quorvane {

FoundFiles::FoundFiles(const QString& text, const QList<Path>& files, const QString& title, bool canSave,
                       const QStringList& words, bool textMissed)
    : m_text(text)
    , m_files(files)
    , m_title(title)
    , m_canSave(canSave)
    , m_words(words)
    , m_textMissed(textMissed)
{
    // Without words the set stays empty, so the files all count as found by name.
    if (words.isEmpty())
        return;
    for (const Path& file : files)
        if (!nameContainsAnyWord(file, words))
            m_foundInText.insert(file);
}

FoundFiles FoundFiles::replacingFiles(const QList<Path>& files) const
{
    // Going through the constructor rebuilds the set, which must hold only files of the list.
    return FoundFiles(m_text, files, m_title, m_canSave, m_words, m_textMissed);
}

QList<Path> FoundFiles::filesByName() const
{
    QList<Path> byName;
    for (const Path& file : m_files)
        if (!m_foundInText.contains(file))
            byName.append(file);
    return byName;
}

QList<Path> FoundFiles::filesInText() const
{
    QList<Path> inText;
    for (const Path& file : m_files)
        if (m_foundInText.contains(file))
            inText.append(file);
    return inText;
}

QList<ActGroup> FoundFiles::actGroups() const
{
    if (m_files.isEmpty())
        return {};
    if (m_foundInText.isEmpty())
        return {ActGroup::all};
    // The set is not empty here; no file left by name means that it covers the whole list.
    if (filesByName().isEmpty())
        return {ActGroup::inText};
    return {ActGroup::byName, ActGroup::inText};
}

QList<Path> FoundFiles::files(ActGroup group) const
{
    switch (group) {
    case ActGroup::all:
        return m_files;
    case ActGroup::byName:
        return filesByName();
    case ActGroup::inText:
        return filesInText();
    }
    return {};
}

// Both sides are folded, so neither spelling has to be normalised beforehand. An empty list of
// words matches nothing.
bool FoundFiles::nameContainsAnyWord(const Path& file, const QStringList& words)
{
    const QString name = text::folded(lastComponent(file));
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const QString& word) { return name.contains(text::folded(word)); });
}

} // namespace quorvane
