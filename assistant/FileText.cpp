#include "FileText.h"

#include "intelligence/extraction/MediaDescriber.h"
#include "intelligence/extraction/TextExtractor.h"

namespace quorvane {

QString extractedFileText(const Path& file, qsizetype limit, std::shared_ptr<const MediaDescriber> describer)
{
    return TextExtractor(TextExtractor::Recognition::accurate, limit, std::move(describer)).text(file);
}

} // namespace quorvane
