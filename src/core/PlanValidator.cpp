#include "core/PlanValidator.h"

#include "core/EquivalentNames.h"
#include "core/Paths.h"
#include "platform/VirtualFileSystems.h"

#include <QFile>
#include <QHash>
#include <climits>
#include <unistd.h>

namespace quorvane {

// The working state of one validate call.
struct PlanValidator::State
{
    QStringList scopes;
    QHash<Path, int> sourceCounts;
    QHash<QString, int> destinationCounts;
    QHash<Path, std::optional<ForbiddenZone>> zoneMemo;
    QHash<Path, bool> packageMemo;
    // Whether the folder lies on a virtual file system, read once per folder.
    QHash<Path, bool> virtualMemo;
    // The status of the folders above destinations, read once per folder.
    QHash<Path, std::optional<FileStatus>> folderStatusMemo;
    EquivalentNames equivalentNames;

    bool isInsideScope(const Path& path) const
    {
        for (const Path& scope : scopes)
            if (isInside(path, scope))
                return true;
        return false;
    }
};

namespace {
// A device node, a FIFO or a socket: not a file a person keeps.
bool isSpecial(std::uint32_t mode)
{
    const std::uint32_t type = mode & S_IFMT;
    return type == S_IFCHR || type == S_IFBLK || type == S_IFIFO || type == S_IFSOCK;
}

// What a link leads to is special too (a link to /dev/zero is no document).
bool isSpecialFile(const Path& path, const FileStatus& status)
{
    if (isSpecial(status.mode))
        return true;
    struct stat followed;
    return status.isSymbolicLink() && ::stat(QFile::encodeName(path).constData(), &followed) == 0 &&
           isSpecial(followed.st_mode);
}

// A symbolic link whose stored target does not begin with "/"; an unreadable target counts as absolute.
bool isRelativeLink(const Path& path, const FileStatus& status)
{
    if (!status.isSymbolicLink())
        return false;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    if (length <= 0)
        return false;
    return buffer[0] != '/';
}
} // namespace

PlanValidator::PlanValidator(const Path& home)
    : m_homeDirectory(resolvedPath(home).value_or(home))
{
}

QList<Violation> PlanValidator::validate(const Plan& plan) const
{
    CanonicalPaths canonicalPaths;
    return validate(plan, canonicalPaths);
}

QList<Violation> PlanValidator::validate(const Plan& plan, CanonicalPaths& canonicalPaths) const
{
    if (plan.operations.size() > maximumOperations)
        return {Violation{std::nullopt, Violation::Reason::Kind::tooManyOperations}};

    State state;
    for (const Path& scope : plan.scope) {
        const auto resolved = resolvedPath(scope);
        if (!resolved)
            continue;
        const auto status = fileStat(*resolved);
        if (status && status->isDirectory())
            state.scopes.append(*resolved);
    }
    if (state.scopes.isEmpty() || state.scopes.size() < plan.scope.size())
        return {Violation{std::nullopt, Violation::Reason::Kind::invalidScope}};

    QList<Path> sources;
    QList<std::optional<Path>> destinations;
    sources.reserve(plan.operations.size());
    destinations.reserve(plan.operations.size());
    for (const FileOperation& operation : plan.operations) {
        sources.append(canonicalPaths.of(operation.source));
        const auto destination = operation.destinationPath();
        destinations.append(destination ? std::optional<Path>(canonicalPaths.of(*destination))
                                        : std::nullopt);
    }
    for (const Path& source : sources)
        ++state.sourceCounts[source];
    for (const auto& destination : destinations)
        if (destination)
            ++state.destinationCounts[comparisonKey(*destination)];

    QList<Violation> violations;
    for (int i = 0; i < plan.operations.size(); ++i) {
        if (const auto reason = check(state, plan.operations.at(i), sources.at(i), destinations.at(i)))
            violations.append(Violation{i, *reason});
    }
    return violations;
}

std::optional<Violation::Reason> PlanValidator::check(State& state, const FileOperation& operation,
                                                      const Path& source,
                                                      const std::optional<Path>& destination) const
{
    using Kind = Violation::Reason::Kind;
    QStringList checked{source};
    if (destination)
        checked.append(*destination);

    for (const Path& path : checked)
        if (!state.isInsideScope(path))
            return Kind::outsideScope;

    const auto sourceStatus = fileStat(source);
    if (!sourceStatus)
        return Kind::sourceMissing;

    if (state.sourceCounts.value(source) != 1)
        return Kind::duplicateSource;

    if (isSpecialFile(source, *sourceStatus))
        return Violation::Reason::forbidden(ForbiddenZone::specialFile);
    // The folders above each checked path, nearest first, listed once for the tests below.
    QList<QStringList> ancestors;
    for (const Path& path : checked)
        ancestors.append(ancestorPaths(path));

    // The folder that holds the entry decides, and for a destination the nearest one that exists.
    for (const QStringList& folders : ancestors) {
        for (const Path& folder : folders) {
            auto known = state.virtualMemo.constFind(folder);
            if (known == state.virtualMemo.constEnd()) {
                if (!fileStat(folder))
                    continue;
                known = state.virtualMemo.insert(folder, platform::VirtualFileSystems::holds(folder));
            }
            if (*known)
                return Violation::Reason::forbidden(ForbiddenZone::systemFiles);
            break;
        }
    }

    for (const QStringList& folders : ancestors)
        for (const Path& folder : folders)
            if (state.sourceCounts.contains(folder))
                return Kind::insideAnotherSource;

    // A checked path that is no folder (nor a link, which may lead to one) cannot hold ".git": its
    // zone is found without looking for one. The destination's status serves the existence test
    // below too.
    const auto destinationStatus = destination ? fileStat(*destination) : std::nullopt;
    const std::optional<FileStatus> statuses[] = {sourceStatus, destinationStatus};
    for (qsizetype i = 0; i < checked.size(); ++i) {
        const Path& path = checked[i];
        const bool mayHoldEntries =
            statuses[i] && (statuses[i]->isDirectory() || statuses[i]->isSymbolicLink());
        if (const auto zone = forbiddenZone(state, path, mayHoldEntries))
            return Violation::Reason::forbidden(*zone);
        for (const Path& folder : ancestors[i])
            if (isPackage(state, folder))
                return Violation::Reason::forbidden(ForbiddenZone::package);
    }

    if (isLocked(*sourceStatus))
        return Kind::sourceLocked;

    if (operation.kind == FileOperation::Kind::trash)
        return std::nullopt;

    switch (operation.kind) {
    case FileOperation::Kind::move:
        if (isRelativeLink(source, *sourceStatus) && parentPath(source) != parentPath(*destination))
            return Kind::relativeLinkWouldBreak;
        break;
    case FileOperation::Kind::rename:
    case FileOperation::Kind::convert:
        if (parentPath(source) != parentPath(*destination))
            return Kind::renameLeavesDirectory;
        break;
    case FileOperation::Kind::trash:
        break;
    }

    // A name canonically equivalent to another entry of the folder is that entry's name to the user;
    // a file may still take another form of its own name.
    if (destinationStatus || state.equivalentNames.exists(*destination, source))
        return Kind::destinationExists;

    if (state.destinationCounts.value(comparisonKey(*destination)) != 1)
        return Kind::duplicateDestination;

    for (const Path& folder : ancestors[1]) {
        auto known = state.folderStatusMemo.constFind(folder);
        if (known == state.folderStatusMemo.constEnd())
            known = state.folderStatusMemo.insert(folder, fileStat(folder));
        if (const auto& status = *known) {
            if (!status->isDirectory())
                return Kind::destinationParentIsNotDirectory;
            break;
        }
    }
    return std::nullopt;
}

std::optional<ForbiddenZone> PlanValidator::forbiddenZone(State& state, const Path& path,
                                                          bool mayHoldEntries) const
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    if (const auto it = state.zoneMemo.constFind(path); it != state.zoneMemo.constEnd())
        return *it;
    std::optional<ForbiddenZone> zone;
    if (pathExtension(lastComponent(path)).toLower() == QLatin1String("app")) {
        zone = ForbiddenZone::appBundle;
    } else if (mayHoldEntries && path != m_homeDirectory &&
               !m_homeDirectory.startsWith(path + QLatin1Char('/')) &&
               fileStat(appendingComponent(path, QStringLiteral(".git")))) {
        zone = ForbiddenZone::gitRepository;
    } else {
        zone = forbiddenZone(state, parentPath(path));
    }
    state.zoneMemo.insert(path, zone);
    return zone;
}

bool PlanValidator::isPackage(State& state, const Path& folder) const
{
    if (const auto it = state.packageMemo.constFind(folder); it != state.packageMemo.constEnd())
        return *it;
    const bool package = platform::FileStatusReader::current().isPackage(folder);
    state.packageMemo.insert(folder, package);
    return package;
}

} // namespace quorvane
