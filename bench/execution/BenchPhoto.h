#pragma once

#include <QImage>
#include <QString>

namespace quorvane::bench {

// A picture with the make-up of a photograph: smooth gradients, edges, fine texture and sensor
// noise, the same at every run.
QImage benchPhoto(int width, int height);

// Writes benchPhoto as a JPEG file (quality 92, as cameras write them); false when it cannot.
bool writeBenchJpeg(const QString& path, int width, int height);

} // namespace quorvane::bench
