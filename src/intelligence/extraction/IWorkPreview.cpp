#include "intelligence/extraction/IWorkPreview.h"

#include "execution/FileFailure.h"
#include "execution/images/ImageConversion.h"
#include "execution/spreadsheets/ZipArchive.h"

namespace quorvane {

namespace {

constexpr qint64 previewLimit = 2'000'000;
constexpr int longestSide = 4000;

QByteArray previewBytes(const Path& file)
{
    try {
        const ZipArchive archive = ZipArchive::fromFile(file);
        for (const ZipArchive::Entry& entry : archive.entries()) {
            if (entry.name == u"preview.jpg")
                return archive.contents(entry, previewLimit);
        }
    } catch (const ZipArchive::Unreadable&) {
    } catch (const FileFailure&) {
    }
    return {};
}

} // namespace

QImage iWorkPreviewImage(const Path& file, const std::stop_token& stop)
{
    const QByteArray bytes = previewBytes(file);
    if (bytes.isEmpty())
        return {};
    // Decoded straight at the reduced size where it is large, so a huge picture never sits whole in
    // memory, in the decoder process as every picture this program did not make.
    return readImageData(bytes, QStringLiteral("preview.jpg"), longestSide, stop).value_or(QImage());
}

} // namespace quorvane
