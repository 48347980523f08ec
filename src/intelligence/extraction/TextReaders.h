#pragma once

#include "core/Path.h"

#include <QString>
#include <functional>

namespace quorvane {

// The readers that the dispatch of the text extraction hands files to, besides the office, book and
// HTML readers it calls itself, with the extractor's limit and working budget. The extractor binds its
// own PDF, image, media and plain-text readers; tests bind stand-ins that record what they are given.
// A reader left empty gives the empty string.
struct TextReaders
{
    using Reader = std::function<QString(const Path&)>;

    qsizetype limit = 0;  // of the returned line, in characters
    qsizetype budget = 0; // of the readers that gather several parts
    Reader pdf;           // the first pages' text layer, or their recognised text
    Reader preview;       // the recognised text of an iWork document's preview picture
    Reader image;         // an image file's recognised text or description
    Reader video;
    Reader audio;
    Reader plain; // the plain-text reader, also under HTML
};

} // namespace quorvane
