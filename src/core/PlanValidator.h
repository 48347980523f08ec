#pragma once

#include "core/CanonicalPaths.h"
#include "core/Plan.h"
#include "core/Violation.h"
#include "platform/FileStatus.h"

#include <QList>
#include <optional>
#include <vector>

namespace quorvane {

// The safety net between a plan and the disk. Reads the file system only (realpath, lstat, a
// link's target); never changes anything. Immutable: may be used from any thread.
class PlanValidator
{
public:
    static constexpr int maximumOperations = 1000;

    // The home folder resolved, or as given when it cannot be resolved.
    explicit PlanValidator(const Path& home);

    const Path& homeDirectory() const { return m_homeDirectory; }

    // Either one violation of the whole plan, or at most one per operation in operation order.
    QList<Violation> validate(const Plan& plan) const;
    // The same, resolving the plan's folders into `canonicalPaths`, which a run then goes on using so
    // that it acts on the paths as they were validated. With `sourceStatuses`, also the status of
    // each operation's source as it was checked (none for a source missing), in operation order;
    // left as it was for a violation of the whole plan.
    QList<Violation>
    validate(const Plan& plan, CanonicalPaths& canonicalPaths,
             std::vector<std::optional<platform::FileStatus>>* sourceStatuses = nullptr) const;

private:
    struct State;
    // The statuses are those of the source and the destination (none when there is no destination);
    // the key is the destination's comparisonKey (empty when there is none).
    std::optional<Violation::Reason>
    check(State& state, const FileOperation& operation, const Path& source,
          const std::optional<Path>& destination, const QString& destinationKey,
          const std::optional<platform::FileStatus>& sourceStatus,
          const std::optional<platform::FileStatus>& destinationStatus) const;
    struct FolderVerdict;
    // `mayHoldEntries` false: the path is known to be no folder, so ".git" is not looked for in it.
    // `holder`, the verdict of the folder that holds the path, keeps that folder's zone.
    std::optional<ForbiddenZone> forbiddenZone(State& state, const Path& path, bool mayHoldEntries = true,
                                               FolderVerdict* holder = nullptr) const;
    bool isPackage(State& state, const Path& folder) const;
    // What the folders above `path` tell of it, worked out once for all the paths of its folder.
    FolderVerdict& folderVerdict(State& state, const Path& path) const;

    Path m_homeDirectory;
};

} // namespace quorvane
