#include "platform/FileOpenError.h"

#include <string>

namespace quorvane::platform {

namespace {

class Category final : public std::error_category
{
public:
    const char* name() const noexcept override { return "file open"; }
    std::string message(int value) const override
    {
        return value == static_cast<int>(FileOpenError::notRegularFile) ? "not a regular file"
                                                                        : "unknown file open error";
    }
};

} // namespace

const std::error_category& fileOpenCategory()
{
    static const Category category;
    return category;
}

} // namespace quorvane::platform
