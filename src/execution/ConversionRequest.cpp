#include "execution/ConversionRequest.h"

#include "core/Paths.h"

namespace quorvane {

QString ConversionRequest::outputExtension() const
{
    return pathExtension(lastComponent(destination)).toLower();
}

} // namespace quorvane
