/*
 * Reads and writes HEIF pictures through libheif's C interface. Both reading functions open the
 * file with primaryImage; heifSize stops at the declared size, while readHeif checks the memory
 * needed, decodes to interleaved RGB and adds colour space and metadata. encodeHeif goes the other
 * way: it copies the pixels into a libheif image, encodes that into a context, attaches the
 * metadata to the encoded item and only then writes the file into a byte array. libheif's objects
 * are held by smart pointers, so an early return releases them.
 */
#include "execution/images/codecs/LibheifCodec.h"

#include "execution/images/DecoderThreads.h"
#include "execution/images/DecodingAllowance.h"

#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace quorvane::codecs {

namespace {

// These deleters pair each libheif type with its own release function, which plain delete could
// not replace.
struct ContextFree
{
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease
{
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease
{
    void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct EncoderRelease
{
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct DecodingOptionsFree
{
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
struct EncodingOptionsFree
{
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};
struct NclxFree
{
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<const heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<const heif_image, ImageRelease>;

bool ok(const heif_error& error)
{
    return error.code == heif_error_Ok;
}

// An ICC profile is preferred to the numeric nclx description. Of the latter, only the sRGB
// transfer curve is recognized, with BT.709 primaries (sRGB) or SMPTE EG 432-1 primaries (Display
// P3). Anything else gives an invalid QColorSpace instead of a near match that would shift the
// colours.
QColorSpace colorSpaceOf(const heif_image_handle* handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(static_cast<qsizetype>(heif_image_handle_get_raw_color_profile_size(handle)),
                       Qt::Uninitialized);
        if (!icc.isEmpty() && ok(heif_image_handle_get_raw_color_profile(handle, icc.data())))
            return QColorSpace::fromIccProfile(icc);
        return {};
    }
    heif_color_profile_nclx* raw = nullptr;
    if (!ok(heif_image_handle_get_nclx_color_profile(handle, &raw)) || !raw)
        return {};
    // libheif allocated this profile for the caller, so it is owned from here and freed on each
    // return below.
    std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
    if (nclx->transfer_characteristics != heif_transfer_characteristic_IEC_61966_2_1)
        return {};
    if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5)
        return QColorSpace(QColorSpace::SRgb);
    if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
        return QColorSpace(QColorSpace::DisplayP3);
    return {};
}

// The first usable block of each kind wins. A block that is empty or cannot be read is skipped, so
// a later one of the same kind can still fill its place.
ImageMetadata metadataOf(const heif_image_handle* handle)
{
    ImageMetadata metadata;
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    if (count <= 0)
        return metadata;
    QList<heif_item_id> ids(count);
    heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (const heif_item_id id : ids) {
        QByteArray block(static_cast<qsizetype>(heif_image_handle_get_metadata_size(handle, id)),
                         Qt::Uninitialized);
        if (block.isEmpty() || !ok(heif_image_handle_get_metadata(handle, id, block.data())))
            continue;
        const QByteArray type = heif_image_handle_get_metadata_type(handle, id);
        const QByteArray contentType = heif_image_handle_get_metadata_content_type(handle, id);
        if (type == "Exif" && metadata.exif.isEmpty())
            metadata.exif = ImageMetadata::exifFromHeifBlock(block);
        else if (type == "mime" && contentType == "application/rdf+xml" && metadata.xmp.isEmpty())
            metadata.xmp = block;
    }
    return metadata;
}

// The callback heif_context_write hands its output to. It appends, so output arriving in several
// pieces ends up in order in the array passed as userdata.
heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The file's structure read (not its pixels) and its primary image; the handle keeps what it needs
// of the file.
Handle primaryImage(const QString& path)
{
    Context context(heif_context_alloc());
    if (!context)
        return {};
    // A grid's tiles are decoded on as many threads as the decoder process allows, whatever the
    // machine's processors.
    heif_context_set_max_decoding_threads(context.get(), DecoderThreads::most);
    // An unreadable file and one without a primary image both end in a null handle, which callers
    // turn into none.
    if (!ok(heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr)))
        return {};
    heif_image_handle* handle = nullptr;
    if (!ok(heif_context_get_primary_image_handle(context.get(), &handle)))
        return {};
    return Handle(handle);
}

} // namespace

// Only a definite yes counts: libheif's answers for an unsupported brand or for too few bytes are
// taken as no.
bool isHeif(const QByteArray& head)
{
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()),
                               static_cast<int>(head.size())) == heif_filetype_yes_supported;
}

std::optional<QSize> heifSize(const QString& path)
{
    const Handle handle = primaryImage(path);
    if (!handle)
        return std::nullopt;
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    return size.isEmpty() ? std::nullopt : std::optional(size);
}

std::optional<HeifPicture> readHeif(const QString& path, qint64 mostBytes)
{
    const Handle handle = primaryImage(path);
    if (!handle)
        return std::nullopt;
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    // libheif decodes the whole picture into its planes (three of them at most, a fourth for alpha,
    // two bytes a sample past 8 bits), then converts it to interleaved RGB: refused before when that
    // is more than the read allows.
    const QSize declared(heif_image_handle_get_width(handle.get()),
                         heif_image_handle_get_height(handle.get()));
    const int bits = std::max(heif_image_handle_get_luma_bits_per_pixel(handle.get()),
                              heif_image_handle_get_chroma_bits_per_pixel(handle.get()));
    // Without alpha at 10 bits, the planes take 3 * 2 = 6 bytes a pixel and the RGB copy 3 more,
    // so 4000 by 3000 pixels count as 108000000 bytes. With alpha at 8 bits it is 4 + 4 = 8 bytes
    // a pixel.
    const qint64 planes = (alpha ? 4 : 3) * (bits > 8 ? 2 : 1);
    const qint64 bytes = DecodingAllowance::times(
        DecodingAllowance::times(declared.width(), declared.height()), planes + (alpha ? 4 : 3));
    if (declared.isEmpty() || bytes > mostBytes)
        return std::nullopt;

    std::unique_ptr<heif_decoding_options, DecodingOptionsFree> options(heif_decoding_options_alloc());
    // The interleaved formats asked for below, and the QImage formats laid over them, hold 8 bits
    // a component, so deeper pictures have to be reduced.
    options->convert_hdr_to_8bit = 1;
    options->strict_decoding = 1;
    heif_image* rawImage = nullptr;
    if (!ok(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get())))
        return std::nullopt;
    Image decoded(rawImage);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    uint8_t* plane =
        heif_image_get_plane(const_cast<heif_image*>(decoded.get()), heif_channel_interleaved, &stride);
    // The QImage below trusts these numbers, so they are checked on the decoded picture too: a
    // line of 100 RGB pixels needs a stride of at least 300 bytes.
    if (!plane || width <= 0 || height <= 0 || stride < width * (alpha ? 4 : 3))
        return std::nullopt;
    // The image is libheif's own pixels, released with the last copy of it: a large picture is
    // held once.
    QImage image(
        plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
        [](void* held) { heif_image_release(static_cast<const heif_image*>(held)); },
        const_cast<heif_image*>(decoded.get()));
    if (image.isNull())
        return std::nullopt;
    // From here the QImage alone releases the pixels. Until this line the smart pointer does,
    // which covers the return for a null image; dropping the call would release them twice.
    decoded.release();
    image.setColorSpace(colorSpaceOf(handle.get()));
    return HeifPicture{image, metadataOf(handle.get())};
}

std::optional<QByteArray> encodeHeif(const QImage& source, const ImageMetadata& metadata, int quality)
{
    const bool alpha = source.hasAlphaChannel();
    // Gives the byte order libheif's interleaved planes use, red first, so that lines can be
    // copied without touching single pixels.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return std::nullopt;

    Context context(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (!context ||
        !ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder)))
        return std::nullopt;
    std::unique_ptr<heif_encoder, EncoderRelease> encoder(rawEncoder);
    if (!ok(heif_encoder_set_lossy_quality(encoder.get(), quality)))
        return std::nullopt;
    // libheif asks x265 for its "slow" preset; "medium" (x265's own default) writes a 12-megapixel
    // photograph two to three times faster for files about a tenth larger.
    heif_encoder_set_parameter_string(encoder.get(), "preset", "medium");

    heif_image* rawImage = nullptr;
    if (!ok(heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)))
        return std::nullopt;
    Image pixels(rawImage);
    if (!ok(heif_image_add_plane(rawImage, heif_channel_interleaved, image.width(), image.height(), 8)))
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(rawImage, heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    // Lines are copied one at a time because the two sides pad them differently: 101 RGB pixels
    // are 303 bytes, which QImage rounds up to 304, while libheif chooses its own stride.
    const size_t rowBytes = static_cast<size_t>(image.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(plane + static_cast<size_t>(y) * stride, image.constScanLine(y), rowBytes);
    // The profile has to be on the libheif image before encoding, which takes it from there into
    // the file.
    if (image.colorSpace().isValid()) {
        const QByteArray icc = image.colorSpace().iccProfile();
        if (!icc.isEmpty())
            heif_image_set_raw_color_profile(rawImage, "prof", icc.constData(),
                                             static_cast<size_t>(icc.size()));
    }

    std::unique_ptr<heif_encoding_options, EncodingOptionsFree> options(heif_encoding_options_alloc());
    heif_image_handle* rawHandle = nullptr;
    if (!ok(heif_context_encode_image(context.get(), rawImage, encoder.get(), options.get(), &rawHandle)))
        return std::nullopt;
    // Encoding has added the picture to the context but written nothing yet. The handle names that
    // item, so the Exif and XMP below are tied to it.
    Handle handle(rawHandle);
    // Metadata that libheif refuses fails the whole encoding, so a returned file does not silently
    // lack it. Empty metadata is simply not added.
    if (!metadata.exif.isEmpty() &&
        !ok(heif_context_add_exif_metadata(context.get(), handle.get(), metadata.exif.constData(),
                                           static_cast<int>(metadata.exif.size()))))
        return std::nullopt;
    if (!metadata.xmp.isEmpty() &&
        !ok(heif_context_add_XMP_metadata(context.get(), handle.get(), metadata.xmp.constData(),
                                          static_cast<int>(metadata.xmp.size()))))
        return std::nullopt;

    QByteArray encoded;
    // The 1 is the version of libheif's writer structure, which has the write callback as its only
    // other member here.
    heif_writer writer{1, &appendTo};
    if (!ok(heif_context_write(context.get(), &writer, &encoded)) || encoded.isEmpty())
        return std::nullopt;
    return encoded;
}

} // namespace quorvane::codecs
