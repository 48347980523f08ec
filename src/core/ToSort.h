#pragma once

#include "core/Proposal.h"

#include <QDateTime>
#include <optional>

namespace quorvane {

// Gathers the selected files into a folder "À trier" beside them, and tells for one file its last
// notable event (arrived in its folder, or opened clearly later).
struct ToSort
{
    // Days after which an activity is stale.
    static constexpr int staleAfterDays = 30;
    static constexpr qint64 staleAfterSeconds = qint64(staleAfterDays) * 86400;

    struct Activity
    {
        enum class Kind : quint8
        {
            opened,
            arrived
        };

        Kind kind = Kind::arrived;
        QDateTime date;

        // Whether more than staleAfterSeconds passed from the date to now; never for a future date.
        bool isStale(const QDateTime& now) const;

        friend bool operator==(const Activity&, const Activity&) = default;
    };

    // "À trier" in the language of the process, looked up once at first use.
    static const QString& folderName();

    // The to-sort plan for the files in selection order, not validated yet.
    static Proposal propose(const QList<Path>& files);

    // The last notable event of a file; none when its dates cannot be read. The arrival is the date
    // the file was added to its folder, else its modification date; it counts as opened when the
    // desktop's record of use is more than a minute later.
    static std::optional<Activity> activity(const Path& file);
};

size_t qHash(ToSort::Activity::Kind kind, size_t seed = 0);

} // namespace quorvane
