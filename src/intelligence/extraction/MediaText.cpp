#include "intelligence/extraction/MediaText.h"

#include "execution/images/ImageConversion.h"
#include "execution/video/MediaEngine.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTransform>
#include <QUrl>
#include <cld2/public/compact_lang_det.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvane {

namespace {

constexpr int largestFrameSide = 896;

// The freedesktop cache's folder.
QString thumbnailCache()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

} // namespace

QString MediaText::labels(const QImage&)
{
    return {};
}

QString MediaText::transcript(const Path&, qsizetype)
{
    return {};
}

std::optional<QImage> MediaText::cachedThumbnail(const Path& file)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return std::nullopt;
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    for (const char* size : {"large", "x-large", "xx-large", "normal"}) {
        const QString path =
            thumbnailCache() + QLatin1Char('/') + QLatin1String(size) + QLatin1Char('/') + name;
        const auto opened = platform::RegularFile::open(path);
        if (!opened.isOpen())
            continue;
        QImage thumbnail(opened.procPath(), "png");
        if (thumbnail.isNull() || thumbnail.text(QStringLiteral("Thumb::URI")).toUtf8() != uri)
            continue;
        // A thumbnail of an older version of the file is stale.
        bool known = false;
        const qint64 modified = thumbnail.text(QStringLiteral("Thumb::MTime")).toLongLong(&known);
        if (!known || modified != qint64(status.st_mtime))
            continue;
        return thumbnail;
    }
    return std::nullopt;
}

std::optional<QImage> MediaText::frame(const Path& file)
{
    // What is not a regular file is turned down at once, before FFmpeg's plug-in is loaded.
    if (!platform::RegularFile::open(file, O_NONBLOCK).isOpen())
        return std::nullopt;
    const media::MediaEngine* engine = media::MediaEngine::ffmpeg();
    const auto frame = engine ? engine->frame(file, largestFrameSide) : std::nullopt;
    const int width = frame ? frame->size.width() : 0;
    if (!frame || frame->size.isEmpty() || frame->rgb.size() < qsizetype(width) * 3 * frame->size.height())
        return std::nullopt;
    // Over the frame's bytes, then copied into an image of its own.
    const QImage rows(reinterpret_cast<const uchar*>(frame->rgb.constData()), width, frame->size.height(),
                      qsizetype(width) * 3, QImage::Format_RGB888);
    if (frame->clockwiseTurn != 0)
        return rows.transformed(QTransform().rotate(frame->clockwiseTurn));
    return rows.copy();
}

bool MediaText::languageMatches(const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return false;
    const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    if (code.isEmpty() || locale.language() == QLocale::C)
        return false;
    const QByteArray utf8 = text.toUtf8();
    bool reliable = false;
    const CLD2::Language language = CLD2::DetectLanguage(utf8.constData(), int(utf8.size()), true, &reliable);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE)
        return false;
    const QString detected =
        QString::fromLatin1(CLD2::LanguageCode(language)).section(QLatin1Char('-'), 0, 0);
    return detected == code;
}

} // namespace quorvane
