#pragma once

#include "core/Path.h"

#include <QImage>
#include <QString>
#include <optional>

namespace quorvane {

// What the quick look window shows of one file, as the loader made it. Every kind carries the
// file's name and the names of its type's icons, so that the window can fall back to the card.
struct QuickLookContent
{
    enum class Kind
    {
        image,   // `picture` is the image, upright
        pdfPage, // `picture` is the first page on white; `pageCount` pages in all
        text,    // `text` holds the first lines
        video,   // `picture` is the poster frame
        card     // the icon, name, size and date alone
    };

    Kind kind = Kind::card;
    Path path;
    QString name;
    bool isFolder = false;
    std::optional<qint64> size; // in bytes; none for a folder or a file that cannot be examined
    QString iconName;           // the freedesktop icon of the file's type, then its generic one
    QString genericIconName;
    QImage picture;
    QString text;
    int pageCount = 0;
    // A picture shown as its card because Quorvane's picture decoder could not be started: nothing
    // is known of the file itself.
    bool pictureDecoderMissing = false;

    friend bool operator==(const QuickLookContent&, const QuickLookContent&) = default;
};

} // namespace quorvane
