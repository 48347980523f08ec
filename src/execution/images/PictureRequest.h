#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvane {

// What is asked of the decoder process about one picture file.
struct PictureRequest
{
    enum class Kind : quint8
    {
        decode,  // its pixels (DecodedPicture)
        declare, // only the size its header declares
    };

    Kind kind = Kind::decode;
    // The source's own name: its extension tells Qt's readers which format to try first and marks
    // camera raw files.
    QString name;
    // Reduced so that the longer side is at most this many pixels (never up).
    std::optional<int> maxPixelSide;
    bool wantMetadata = false;
    // What the decoders' own counts, made from the header before anything is decoded, may allow.
    qint64 mostBytes = 0;
    // A picture whose header declares more pixels than this is refused before it is decoded; 0: no
    // such bound.
    qint64 mostPixels = 0;

    friend bool operator==(const PictureRequest&, const PictureRequest&) = default;

    // The request as it travels to the decoder process, and read back there: none when the bytes are
    // no request.
    QByteArray toMessage() const;
    static std::optional<PictureRequest> fromMessage(const QByteArray& message);
    // The largest message a request makes.
    static constexpr qsizetype messageLimit = 64 * 1024;
};

} // namespace quorvane
