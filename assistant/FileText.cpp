#include "FileText.h"

#include "intelligence/extraction/MediaDescriber.h"
#include "intelligence/extraction/TextExtractor.h"

namespace quorvane {

QString extractedFileText(const Path& file, qsizetype limit, std::shared_ptr<const MediaDescriber> describer,
                          std::stop_token stop)
{
    TextExtractor extractor(TextExtractor::Recognition::accurate, limit, std::move(describer));
    extractor.setStop(std::move(stop));
    return extractor.text(file);
}

} // namespace quorvane
