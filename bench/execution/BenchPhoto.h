#pragma once

#include <QImage>
#include <QString>

namespace quorvane::bench {

// A picture with the make-up of a photograph: smooth gradients, edges, fine texture and sensor
// noise, the same at every run. Each `scene` is another picture of that make-up (its hill line,
// texture and grain elsewhere), as the photographs of one folder are.
QImage benchPhoto(int width, int height, int scene = 0);

// Writes benchPhoto as a JPEG file (quality 92, as cameras write them); false when it cannot.
bool writeBenchJpeg(const QString& path, int width, int height, int scene = 0);

} // namespace quorvane::bench
