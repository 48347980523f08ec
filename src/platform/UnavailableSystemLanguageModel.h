#pragma once

#include "platform/SystemLanguageModel.h"

namespace quorvane::platform {

// The system language model of a Linux desktop: there is none, so it is never available and
// answers nothing.
class UnavailableSystemLanguageModel final : public SystemLanguageModel
{
public:
    bool isAvailable() const override { return false; }
    std::optional<QString> respond(const QString&, const QString&, const Options&) const override
    {
        return std::nullopt;
    }
};

} // namespace quorvane::platform
