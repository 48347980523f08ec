#pragma once

#include "core/Path.h"
#include "core/Violation.h"

#include <QHashFunctions>

namespace quorvane {

// A selected item a plan leaves alone, with the reason.
struct SkippedFile
{
    struct Reason
    {
        // Declared in this order; the order is part of hashing.
        enum class Kind
        {
            isFolder,
            alreadyInPlace,
            missing,
            noSuggestion,
            outsideFilter,
            destinationMissing,
            noText,
            notAnImage,
            alreadyJPEG,
            alreadyInFormat,
            notADocument,
            notAPDF,
            notAVideo,
            notASpreadsheet,
            alreadySmall,
            severalImages,
            formatNotReadable,
            inCloud,
            offline,
            unreadableName, // the name is not UTF-8: no plan can name the item
            refused,
        };
        Kind kind = Kind::missing;
        Violation::Reason violation; // meaningful for refused only

        Reason() = default;
        Reason(Kind k)
            : kind(k)
        {
        }
        static Reason refusedFor(Violation::Reason violation)
        {
            Reason reason(Kind::refused);
            reason.violation = violation;
            return reason;
        }
        friend bool operator==(const Reason& a, const Reason& b)
        {
            return a.kind == b.kind && (a.kind != Kind::refused || a.violation == b.violation);
        }
    };

    Path file; // for unreadableName, the path as displayedPath shows it, which names no file
    Reason reason;

    // The entry of an item whose path, as the system's bytes, is not UTF-8.
    static SkippedFile unreadable(const QByteArray& systemPath);

    friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};

size_t qHash(const SkippedFile::Reason& reason, size_t seed = 0);
size_t qHash(const SkippedFile& skipped, size_t seed = 0);

} // namespace quorvane
