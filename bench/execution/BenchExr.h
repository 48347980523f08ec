#pragma once

#include <QString>

namespace quorvane::bench {

// Writes benchPhoto as an OpenEXR picture of half-float red, green, blue and alpha in linear light,
// ZIP-compressed, as a render or a merged exposure is stored; false when it cannot.
bool writeBenchExr(const QString& path, int width, int height);

// Writes an OpenEXR picture whose display window is side × side pixels and whose data window, the
// only pixels the file holds, is the one pixel at its centre: a file of a few hundred bytes that
// declares a large picture, honestly (the rest of the display window is transparent).
bool writeSparseExr(const QString& path, int side);

} // namespace quorvane::bench
