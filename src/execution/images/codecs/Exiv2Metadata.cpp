/*
 * Moves Exif, XMP and IPTC between image files and the byte arrays of ImageMetadata. readMetadata
 * fills those arrays from a file, orientation and upright decode them again to read or reset the
 * picture's turn, and embedded writes them into an already encoded picture held in memory. Exif
 * travels as an encoded block whose byte order is found again at each decoding, so no order is
 * kept beside it. Every public function first calls prepareExiv2, inside its try block.
 */
#include "execution/images/codecs/Exiv2Metadata.h"

#include <QFile>

// exiv2 0.27 hands its objects out through std::auto_ptr, deprecated in C++20.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <mutex>

namespace quorvane::codecs {

namespace {

// exiv2's XMP parser has to be initialized before threads use it. call_once makes concurrent
// callers wait for the first, and lets a later call try again if the first one throws.
void prepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// Empty tags give an empty array rather than an encoded block without entries, so isEmpty on the
// result tells whether there is any Exif.
QByteArray encodedExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
{
    if (exif.empty())
        return {};
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), static_cast<qsizetype>(blob.size()));
}

// True means that there were bytes to decode, not that a tag was found. On false, order is left
// untouched, so a caller that uses it afterwards must have set it or must stop.
bool decodeExif(const QByteArray& data, Exiv2::ExifData& exif, Exiv2::ByteOrder& order)
{
    if (data.isEmpty())
        return false;
    order = Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(data.constData()),
                                      static_cast<uint32_t>(data.size()));
    return true;
}

} // namespace

std::optional<int> orientation(const ImageMetadata& metadata)
{
    try {
        prepareExiv2();
        Exiv2::ExifData data;
        Exiv2::ByteOrder order;
        if (!decodeExif(metadata.exif, data, order))
            return std::nullopt;
        const auto it = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == data.end() || it->count() == 0)
            return std::nullopt;
        const long value = it->toLong();
        // Exif defines the orientations 1 to 8: a stored 6 is returned as 6, while 0 or 9 counts
        // as no orientation.
        if (value < 1 || value > 8)
            return std::nullopt;
        return static_cast<int>(value);
    } catch (...) {
        // Whatever exiv2 throws (its own errors, std::bad_alloc) stays inside: none is read.
        return std::nullopt;
    }
}

ImageMetadata upright(const ImageMetadata& metadata, QSize size)
{
    // Starting from a copy means that whatever is not rewritten below is returned as it came, IPTC
    // included.
    ImageMetadata result = metadata;
    try {
        prepareExiv2();
        Exiv2::ExifData data;
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (decodeExif(metadata.exif, data, order)) {
            // Changes a tag only where it already exists and never adds one. The integer's type
            // matters, because exiv2 takes the tag's stored type from it: a 16-bit value for the
            // orientation, 32-bit ones for the dimensions.
            const auto set = [&](const char* key, uint32_t value, bool asShort) {
                const auto it = data.findKey(Exiv2::ExifKey(key));
                if (it == data.end())
                    return;
                if (asShort)
                    *it = static_cast<uint16_t>(value);
                else
                    *it = value;
            };
            set("Exif.Image.Orientation", 1, true);
            set("Exif.Photo.PixelXDimension", static_cast<uint32_t>(size.width()), false);
            set("Exif.Photo.PixelYDimension", static_cast<uint32_t>(size.height()), false);
            result.exif = encodedExif(data, order);
        }
        // The Exif is already replaced here, so an exiv2 error in the XMP part returns the new
        // Exif with the old packet.
        if (!metadata.xmp.isEmpty()) {
            Exiv2::XmpData xmpData;
            if (Exiv2::XmpParser::decode(xmpData, metadata.xmp.toStdString()) == 0) {
                const auto it = xmpData.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
                // A packet without an orientation is not encoded again and keeps its original
                // bytes.
                if (it != xmpData.end()) {
                    *it = std::string("1");
                    std::string packet;
                    if (Exiv2::XmpParser::encode(packet, xmpData, Exiv2::XmpParser::useCompactFormat) == 0)
                        result.xmp = QByteArray::fromStdString(packet);
                }
            }
        }
    } catch (const Exiv2::AnyError&) {
        // Metadata that does not parse is carried as it stands.
    }
    return result;
}

ImageMetadata readMetadata(const QString& path)
{
    ImageMetadata result;
    try {
        prepareExiv2();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString(), false);
        if (!image.get())
            return result;
        image->readMetadata();
        // Encoding needs a definite byte order, so little-endian stands in when the image reports
        // none.
        result.exif = encodedExif(image->exifData(), image->byteOrder() == Exiv2::invalidByteOrder
                                                         ? Exiv2::littleEndian
                                                         : image->byteOrder());
        result.xmp = QByteArray::fromStdString(image->xmpPacket());
        if (!image->iptcData().empty()) {
            const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(image->iptcData());
            result.iptc = QByteArray(reinterpret_cast<const char*>(iptc.pData_), iptc.size_);
        }
    } catch (const Exiv2::AnyError&) {
        // An error at any point also drops the parts already read: the caller gets all that was
        // found or nothing.
        return ImageMetadata();
    }
    return result;
}

std::optional<QByteArray> embedded(const ImageMetadata& metadata, const QByteArray& encoded)
{
    try {
        prepareExiv2();
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(encoded.constData()), static_cast<long>(encoded.size()));
        if (!image.get())
            return std::nullopt;
        image->readMetadata(); // keeps the colour profile the encoder wrote
        Exiv2::ExifData exifData;
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (decodeExif(metadata.exif, exifData, order)) {
            image->setByteOrder(order);
            image->setExifData(exifData);
        }
        if (!metadata.xmp.isEmpty()) {
            image->setXmpPacket(metadata.xmp.toStdString());
            // Makes exiv2 write the packet set above as it is, instead of building a new one from
            // its parsed properties.
            image->writeXmpFromPacket(true);
        }
        // IPTC that does not decode is left out and the picture is still written, whereas an
        // exception fails the whole output.
        if (!metadata.iptc.isEmpty()) {
            Exiv2::IptcData iptcData;
            if (Exiv2::IptcParser::decode(iptcData,
                                          reinterpret_cast<const Exiv2::byte*>(metadata.iptc.constData()),
                                          static_cast<uint32_t>(metadata.iptc.size())) == 0)
                image->setIptcData(iptcData);
        }
        image->writeMetadata();
        // writeMetadata has changed the image behind exiv2's own io object, so the finished file
        // is read back from its start. A short read gives none rather than a truncated picture.
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return std::nullopt;
        const long size = static_cast<long>(io.size());
        QByteArray result(size, Qt::Uninitialized);
        io.seek(0, Exiv2::BasicIo::beg);
        const long read = io.read(reinterpret_cast<Exiv2::byte*>(result.data()), size);
        io.close();
        if (read != size)
            return std::nullopt;
        return result;
    } catch (...) {
        // Whatever exiv2 throws (its own errors, std::bad_alloc) fails this output alone.
        return std::nullopt;
    }
}

} // namespace quorvane::codecs

#pragma GCC diagnostic pop
