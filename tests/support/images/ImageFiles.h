#pragma once

// Image files for tests, including those Qt does not write: GIF (single and animated), multi-page
// TIFF, grey-scale PNG with alpha, animated PNG and WebP, and EXIF blocks.

#include "CraftedWebp.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>
#include <optional>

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

// An OpenEXR file written by OpenEXR's library: a display window of side × side pixels of which the
// data window, the only pixels the file holds, is the 2 × 2 square at the centre.
QByteArray sparseExrFile(int side);

// A bare JPEG 2000 codestream declaring a picture of that size (one tile, no wavelet levels) with
// that many 8-bit components, each subsampled `dx` × `dy` times, whose packets are all empty: it
// decodes to mid-grey samples, and costs a decoder all that its header declares.
QByteArray jpeg2000Codestream(QSize size, int components, int dx, int dy);

// A JP2 file whose grey codestream of that size (jpeg2000Codestream) holds indices into a palette of
// two entries that maps each index to `channels` 8-bit channels (its pclr and cmap boxes).
QByteArray paletteJp2File(QSize size, int channels);

// An OpenEXR file of ZIP-compressed scan lines declaring a picture of that size whose channels are
// red, green, blue and `extra` more, all half floats: only its first chunk (16 rows of zeros) is
// there, which a reader decompresses whole, every channel of it.
QByteArray manyChannelExrFile(QSize size, int extra);

// A progressive grey JPEG of that size (both sides multiples of 64) whose one scan gives every block
// its mean only, all alike: a small file whose decoder holds every block's coefficients.
QByteArray progressiveGreyJpeg(QSize size);

// A progressive grey JPEG of that size (both sides multiples of 8): the means of its blocks, then
// `scans` scans over every block's other coefficients, each a few bytes of runs of empty blocks. A
// small file whose decoder goes over every block once a scan: about 20 bytes a scan.
QByteArray progressiveJpegOfManyScans(QSize size, int scans);

// The PNG file with a chunk added after its header (IHDR), its checksum computed.
QByteArray withPngChunk(const QByteArray& png, const char* type, const QByteArray& data);

// Pictures whose decoders take far more than their headers tell: each a small file, made at once.

// A grey PNG of 64 × 64 pixels whose `chunks` zTXt chunks (distinct keywords, before its data)
// each inflate to `inflated` bytes of text: libpng and Qt's reader hold every one of them once the
// header is read.
QByteArray pngWithTextChunks(int chunks, qint64 inflated = 7'900'000);

// A CMYK TIFF of that size, 8 bits a sample, in one Deflate strip of zeros (white): libtiff holds
// the whole strip inflated besides the picture it decodes.
QByteArray cmykTiffInOneStrip(QSize size);

// A JPEG 2000 codestream of one grey component of that size in one tile whose only tile-part has
// its length (Psot) 0, "up to the end", and in its own header a COD declaring precincts of 1 × 1
// samples, where the main header's has none: a decoder keeps a precinct, a code-block and their tag
// trees for every sample. No packet follows.
QByteArray jpeg2000LateCodingCodestream(QSize size);

// A JP2 file whose codestream has two components, the first subsampled 4 × 4, the second full size,
// and whose palette of two entries (its pclr and cmap boxes) maps the second to `channels` 8-bit
// channels: each channel as large as the full-size component.
QByteArray subsampledPaletteJp2File(QSize size, int channels);

// A JPEG 2000 main header and no more: a picture of tiles × 1 samples in tiles of one sample, each
// of `components` components (at most 65535 tiles). OpenJPEG sets up each tile's coding parameters
// for every component as it reads the header.
QByteArray jpeg2000ManyTilesCodestream(int tiles, int components);

// A JPEG 2000 codestream of `tileParts` empty tile-parts (SOT and SOD, 14 bytes each), 250 to each
// tile of 16 × 16 samples.
QByteArray jpeg2000ManyTilePartsCodestream(int tileParts);

// The HEIF file with the size its image spatial extent boxes (ispe) declare replaced by `declared`,
// the coded picture unchanged.
QByteArray withDeclaredHeifSize(const QByteArray& heif, QSize declared);

// The bytes of a file of the test image folder (files written by other programs).
QByteArray imageDataFile(const QString& name);

// A picture whose quadrants have distinct colours: top-left red, top-right green, bottom-left
// blue, bottom-right white; handy to tell orientations apart.
QImage quadrants(int width, int height, QImage::Format format = QImage::Format_RGB32);

// A picture with the grain and gradients of a photograph: every filter of a PNG writer finds rows
// it suits. With `alpha`, the alpha varies too. Made quickly enough for tens of megapixels.
QImage grainyPicture(int width, int height, bool alpha = false);

// A picture whose colour ramps from `from` at its top left corner to `to` at its bottom right one,
// painted at once however large.
QImage gradientPicture(QSize size, QColor from, QColor to, QImage::Format format = QImage::Format_RGB32);

// The programs of other projects that judge the files: Debian's pngcheck and ImageMagick
// (packages pngcheck and imagemagick).

// What pngcheck says against a PNG file; empty when it finds the file sound (chunks, CRCs, the
// zlib stream and the row filters).
QString pngcheckComplaints(const QString& path);

// Runs ImageMagick's convert with the arguments; what it said on failure, empty on success.
QString imageMagickConvert(const QStringList& arguments);

// The signature ImageMagick computes of the pixels it decodes from an image file (its identify, which
// holds one picture at a time, where its compare holds two and runs past its resource policy on
// large ones); none when it cannot decode the file.
std::optional<QByteArray> imageMagickPixelDigest(const QString& path);

// Runs another project's program (OpenJPEG's opj_compress, libwebp's cwebp) with the arguments;
// what it said on failure, empty on success.
QString otherProgram(const QString& program, const QStringList& arguments);

// The number of pixels that differ between two image files as ImageMagick decodes them; none
// when ImageMagick cannot compare them (a file it cannot read, sizes that differ).
std::optional<qint64> imageMagickDifferingPixels(const QString& first, const QString& second);

} // namespace quorvane::test
