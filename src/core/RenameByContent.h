#pragma once

#include "core/Proposal.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace quorvane {

// Gives files the names suggested from their content, each kept in its folder with its extension.
struct RenameByContent
{
    // The most user-perceived characters, and UTF-8 bytes, of a cleaned name.
    static constexpr int maximumCharacters = 80;
    static constexpr int maximumBytes = 200;

    // Words that make a name say nothing of the content, folded (lower case, no accents).
    static const QStringList& genericWords();

    // The rename plan for the files in selection order, not validated yet. A file without a
    // suggestion, or whose suggestion cleans to nothing, is skipped as noText.
    static Proposal propose(const QList<Path>& files, const QHash<Path, QString>& names);

    // The file name, without extension, made from a suggestion; none when nothing usable is left.
    static std::optional<QString> cleanedName(const QString& suggestion);

    // Whether the file's present name (without extension) is made only of generic words, numbers,
    // punctuation and words of one or two letters.
    static bool hasGenericName(const Path& file);
};

} // namespace quorvane
