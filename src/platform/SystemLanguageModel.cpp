#include "platform/SystemLanguageModel.h"

#include "platform/UnavailableSystemLanguageModel.h"

namespace quorvane::platform {

std::shared_ptr<const SystemLanguageModel> SystemLanguageModel::standard()
{
    static const auto model = std::make_shared<const UnavailableSystemLanguageModel>();
    return model;
}

} // namespace quorvane::platform
