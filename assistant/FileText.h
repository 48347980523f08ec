#pragma once

#include "core/Path.h"

#include <QString>
#include <functional>
#include <memory>
#include <stop_token>

namespace quorvane {

class MediaDescriber;

// How the service reads the text of a file: one line of at most `limit` characters, empty when
// nothing can be read. Images and sound go to the describer first when there is one. Ends early,
// with what it has, once the stop token is triggered.
using FileText =
    std::function<QString(const Path& file, qsizetype limit, std::shared_ptr<const MediaDescriber> describer,
                          std::stop_token stop)>;

// The application's text extraction (accurate text recognition), with the describer.
QString extractedFileText(const Path& file, qsizetype limit, std::shared_ptr<const MediaDescriber> describer,
                          std::stop_token stop = {});

} // namespace quorvane
