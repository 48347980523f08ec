#pragma once

#include "execution/images/ImageMetadata.h"

#include <QImage>

namespace quorvane {

// A picture decoded: its pixels, upright, and the metadata that goes along when it was asked for.
struct DecodedPicture
{
    QImage image;
    ImageMetadata metadata;

    friend bool operator==(const DecodedPicture& a, const DecodedPicture& b)
    {
        return a.image == b.image && a.metadata.exif == b.metadata.exif && a.metadata.xmp == b.metadata.xmp &&
               a.metadata.iptc == b.metadata.iptc;
    }
};

} // namespace quorvane
