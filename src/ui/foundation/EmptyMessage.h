#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// What the plan preview shows in place of a list when an action plans nothing: a title, a detail
// sentence and the name of the symbol drawn above them (none: no picture).
struct EmptyMessage
{
    QString title;
    QString detail;
    std::optional<QString> symbol;

    friend bool operator==(const EmptyMessage&, const EmptyMessage&) = default;
};

} // namespace quorvane
