#pragma once

#include "core/ForbiddenZone.h"

#include <QHashFunctions>
#include <optional>

namespace quorvane {

// A finding of the validator: about one operation, or about the whole plan when operationIndex is
// absent.
struct Violation
{
    struct Reason
    {
        // Declared in this order; the order is part of hashing and of what the interface shows.
        enum class Kind
        {
            tooManyOperations,
            invalidScope,
            outsideScope,
            sourceMissing,
            sourceLocked,
            duplicateSource,
            insideAnotherSource,
            forbiddenZone,
            renameLeavesDirectory,
            destinationExists,
            duplicateDestination,
            destinationParentIsNotDirectory,
            relativeLinkWouldBreak,
        };
        Kind kind = Kind::tooManyOperations;
        ForbiddenZone zone = ForbiddenZone::appBundle; // meaningful for forbiddenZone only

        Reason() = default;
        Reason(Kind k)
            : kind(k)
        {
        }
        static Reason forbidden(ForbiddenZone zone)
        {
            Reason reason(Kind::forbiddenZone);
            reason.zone = zone;
            return reason;
        }
        friend bool operator==(const Reason& a, const Reason& b)
        {
            return a.kind == b.kind && (a.kind != Kind::forbiddenZone || a.zone == b.zone);
        }
    };

    std::optional<int> operationIndex;
    Reason reason;

    friend bool operator==(const Violation&, const Violation&) = default;
};

size_t qHash(const Violation::Reason& reason, size_t seed = 0);
size_t qHash(const Violation& violation, size_t seed = 0);

} // namespace quorvane
