#pragma once

#include "core/CloudDownload.h"
#include "core/Plan.h"
#include "core/Proposal.h"
#include "ui/foundation/EmptyMessage.h"
#include "ui/preview/RowNote.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// What the plan preview shows: the proposal's operations sorted into groups by destination folder
// and kind, one row per operation, the files the plan leaves alone, and the plan itself so that the
// checked operations can be run later. Built in one pass from a proposal; a plain value.
//
// Texts compare with Unicode canonical equivalence: names and titles that differ only in composed
// versus decomposed accents are equal, and so are group ids.
struct PlanPreviewContent
{
    // One operation of the plan.
    struct Row
    {
        qint64 id = 0;                  // index of the operation in the plan
        QString name;                   // last path component of the source
        std::optional<QString> newName; // of the destination, when it differs (never for trash)
        Path file;                      // the source
        std::optional<RowNote> note;
        std::optional<CloudDownload> download; // filled in when file statuses are read

        friend bool operator==(const Row& a, const Row& b);
    };

    // The rows that share one destination folder and kind.
    struct Group
    {
        enum class Kind
        {
            destination, // moved into a folder
            trash,       // moved to the trash
            rename,      // renamed in place
            copy         // new files written by a conversion
        };

        QString id; // "corbeille", the folder's path, or "rename:" / "copy:" and the folder's path
        Kind kind = Kind::destination;
        QString title;
        QList<Row> rows;              // in plan order
        bool isOnOtherVolume = false; // filled in when file statuses are read

        friend bool operator==(const Group& a, const Group& b);
    };

    // A file the plan leaves alone.
    struct IgnoredRow
    {
        qint64 id = 0; // index in the proposal's skipped files
        QString name;
        QString reason;
        Path file; // empty for a name that is not UTF-8: no path names the file

        friend bool operator==(const IgnoredRow& a, const IgnoredRow& b);
    };

    // Whether the file statuses behind `Row::download` and `Group::isOnOtherVolume` are read while
    // the content is built, or left for `readFileFacts` on a worker thread.
    enum class FileReads
    {
        now,
        later
    };

    // What the file statuses say of each operation of a plan, by operation index.
    struct FileFacts
    {
        QList<std::optional<CloudDownload>> downloads;
        QList<bool> crossesVolumes;

        friend bool operator==(const FileFacts&, const FileFacts&) = default;
    };

    QString title;
    std::optional<QString> summary;
    QString subtitle;
    QList<Group> groups;
    QList<IgnoredRow> ignored;
    qint64 overflowCount = 0;
    Plan plan;
    EmptyMessage empty;
    bool canChangeDestination = false;

    PlanPreviewContent() = default;
    // Builds the content of a proposal. `itemCount` is how many items the user acted on; `notes`
    // are keyed by an operation's source path (exact match). Never fails.
    PlanPreviewContent(const QString& title, const std::optional<QString>& summary, const Proposal& proposal,
                       qint64 itemCount, const EmptyMessage& empty, const QHash<Path, RowNote>& notes,
                       bool canChangeDestination, FileReads reads = FileReads::now);

    // The cloud download and the volume test of every operation of the plan. Reads the disk; may
    // run on any thread.
    static FileFacts readFileFacts(const Plan& plan);
    // The content with the facts of its plan's operations in its rows and groups, as a build that
    // read them itself would have them. Facts of another plan (another operation count) are ignored.
    PlanPreviewContent withFileFacts(const FileFacts& facts) const;

    // The group id of an operation that lands in `folder`: the folder's path for a move, prefixed
    // with "rename:" or "copy:" for a rename or a conversion.
    static QString groupID(const Path& folder, std::optional<Group::Kind> kind);
    static inline const QString trashGroupID = QStringLiteral("corbeille");

    friend bool operator==(const PlanPreviewContent& a, const PlanPreviewContent& b);
};

} // namespace quorvane
