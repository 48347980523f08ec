#include "intelligence/extraction/IWorkPreview.h"

#include "execution/FileFailure.h"
#include "execution/spreadsheets/ZipArchive.h"

#include <QBuffer>
#include <QImageReader>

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

QImage iWorkPreviewImage(const Path& file)
{
    QByteArray bytes = previewBytes(file);
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isEmpty())
        return {};
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    if (size.width() > longestSide || size.height() > longestSide) {
        // Decoded straight at the reduced size, so a huge picture never sits whole in memory.
        QSize reduced = size.scaled(longestSide, longestSide, Qt::KeepAspectRatio);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            reduced.transpose();
        reader.setScaledSize(reduced);
    }
    return reader.read();
}

} // namespace quorvane
