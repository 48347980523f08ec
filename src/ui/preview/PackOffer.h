#pragma once

#include <QString>

namespace quorvane {

// The offer, at the top of the plan preview, to download the photos-and-sounds pack: the sentence
// shown and the size of the download in bytes.
struct PackOffer
{
    QString text;
    qint64 size = 0;

    friend bool operator==(const PackOffer&, const PackOffer&) = default;
};

} // namespace quorvane
