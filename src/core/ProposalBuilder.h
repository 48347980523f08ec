#pragma once

#include "core/Proposal.h"
#include "platform/FileStatus.h"

#include <QSet>
#include <optional>
#include <vector>

namespace quorvane {

// What every plan builder does around its own rule: the selected item's own status (a symbolic link
// is not followed), the skipped list in selection order, the scope as the folders holding a file
// with an operation in order of first appearance, and unique destinations at the end.
class ProposalBuilder
{
public:
    ProposalBuilder() = default;
    // For a rule that admits the files in their order: their statuses are read in one pass, each
    // folder opened once, and admit answers from them.
    explicit ProposalBuilder(const QList<Path>& files);

    // The item's status when the rule may look at it; otherwise the item is skipped as missing
    // (no status) or isFolder, and none is returned.
    std::optional<platform::FileStatus> admit(const Path& file);
    // admit for a rule that reads the file's content: a regular file or a link to one. Anything else
    // (a named pipe, a socket, a device, a link to one of them or to nothing) is skipped with the
    // reason the rule gives a file it does not apply to, and none is returned.
    std::optional<platform::FileStatus> admitRegularFile(const Path& file, SkippedFile::Reason notApplicable);
    // The statuses read ahead, in the order of the files given (none for a builder made without
    // them), so that a rule can look ahead at the files it will admit before it admits them.
    const std::vector<std::optional<platform::FileStatus>>& statusesAhead() const { return m_statuses; }

    void skip(const Path& file, SkippedFile::Reason reason);

    // Appends the operation; the folder of its source joins the scope.
    void add(const FileOperation& operation);

    // A folder joins the scope unless it is already there.
    void addToScope(const Path& folder);

    // The plan through uniqueDestinations, the skipped files, an overflow count of 0.
    Proposal finish() const;

private:
    // The files whose statuses were read ahead, and the next one admit expects.
    QList<Path> m_files;
    std::vector<std::optional<platform::FileStatus>> m_statuses;
    qsizetype m_next = 0;

    QList<Path> m_scope;
    QSet<Path> m_inScope;
    QList<FileOperation> m_operations;
    QList<SkippedFile> m_skipped;
};

} // namespace quorvane
