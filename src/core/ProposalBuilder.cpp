#include "core/ProposalBuilder.h"

#include "core/Paths.h"
#include "core/UniqueDestinations.h"

namespace quorvane {

std::optional<platform::FileStatus> ProposalBuilder::admit(const Path& file)
{
    const auto status = fileStat(file);
    if (!status) {
        skip(file, SkippedFile::Reason::Kind::missing);
        return std::nullopt;
    }
    if (isDirectory(*status)) {
        skip(file, SkippedFile::Reason::Kind::isFolder);
        return std::nullopt;
    }
    return status;
}

void ProposalBuilder::skip(const Path& file, SkippedFile::Reason reason)
{
    m_skipped.append(SkippedFile{file, reason});
}

void ProposalBuilder::add(const FileOperation& operation)
{
    addToScope(parentPath(operation.source));
    m_operations.append(operation);
}

void ProposalBuilder::addToScope(const Path& folder)
{
    if (!m_inScope.contains(folder)) {
        m_inScope.insert(folder);
        m_scope.append(folder);
    }
}

Proposal ProposalBuilder::finish() const
{
    return Proposal{uniqueDestinations(Plan{m_scope, m_operations}), m_skipped, 0};
}

} // namespace quorvane
