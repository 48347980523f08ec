#pragma once

#include "core/Proposal.h"
#include "platform/UniformType.h"

#include <QHashFunctions>
#include <QStringList>
#include <array>
#include <optional>

namespace quorvane {

// Images converted to JPEG, PNG, HEIC or PDF files beside them, or large images copied as smaller
// JPEG files.
struct ConvertImages
{
    // Declared in this order.
    enum class Kind
    {
        toJPEG,
        toPNG,
        toHEIC,
        toPDF,
        reduce
    };
    static constexpr std::array<Kind, 5> allKinds{Kind::toJPEG, Kind::toPNG, Kind::toHEIC, Kind::toPDF,
                                                  Kind::reduce};
    // Images whose longest side is above this many pixels are reduced to it.
    static constexpr int reductionThreshold = 2048;

    Kind kind = Kind::toJPEG;

    // The uniform type identifier a kind writes ("public.jpeg" for toJPEG and reduce).
    static QString targetType(Kind kind);
    // The extension of a kind's destination: "jpg", "png", "heic", "pdf", "jpg".
    static QString destinationExtension(Kind kind);
    // The identifiers of the image types that may hold several images: GIF, PNG, WebP, TIFF.
    static const QStringList& multiImageTypes();

    // The MIME types of the images the conversion step decodes (their subclasses too): what Qt's
    // own and installed image plugins read, HEIF and AVIF (libheif), camera raw files (LibRaw),
    // JPEG 2000 (OpenJPEG) and OpenEXR. Other images (Photoshop and GIMP documents, JPEG XL,
    // DjVu, drawings, …) are refused at planning rather than failing when the plan runs.
    static const QStringList& decodableMimeTypes();
    static bool isDecodable(const platform::UniformType& type);

    Proposal propose(const QList<Path>& files) const;

    // The larger of the pixel width and height of the file's first image, from its headers; for a
    // camera raw file (by its name), of the picture it develops into.
    static std::optional<int> longestSide(const Path& file);
    // Whether the file's type may hold several images and the file holds more than one. Only
    // GIF, PNG, WebP and TIFF files are opened.
    static bool holdsSeveralImages(const Path& file, const std::optional<platform::UniformType>& type);

    friend bool operator==(const ConvertImages&, const ConvertImages&) = default;
};

size_t qHash(const ConvertImages& action, size_t seed = 0);

} // namespace quorvane
