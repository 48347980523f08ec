#include "core/ProposalBuilder.h"

#include "core/Paths.h"
#include "core/UniqueDestinations.h"

#include <QFileInfo>

namespace quorvane {

ProposalBuilder::ProposalBuilder(const QList<Path>& files)
    : m_files(files)
    , m_statuses(platform::FileStatusReader::current().statuses(files))
{
    m_operations.reserve(files.size());
}

std::optional<platform::FileStatus> ProposalBuilder::admit(const Path& file)
{
    // A file asked out of the listed order is read on its own.
    std::optional<platform::FileStatus> status;
    if (m_next < m_files.size() && m_files.at(m_next) == file)
        status = m_statuses[static_cast<size_t>(m_next++)];
    else
        status = fileStat(file);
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

std::optional<platform::FileStatus> ProposalBuilder::admitRegularFile(const Path& file,
                                                                      SkippedFile::Reason notApplicable)
{
    auto status = admit(file);
    if (!status)
        return status;
    // The status read describes a link itself; only a link is followed, by one more status.
    const bool regular = status->isSymbolicLink() ? QFileInfo(file).isFile() : status->isRegularFile();
    if (!regular) {
        skip(file, notApplicable);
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
    // Files mostly come folder by folder: the last folder added needs no look-up.
    if (!m_scope.isEmpty() && m_scope.constLast() == folder)
        return;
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
