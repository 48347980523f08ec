#pragma once

#include "execution/images/ImageMetadata.h"
#include "execution/images/PictureRequest.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QList>
#include <QSize>
#include <optional>

namespace quorvane {

// What the decoder process answers about one picture: how its request ended, and for a decoded picture
// what describes the pixels of the memory file that rides along, and the metadata. Written by the
// decoder process, read and checked by the process that asked, which believes nothing of it that it did
// not ask for: the decoder runs the decoders that hostile files attack.
struct PictureReply
{
    enum class Outcome : quint8
    {
        decoded,
        declared,
        refused,
    };

    Outcome outcome = Outcome::refused;
    // The process ends after this answer.
    bool retiring = false;
    // The size the picture's header declares, when it declares one.
    std::optional<QSize> declared;
    // The pixels, for a decoded picture.
    QSize size;
    qint64 bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
    QList<QRgb> colours;
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    QColorSpace colourSpace;
    ImageMetadata metadata;

    friend bool operator==(const PictureReply& a, const PictureReply& b)
    {
        return a.outcome == b.outcome && a.retiring == b.retiring && a.declared == b.declared &&
               a.size == b.size && a.bytesPerLine == b.bytesPerLine && a.format == b.format &&
               a.colours == b.colours && a.dotsPerMeterX == b.dotsPerMeterX &&
               a.dotsPerMeterY == b.dotsPerMeterY && a.colourSpace == b.colourSpace &&
               a.metadata.exif == b.metadata.exif && a.metadata.xmp == b.metadata.xmp &&
               a.metadata.iptc == b.metadata.iptc;
    }

    // The description of a decoded image (its pixels travel apart).
    static PictureReply describing(const QImage& image, const ImageMetadata& metadata);

    // The bytes of the pixels it describes: bytesPerLine × height.
    qint64 pixelBytes() const;

    // The answer as it travels, and read back: none when the bytes are no answer, or describe no
    // picture that could be (an unknown format, a row shorter than its pixels, a colour table where
    // there is none or past 256 colours, a colour profile past its largest), or carry a part of the
    // metadata past its bound (ImageMetadata::mostExifBytes and the others). Each count and length is
    // checked before anything it counts is read.
    QByteArray toMessage() const;
    static std::optional<PictureReply> fromMessage(const QByteArray& message);

    // Whether a decoded picture is one that `request` asked for: its pixels within the allowance, its
    // size the one its header declares (turned either way), reduced as asked and never past the side
    // asked, its metadata only when it was asked for.
    bool answers(const PictureRequest& request, qint64 allowance) const;

    // The largest colour profile; the largest answer: the profile and each part of the metadata at
    // their largest, the rest (a colour table among it) within 64 KiB.
    static constexpr qsizetype largestProfile = qsizetype(4) << 20;
    static constexpr qsizetype messageLimit = largestProfile + ImageMetadata::mostExifBytes +
                                              ImageMetadata::mostXmpBytes + ImageMetadata::mostIptcBytes +
                                              (qsizetype(64) << 10);
};

} // namespace quorvane
