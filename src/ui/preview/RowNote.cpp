#include "ui/preview/RowNote.h"

#include "core/TextRules.h"

namespace quorvane {

using text::canonicallyEqual;

bool operator==(const RowNote& a, const RowNote& b)
{
    if (a.confidence != b.confidence || a.reason.has_value() != b.reason.has_value())
        return false;
    return !a.reason || canonicallyEqual(*a.reason, *b.reason);
}

} // namespace quorvane
