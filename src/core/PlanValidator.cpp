#include "core/PlanValidator.h"

#include "core/EquivalentNames.h"
#include "core/Paths.h"
#include "platform/VirtualFileSystems.h"

#include <QFile>
#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <climits>
#include <numeric>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace quorvane {

// What the folders above a path tell of it: the same for every path of one folder.
struct PlanValidator::FolderVerdict
{
    // The folders above, nearest first.
    QStringList ancestors;
    // The nearest existing one lies on a virtual file system.
    bool systemFiles = false;
    // One of them is the source of an operation.
    bool insideAnotherSource = false;
    // One of them is a package.
    bool package = false;
    // The nearest existing one is no folder; read when first asked.
    std::optional<bool> nearestIsNoFolder;
    // forbiddenZone of the folder that holds the paths; worked out when first asked.
    std::optional<std::optional<ForbiddenZone>> folderZone;
};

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
    // By the folder that holds the paths; a standard container, so that a verdict stays where it is
    // as others come.
    std::unordered_map<Path, FolderVerdict> verdictMemo;
    // The verdicts asked for last, by their folder's path as verdictMemo keeps it: a move asks for
    // its source's folder and its destination's, found here without making either path.
    std::array<std::pair<QStringView, FolderVerdict*>, 2> recentVerdicts{};
    size_t nextRecentVerdict = 0;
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

// The status of each path, as fileStat answers it, read folder by folder: paths of one folder are
// read one after the other, relative to that folder, so the kernel walks each folder's path once.
// For paths that mostly do not exist yet, the folders that hold many of them are listed instead.
std::vector<std::optional<FileStatus>> statusesByFolder(const QStringList& paths, bool mostlyMissing)
{
    const platform::FileStatusReader& reader = platform::FileStatusReader::current();
    auto read = [&](const QStringList& sorted) {
        return mostlyMissing ? reader.statusesOfMostlyMissing(sorted) : reader.statuses(sorted);
    };
    std::vector<QStringView> folders;
    folders.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths)
        folders.push_back(QStringView(path).left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0)));
    // Plans mostly come folder by folder already.
    if (std::is_sorted(folders.begin(), folders.end()))
        return read(paths);
    QList<qsizetype> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&folders](qsizetype a, qsizetype b) {
        return folders[static_cast<size_t>(a)] < folders[static_cast<size_t>(b)];
    });
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const qsizetype i : std::as_const(order))
        sorted.append(paths.at(i));
    std::vector<std::optional<FileStatus>> inOrder = read(sorted);
    std::vector<std::optional<FileStatus>> statuses(static_cast<size_t>(paths.size()));
    for (qsizetype k = 0; k < order.size(); ++k)
        statuses[static_cast<size_t>(order.at(k))] = std::move(inOrder[static_cast<size_t>(k)]);
    return statuses;
}

// Whether the path's last component has the extension "app" in any case (pathExtension, lowered),
// read in place: every source and destination is asked.
bool hasAppExtension(const Path& path)
{
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.size() - dot == 4 &&
           name.mid(dot + 1).compare(QLatin1String("app"), Qt::CaseInsensitive) == 0;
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

QList<Violation> PlanValidator::validate(const Plan& plan, CanonicalPaths& canonicalPaths,
                                         std::vector<std::optional<FileStatus>>* statuses) const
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
    // Every source and destination read at once, folder by folder.
    QStringList destinationPaths;
    QStringList destinationKeys;
    for (const auto& destination : destinations)
        if (destination) {
            destinationPaths.append(*destination);
            destinationKeys.append(comparisonKey(*destination));
        }
    const std::vector<std::optional<FileStatus>> sourceStatuses = statusesByFolder(sources, false);
    const std::vector<std::optional<FileStatus>> destinationStatuses =
        statusesByFolder(destinationPaths, true);

    for (const Path& source : sources)
        ++state.sourceCounts[source];
    for (const QString& key : std::as_const(destinationKeys))
        ++state.destinationCounts[key];

    QList<Violation> violations;
    size_t nextDestination = 0;
    for (int i = 0; i < plan.operations.size(); ++i) {
        const std::optional<FileStatus> noStatus;
        const QString noKey;
        const bool hasDestination = destinations.at(i).has_value();
        const auto& destinationStatus = hasDestination ? destinationStatuses[nextDestination] : noStatus;
        const QString& destinationKey =
            hasDestination ? destinationKeys.at(static_cast<qsizetype>(nextDestination)) : noKey;
        nextDestination += hasDestination ? 1 : 0;
        if (const auto reason =
                check(state, plan.operations.at(i), sources.at(i), destinations.at(i), destinationKey,
                      sourceStatuses[static_cast<size_t>(i)], destinationStatus))
            violations.append(Violation{i, *reason});
    }
    if (statuses)
        *statuses = sourceStatuses;
    return violations;
}

std::optional<Violation::Reason>
PlanValidator::check(State& state, const FileOperation& operation, const Path& source,
                     const std::optional<Path>& destination, const QString& destinationKey,
                     const std::optional<FileStatus>& sourceStatus,
                     const std::optional<FileStatus>& destinationStatus) const
{
    using Kind = Violation::Reason::Kind;
    QVarLengthArray<const Path*, 2> checked{&source};
    if (destination)
        checked.append(&*destination);

    for (const Path* path : checked)
        if (!state.isInsideScope(*path))
            return Kind::outsideScope;

    if (!sourceStatus)
        return Kind::sourceMissing;

    if (state.sourceCounts.value(source) != 1)
        return Kind::duplicateSource;

    if (isSpecialFile(source, *sourceStatus))
        return Violation::Reason::forbidden(ForbiddenZone::specialFile);
    QVarLengthArray<FolderVerdict*, 2> verdicts;
    for (const Path* path : checked)
        verdicts.append(&folderVerdict(state, *path));

    // The folder that holds the entry decides, and for a destination the nearest one that exists.
    for (const FolderVerdict* verdict : verdicts)
        if (verdict->systemFiles)
            return Violation::Reason::forbidden(ForbiddenZone::systemFiles);

    for (const FolderVerdict* verdict : verdicts)
        if (verdict->insideAnotherSource)
            return Kind::insideAnotherSource;

    // A checked path that is no folder (nor a link, which may lead to one) cannot hold ".git": its
    // zone is found without looking for one. The destination's status serves the existence test
    // below too.
    const std::optional<FileStatus>* statuses[] = {&sourceStatus, &destinationStatus};
    for (qsizetype i = 0; i < checked.size(); ++i) {
        const Path& path = *checked[i];
        const std::optional<FileStatus>& status = *statuses[i];
        const bool mayHoldEntries = status && (status->isDirectory() || status->isSymbolicLink());
        if (const auto zone = forbiddenZone(state, path, mayHoldEntries, verdicts[i]))
            return Violation::Reason::forbidden(*zone);
        if (verdicts[i]->package)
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

    if (state.destinationCounts.value(destinationKey) != 1)
        return Kind::duplicateDestination;

    FolderVerdict& above = *verdicts[1];
    if (!above.nearestIsNoFolder) {
        above.nearestIsNoFolder = false;
        for (const Path& folder : above.ancestors) {
            auto known = state.folderStatusMemo.constFind(folder);
            if (known == state.folderStatusMemo.constEnd())
                known = state.folderStatusMemo.insert(folder, fileStat(folder));
            if (const auto& status = *known) {
                above.nearestIsNoFolder = !status->isDirectory();
                break;
            }
        }
    }
    if (*above.nearestIsNoFolder)
        return Kind::destinationParentIsNotDirectory;
    return std::nullopt;
}

PlanValidator::FolderVerdict& PlanValidator::folderVerdict(State& state, const Path& path) const
{
    // parentPath read in place, for a path with a slash and none at its end.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && !path.endsWith(QLatin1Char('/'))) {
        const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(path).left(slash);
        for (const auto& [known, verdict] : state.recentVerdicts)
            if (verdict && known == folder)
                return *verdict;
    }
    auto remembered = [&state](const Path& folder, FolderVerdict& verdict) -> FolderVerdict& {
        state.recentVerdicts[state.nextRecentVerdict] = {QStringView(folder), &verdict};
        state.nextRecentVerdict = (state.nextRecentVerdict + 1) % state.recentVerdicts.size();
        return verdict;
    };
    const Path folder = parentPath(path);
    if (const auto known = state.verdictMemo.find(folder); known != state.verdictMemo.end())
        return remembered(known->first, known->second);
    FolderVerdict verdict;
    verdict.ancestors = ancestorPaths(path);
    for (const Path& above : std::as_const(verdict.ancestors)) {
        auto known = state.virtualMemo.constFind(above);
        if (known == state.virtualMemo.constEnd()) {
            if (!fileStat(above))
                continue;
            known = state.virtualMemo.insert(above, platform::VirtualFileSystems::holds(above));
        }
        verdict.systemFiles = *known;
        break;
    }
    for (const Path& above : std::as_const(verdict.ancestors)) {
        verdict.insideAnotherSource = verdict.insideAnotherSource || state.sourceCounts.contains(above);
        verdict.package = verdict.package || isPackage(state, above);
    }
    const auto added = state.verdictMemo.emplace(folder, std::move(verdict)).first;
    return remembered(added->first, added->second);
}

std::optional<ForbiddenZone> PlanValidator::forbiddenZone(State& state, const Path& path, bool mayHoldEntries,
                                                          FolderVerdict* holder) const
{
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    if (const auto it = state.zoneMemo.constFind(path); it != state.zoneMemo.constEnd())
        return *it;
    std::optional<ForbiddenZone> zone;
    if (hasAppExtension(path)) {
        zone = ForbiddenZone::appBundle;
    } else if (mayHoldEntries && path != m_homeDirectory &&
               !m_homeDirectory.startsWith(path + QLatin1Char('/')) &&
               fileStat(appendingComponent(path, QStringLiteral(".git")))) {
        zone = ForbiddenZone::gitRepository;
    } else if (holder) {
        if (!holder->folderZone)
            holder->folderZone = forbiddenZone(state, parentPath(path));
        zone = *holder->folderZone;
    } else {
        zone = forbiddenZone(state, parentPath(path));
    }
    // A file is asked about once; its folder's answer is what is worth keeping.
    if (mayHoldEntries)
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
