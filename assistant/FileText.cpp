#include "FileText.h"

#include "intelligence/extraction/MediaDescriber.h"
#include "intelligence/extraction/TextDispatch.h"
#include "intelligence/extraction/TextExtractor.h"

namespace quorvane {

QString extractedFileText(const Path& file, qsizetype limit, std::shared_ptr<const MediaDescriber> describer)
{
    const TextExtractor extractor(TextExtractor::Recognition::accurate, limit, std::move(describer));
    TextReaders readers;
    readers.limit = extractor.limit();
    readers.budget = extractor.budget();
    readers.pdf = [&](const Path& path) { return extractor.pdfText(path); };
    readers.image = [&](const Path& path) { return extractor.imageText(path); };
    readers.video = [&](const Path& path) { return extractor.videoText(path); };
    readers.audio = [&](const Path& path) { return extractor.audioText(path); };
    readers.plain = [](const Path& path) { return TextExtractor::plainText(path); };
    return dispatchedText(file, readers);
}

} // namespace quorvane
