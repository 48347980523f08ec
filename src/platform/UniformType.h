#pragma once

#include <QString>

namespace quorvane::platform {

// The type the registry gives a file name extension among data types: a declared MIME type, or a
// dynamic type for an extension the registry does not know (which conforms to nothing but data).
struct UniformType
{
    QString mimeName; // empty for a dynamic type
    bool dynamic = false;

    friend bool operator==(const UniformType&, const UniformType&) = default;
};

} // namespace quorvane::platform
