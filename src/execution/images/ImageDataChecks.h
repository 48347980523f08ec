#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// Qt decodes a JPEG, BMP or GIF file that stops early as if it were whole, the missing part painted
// grey or black. These checks find such files before decoding, from the file's structure alone.

// Whether the JPEG data reaches its end-of-image marker, its segments and scans walked in order.
bool jpegDataIsComplete(const QByteArray& data);

// Whether an uncompressed BMP file holds every pixel row its header declares (compressed BMP files
// are not checked).
bool bmpDataIsComplete(const QByteArray& data);

// Whether the data of a GIF file's first image (the one a conversion takes) is all there.
bool gifFirstImageIsComplete(const QByteArray& data);

// The check for the Qt format name ("jpeg", "bmp", "gif"); true for any other format.
bool imageFileIsComplete(const QString& path, const QByteArray& qtFormat);

} // namespace quorvane
