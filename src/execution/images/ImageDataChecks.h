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

// What libjpeg holds of a JPEG file's whole picture while it decodes it: the coefficients of every
// block of every component (128 bytes a block of 8 × 8 samples, whatever the picture is decoded to)
// when its scans come one after the other (progressive files, or components coded in scans of their
// own), nothing when it decodes one row of blocks at a time. -1 when the frame header cannot be read.
qint64 jpegCoefficientBytes(const QByteArray& data);
// The same for the JPEG file at the path.
qint64 jpegFileCoefficientBytes(const QString& path);

// The check for the Qt format name ("jpeg", "bmp", "gif"); true for any other format.
bool imageFileIsComplete(const QString& path, const QByteArray& qtFormat);

} // namespace quorvane
