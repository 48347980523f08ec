#pragma once

#include "core/Path.h"

#include <QString>
#include <functional>
#include <memory>

namespace quorvane {

class MediaDescriber;

// How the service reads the text of a file: one line of at most `limit` characters, empty when
// nothing can be read. Images and sound go to the describer first when there is one.
using FileText = std::function<QString(const Path& file, qsizetype limit,
                                       std::shared_ptr<const MediaDescriber> describer)>;

// The application's text extraction (accurate text recognition), with the describer.
QString extractedFileText(const Path& file, qsizetype limit, std::shared_ptr<const MediaDescriber> describer);

} // namespace quorvane
