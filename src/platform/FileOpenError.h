#pragma once

#include <system_error>

namespace quorvane::platform {

// Why RegularFile refused an item that open(2) itself opened. Carried in a std::error_code of its
// own category, beside the errno values (generic category) of the calls that failed.
enum class FileOpenError
{
    // A named pipe, a socket or a device: reading it could wait for a writer or never end.
    notRegularFile = 1,
};

const std::error_category& fileOpenCategory();

inline std::error_code make_error_code(FileOpenError error)
{
    return {static_cast<int>(error), fileOpenCategory()};
}

} // namespace quorvane::platform

template <>
struct std::is_error_code_enum<quorvane::platform::FileOpenError> : std::true_type
{
};
