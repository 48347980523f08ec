#pragma once

#include "core/Path.h"

#include <QImage>
#include <stop_token>

namespace quorvane {

// The preview picture that a Pages, Numbers or Keynote document saved as a single file carries at the
// root of its archive ("preview.jpg", read up to 2,000,000 bytes), turned as its orientation says and
// reduced to at most 4000 pixels on its long side. A null image when the file is no archive (a package
// saved as a folder among them), has no preview, the preview cannot be decoded, or once the stop
// token is triggered (its decoder process is killed with its work).
QImage iWorkPreviewImage(const Path& file, const std::stop_token& stop);

} // namespace quorvane
