#pragma once

#include "core/Plan.h"
#include "core/SkippedFile.h"

#include <functional>

namespace quorvane {

class PlanValidator;

// What a plan builder answers: the plan, the files it leaves alone and the operations dropped
// beyond the limit.
struct Proposal
{
    Plan plan;
    QList<SkippedFile> skipped;
    int overflowCount = 0;

    // Caps the plan at PlanValidator::maximumOperations, validates it and turns every refused
    // operation into a skipped file. Each operation kept carries the kind of item its source was.
    // Throws PlanRefused for a violation of the whole plan.
    Proposal validated(const PlanValidator& validator) const;

    // Without the operations the predicate holds for, their sources listed as offline.
    Proposal skippingOffline(const std::function<bool(const FileOperation&)>& predicate) const;

    // With the items of the selection that no plan can take because their paths, the system's
    // bytes, are not UTF-8: each listed as unreadableName, in the order given, before the skipped
    // files the plan had, as they were found first.
    Proposal listingUnreadable(const QList<QByteArray>& systemPaths) const;

    friend bool operator==(const Proposal&, const Proposal&) = default;
};

// Whether performing the operation would put its result on another volume than its source.
bool crossesVolumes(const FileOperation& operation);

} // namespace quorvane
