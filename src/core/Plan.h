#pragma once

#include "core/FileOperation.h"

#include <QJsonObject>
#include <QList>

namespace quorvane {

// The folders a plan may touch and its operations in the order they are to be performed. The type
// enforces nothing: PlanValidator decides what may run.
struct Plan
{
    QList<Path> scope;
    QList<FileOperation> operations;

    QJsonObject toJson() const;
    // Throws DecodingError.
    static Plan fromJson(const QJsonObject& object);

    friend bool operator==(const Plan&, const Plan&) = default;
};

} // namespace quorvane
