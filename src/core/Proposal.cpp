#include "core/Proposal.h"

#include "core/Paths.h"
#include "core/PlanRefused.h"
#include "core/PlanValidator.h"

#include <QMap>

namespace quorvane {

Proposal Proposal::validated(const PlanValidator& validator) const
{
    Proposal result = *this;
    const qsizetype limit = PlanValidator::maximumOperations;
    if (result.plan.operations.size() > limit) {
        result.overflowCount += static_cast<int>(result.plan.operations.size() - limit);
        result.plan.operations.resize(limit);
    }
    if (result.plan.operations.isEmpty())
        return result;

    QMap<int, Violation::Reason> refused;
    CanonicalPaths canonicalPaths;
    std::vector<std::optional<FileStatus>> sources;
    for (const Violation& violation : validator.validate(result.plan, canonicalPaths, &sources)) {
        if (!violation.operationIndex)
            throw PlanRefused(violation.reason);
        refused.insert(*violation.operationIndex, violation.reason);
    }
    // Each operation keeps the kind of item its source was when checked, so that the run leaves
    // undone one whose source became another kind of item since the person saw it (a file become a
    // folder or a link, or the reverse).
    for (qsizetype i = 0; i < result.plan.operations.size() && static_cast<size_t>(i) < sources.size(); ++i)
        if (const std::optional<FileStatus>& status = sources[static_cast<size_t>(i)])
            result.plan.operations[i].sourceType = itemTypeOf(*status);
    if (refused.isEmpty())
        return result;

    QList<FileOperation> kept;
    kept.reserve(result.plan.operations.size() - refused.size());
    for (int i = 0; i < result.plan.operations.size(); ++i)
        if (!refused.contains(i))
            kept.append(result.plan.operations.at(i));
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        result.skipped.append(SkippedFile{result.plan.operations.at(it.key()).source,
                                          SkippedFile::Reason::refusedFor(it.value())});
    result.plan.operations = kept;
    return result;
}

Proposal Proposal::skippingOffline(const std::function<bool(const FileOperation&)>& predicate) const
{
    QList<FileOperation> offline;
    for (const FileOperation& operation : plan.operations)
        if (predicate(operation))
            offline.append(operation);
    if (offline.isEmpty())
        return *this;
    Proposal result = *this;
    result.plan.operations.clear();
    for (const FileOperation& operation : plan.operations)
        if (!predicate(operation))
            result.plan.operations.append(operation);
    for (const FileOperation& operation : offline)
        result.skipped.append(SkippedFile{operation.source, SkippedFile::Reason::Kind::offline});
    return result;
}

Proposal Proposal::listingUnreadable(const QList<QByteArray>& systemPaths) const
{
    if (systemPaths.isEmpty())
        return *this;
    Proposal result = *this;
    result.skipped.clear();
    result.skipped.reserve(systemPaths.size() + skipped.size());
    for (const QByteArray& path : systemPaths)
        result.skipped.append(SkippedFile::unreadable(path));
    result.skipped.append(skipped);
    return result;
}

bool crossesVolumes(const FileOperation& operation)
{
    if (operation.kind == FileOperation::Kind::trash)
        return false;
    const auto source = fileStat(canonicalPath(operation.source));
    if (!source)
        return false;
    for (const Path& folder : ancestorPaths(canonicalPath(operation.destination))) {
        if (const auto status = fileStat(folder))
            return status->device != source->device;
    }
    return false;
}

} // namespace quorvane
