#pragma once

#include <QHashFunctions>
#include <QString>

namespace quorvane {

// A focusable line of the plan preview: a group header, an operation row, the header of the
// ignored files or one ignored file. Equal and hashed by case and payload.
struct PlanPreviewItem
{
    enum class Kind
    {
        group,
        row,
        ignoredGroup,
        ignored
    };

    Kind kind = Kind::ignoredGroup;
    QString groupID; // group only
    qint64 id = 0;   // row and ignored only

    static PlanPreviewItem group(const QString& id) { return {Kind::group, id, 0}; }
    static PlanPreviewItem row(qint64 id) { return {Kind::row, {}, id}; }
    static PlanPreviewItem ignoredGroup() { return {Kind::ignoredGroup, {}, 0}; }
    static PlanPreviewItem ignored(qint64 id) { return {Kind::ignored, {}, id}; }

    friend bool operator==(const PlanPreviewItem&, const PlanPreviewItem&) = default;
};

inline size_t qHash(const PlanPreviewItem& item, size_t seed = 0)
{
    return qHashMulti(seed, int(item.kind), item.groupID, item.id);
}

} // namespace quorvane
