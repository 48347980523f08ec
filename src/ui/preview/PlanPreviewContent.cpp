/*
 * Turns a proposal into the plain value that the preview draws. The constructor goes through the
 * plan's operations in order, makes a row for each and adds it to the group of its destination
 * folder and kind, so groups stand in the order of their first operation. A row's id is its
 * operation's index, which ties facts read from the disk to the rows. Those facts are read during
 * the build, or by readFileFacts and merged by withFileFacts; both ways end in fillFacts and
 * follow the same rules.
 */
#include "ui/preview/PlanPreviewContent.h"

#include "core/Paths.h"
#include "core/TextRules.h"
#include "ui/foundation/Wording.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <functional>

namespace quorvane {

using text::canonicallyEqual;
using text::nfc;

namespace {

bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Past the first test both are set or both are empty, so checking one is enough before reading
    // the two values; two empty ones are equal.
    return !a || canonicallyEqual(*a, *b);
}

// Fills the rows' downloads and the groups' volume flags. A group of moves takes the volume test of
// its first operation; every group then takes the test of each later operation until one crosses.
void fillFacts(QList<PlanPreviewContent::Group>& groups,
               const std::function<std::optional<CloudDownload>(qint64)>& downloadAt,
               const std::function<bool(qint64)>& crossesAt)
{
    using Kind = PlanPreviewContent::Group::Kind;
    for (PlanPreviewContent::Group& group : groups) {
        // Cleared first because withFileFacts may pass groups that already carry a flag from an
        // earlier fill.
        group.isOnOtherVolume = false;
        for (qsizetype r = 0; r < group.rows.size(); ++r) {
            PlanPreviewContent::Row& row = group.rows[r];
            row.download = downloadAt(row.id);
            // A rename group with operations 4 and 7 tests only 7, while a destination group tests
            // 4 and goes on to 7 only if 4 does not cross.
            const bool tested = r > 0 || group.kind == Kind::destination;
            if (tested && !group.isOnOtherVolume)
                group.isOnOtherVolume = crossesAt(row.id);
        }
    }
}

} // namespace

// Names compare canonically; file, note and download use the equality of their own types.
bool operator==(const PlanPreviewContent::Row& a, const PlanPreviewContent::Row& b)
{
    return a.id == b.id && canonicallyEqual(a.name, b.name) && sameOptionalText(a.newName, b.newName) &&
           a.file == b.file && a.note == b.note && a.download == b.download;
}

bool operator==(const PlanPreviewContent::Group& a, const PlanPreviewContent::Group& b)
{
    return canonicallyEqual(a.id, b.id) && a.kind == b.kind && canonicallyEqual(a.title, b.title) &&
           a.rows == b.rows && a.isOnOtherVolume == b.isOnOtherVolume;
}

bool operator==(const PlanPreviewContent::IgnoredRow& a, const PlanPreviewContent::IgnoredRow& b)
{
    return a.id == b.id && canonicallyEqual(a.name, b.name) && canonicallyEqual(a.reason, b.reason) &&
           a.file == b.file;
}

bool operator==(const PlanPreviewContent& a, const PlanPreviewContent& b)
{
    return canonicallyEqual(a.title, b.title) && sameOptionalText(a.summary, b.summary) &&
           canonicallyEqual(a.subtitle, b.subtitle) && a.groups == b.groups && a.ignored == b.ignored &&
           a.overflowCount == b.overflowCount && a.plan == b.plan && a.empty == b.empty &&
           a.canChangeDestination == b.canChangeDestination;
}

// The prefixes keep a rename inside a folder apart from a move into it: "rename:/home/u/Docs"
// against "/home/u/Docs". An empty kind equals neither enumerator and falls through to the bare
// path.
QString PlanPreviewContent::groupID(const Path& folder, std::optional<Group::Kind> kind)
{
    if (kind == Group::Kind::rename)
        return QStringLiteral("rename:") + folder;
    if (kind == Group::Kind::copy)
        return QStringLiteral("copy:") + folder;
    return folder;
}

PlanPreviewContent::PlanPreviewContent(const QString& title, const std::optional<QString>& summary,
                                       const Proposal& proposal, qint64 itemCount, const EmptyMessage& empty,
                                       const QHash<Path, RowNote>& notes, bool canChangeDestination,
                                       FileReads reads)
    : title(title)
    , summary(summary)
    , overflowCount(proposal.overflowCount)
    , plan(proposal.plan)
    , empty(empty)
    , canChangeDestination(canChangeDestination)
{
    // Folder names are shown as they are on the disk: the desktop translates none of them.
    // The folder named is where the items are: the first folder of the scope that holds a file to
    // act on (a custom action's scope starts with its destination), else the first one.
    const QString items = Wording::items(itemCount);
    QSet<Path> holders;
    for (const FileOperation& operation : plan.operations)
        holders.insert(parentPath(operation.source));
    // The order of the scope decides, not that of the operations. With a scope of Archive then
    // Downloads and every source in Downloads, the subtitle names Downloads.
    const auto holder = std::find_if(plan.scope.cbegin(), plan.scope.cend(),
                                     [&holders](const Path& folder) { return holders.contains(folder); });
    subtitle =
        plan.scope.isEmpty()
            ? items
            : QCoreApplication::translate("PlanPreviewContent", "%1 dans %2")
                  .arg(items, lastComponent(holder != plan.scope.cend() ? *holder : plan.scope.first()));

    // Group ids compare canonically: the search goes through their composed form.
    QHash<QString, qsizetype> groupIndex;
    const auto& operations = plan.operations;
    for (qsizetype i = 0; i < operations.size(); ++i) {
        const FileOperation& operation = operations.at(i);
        Row row;
        row.id = i;
        row.name = lastComponent(operation.source);
        row.file = operation.source;
        const std::optional<Path> destination = operation.destinationPath();
        if (destination) {
            const QString newName = lastComponent(*destination);
            // Compared canonically, so a name that changes only from a composed to a decomposed
            // accent does not appear as a new name.
            if (!canonicallyEqual(newName, row.name))
                row.newName = newName;
        }
        if (const auto note = notes.constFind(operation.source); note != notes.constEnd())
            row.note = *note;

        // Stays empty for operations other than renames and conversions. Whether there is a
        // destination folder then separates a move from the trash.
        std::optional<Group::Kind> tentative;
        if (operation.kind == FileOperation::Kind::rename)
            tentative = Group::Kind::rename;
        else if (operation.kind == FileOperation::Kind::convert)
            tentative = Group::Kind::copy;
        const std::optional<Path> folder =
            destination ? std::optional<Path>(parentPath(*destination)) : std::nullopt;
        const QString id = folder ? groupID(*folder, tentative) : trashGroupID;

        // The hash compares its keys exactly, so ids that are only canonically equal must be
        // composed first or one folder would give two groups. The group itself keeps the id of its
        // first operation.
        const QString key = nfc(id);
        if (const auto found = groupIndex.constFind(key); found != groupIndex.constEnd()) {
            // The stored indexes stay valid because groups are only appended during this loop.
            groups[*found].rows.append(row);
            continue;
        }
        Group group;
        group.id = id;
        if (tentative) {
            group.kind = *tentative;
            group.title = lastComponent(*folder);
        } else if (!folder) {
            group.kind = Group::Kind::trash;
            group.title = QCoreApplication::translate("PlanPreviewContent", "Corbeille");
        } else {
            group.kind = Group::Kind::destination;
            // The parent folder is named too: a move into /home/u/Photos/2023 gives "Photos /
            // 2023".
            group.title = lastComponent(parentPath(*folder)) + QStringLiteral(" / ") + lastComponent(*folder);
        }
        group.rows.append(row);
        // The size before the append is the index the group is about to take, so these two lines
        // must keep their order.
        groupIndex.insert(key, groups.size());
        groups.append(group);
    }

    // With later, downloads stay empty and volume flags false until withFileFacts supplies them.
    if (reads == FileReads::now)
        fillFacts(
            groups, [&](qint64 i) { return CloudDownload::of(operations.at(i)); },
            [&](qint64 i) { return crossesVolumes(operations.at(i)); });

    ignored.reserve(proposal.skipped.size());
    for (qsizetype k = 0; k < proposal.skipped.size(); ++k) {
        const SkippedFile& skipped = proposal.skipped.at(k);
        // The path of a name that is not UTF-8 is only its shown form, which may be another file's.
        const bool named = skipped.reason.kind != SkippedFile::Reason::Kind::unreadableName;
        ignored.append(IgnoredRow{k, lastComponent(skipped.file), Wording::skipReason(skipped.reason),
                                  named ? skipped.file : Path()});
    }
}

PlanPreviewContent::FileFacts PlanPreviewContent::readFileFacts(const Plan& plan)
{
    FileFacts facts;
    facts.downloads.reserve(plan.operations.size());
    facts.crossesVolumes.reserve(plan.operations.size());
    // One entry goes into each list per operation, in plan order, which lets row ids index both.
    for (const FileOperation& operation : plan.operations) {
        facts.downloads.append(CloudDownload::of(operation));
        facts.crossesVolumes.append(crossesVolumes(operation));
    }
    return facts;
}

PlanPreviewContent PlanPreviewContent::withFileFacts(const FileFacts& facts) const
{
    const qsizetype n = plan.operations.size();
    // This keeps the lookups below within range. Only the counts are compared, so the caller must
    // pass facts read from this very plan.
    if (facts.downloads.size() != n || facts.crossesVolumes.size() != n)
        return *this;
    // The facts go into a copy, and this content keeps its own values.
    PlanPreviewContent result = *this;
    fillFacts(
        result.groups, [&](qint64 i) { return facts.downloads.at(i); },
        [&](qint64 i) { return facts.crossesVolumes.at(i); });
    return result;
}

} // namespace quorvane
