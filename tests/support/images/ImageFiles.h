#pragma once

// Image files for tests, including those Qt does not write: GIF (single and animated), multi-page
// TIFF, grey-scale PNG with alpha, animated PNG and WebP, and EXIF blocks.

#include <QByteArray>
#include <QImage>
#include <QList>

namespace quorvane::test {

// The image encoded by Qt in the format ("jpeg", "png", "webp", "tiff", "bmp", …).
QByteArray encodedImage(const QImage& image, const char* format, int quality = -1);

// A GIF file with one image per frame; at most 255 distinct colours over all frames, pixels with
// alpha below 128 transparent.
QByteArray gifFile(const QList<QImage>& frames);

// An uncompressed RGB TIFF file with one page per image.
QByteArray tiffFile(const QList<QImage>& pages);

// A PNG file of colour type 4 (grey with alpha, no colour profile) from the image's grey levels
// and alpha.
QByteArray grayAlphaPngFile(const QImage& image);

// The PNG data with an animation control chunk declaring the number of frames.
QByteArray withAnimationControl(const QByteArray& png, int frames);

// An animated WebP file whose frames are the images, each encoded losslessly by Qt.
QByteArray animatedWebpFile(const QList<QImage>& frames);

// An EXIF block (TIFF structure, little-endian): camera make, orientation and, when asked, a GPS
// latitude.
QByteArray exifBlock(int orientation, bool withGps);

// The bytes of a file of the test image folder (files written by other programs).
QByteArray imageDataFile(const QString& name);

// A picture whose quadrants have distinct colours: top-left red, top-right green, bottom-left
// blue, bottom-right white; handy to tell orientations apart.
QImage quadrants(int width, int height, QImage::Format format = QImage::Format_RGB32);

} // namespace quorvane::test
