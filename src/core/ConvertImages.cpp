#include "core/ConvertImages.h"

#include "core/ConversionPlans.h"
#include "core/ImageHeaders.h"
#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "platform/TypeRegistry.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>

namespace quorvane {

using platform::TypeRegistry;

QString ConvertImages::targetType(Kind kind)
{
    switch (kind) {
    case Kind::toJPEG:
    case Kind::reduce:
        return QStringLiteral("public.jpeg");
    case Kind::toPNG:
        return QStringLiteral("public.png");
    case Kind::toHEIC:
        return QStringLiteral("public.heic");
    case Kind::toPDF:
        return QStringLiteral("com.adobe.pdf");
    }
    return QString();
}

QString ConvertImages::destinationExtension(Kind kind)
{
    switch (kind) {
    case Kind::toJPEG:
    case Kind::reduce:
        return QStringLiteral("jpg");
    case Kind::toPNG:
        return QStringLiteral("png");
    case Kind::toHEIC:
        return QStringLiteral("heic");
    case Kind::toPDF:
        return QStringLiteral("pdf");
    }
    return QString();
}

const QStringList& ConvertImages::multiImageTypes()
{
    static const QStringList types{QStringLiteral("com.compuserve.gif"), QStringLiteral("public.png"),
                                   QStringLiteral("org.webmproject.webp"), QStringLiteral("public.tiff")};
    return types;
}

const QStringList& ConvertImages::decodableMimeTypes()
{
    static const QStringList types{
        // Qt and its image format plugins
        QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/gif"),
        QStringLiteral("image/bmp"), QStringLiteral("image/webp"), QStringLiteral("image/tiff"),
        QStringLiteral("image/vnd.microsoft.icon"), QStringLiteral("image/x-win-bitmap"),
        QStringLiteral("image/x-icns"), QStringLiteral("image/x-tga"), QStringLiteral("image/vnd.wap.wbmp"),
        QStringLiteral("image/svg+xml"), QStringLiteral("image/svg+xml-compressed"),
        QStringLiteral("image/x-xbitmap"), QStringLiteral("image/x-xpixmap"),
        QStringLiteral("image/x-portable-anymap"),
        // libheif
        QStringLiteral("image/heif"), QStringLiteral("image/avif"),
        // LibRaw, OpenJPEG, OpenEXR
        QStringLiteral("image/x-dcraw"), QStringLiteral("image/jp2"), QStringLiteral("image/jpx"),
        QStringLiteral("image/x-jp2-codestream"), QStringLiteral("image/x-exr")};
    return types;
}

bool ConvertImages::isDecodable(const platform::UniformType& type)
{
    if (type.dynamic || type.mimeName.isEmpty())
        return false;
    thread_local QHash<QString, bool> answers;
    if (const auto it = answers.constFind(type.mimeName); it != answers.constEnd())
        return *it;
    static const QSet<QString> decodable(decodableMimeTypes().cbegin(), decodableMimeTypes().cend());
    static QMutex mutex; // the MIME database is shared
    static const QMimeDatabase database;
    bool answer = decodable.contains(type.mimeName);
    if (!answer) {
        const QMutexLocker lock(&mutex);
        const QStringList ancestors = database.mimeTypeForName(type.mimeName).allAncestors();
        answer = std::any_of(ancestors.cbegin(), ancestors.cend(),
                             [](const QString& ancestor) { return decodable.contains(ancestor); });
    }
    answers.insert(type.mimeName, answer);
    return answer;
}

std::optional<int> ConvertImages::longestSide(const Path& file)
{
    const auto type = TypeRegistry::dataTypeForExtension(lowerExtension(file));
    const bool cameraRaw = type && TypeRegistry::conforms(*type, QStringLiteral("public.camera-raw-image"));
    const auto size = cameraRaw ? cameraRawPixelSize(file) : imagePixelSize(file);
    if (!size)
        return std::nullopt;
    return std::max(size->width(), size->height());
}

namespace {
// Whether files of the type may hold several images, so that their headers must be read to tell.
bool mayHoldSeveralImages(const std::optional<platform::UniformType>& type)
{
    if (!type)
        return false;
    // Camera raw files are built on TIFF and hold previews beside the picture, but each is one
    // photograph: the shared MIME database makes them TIFF subtypes, so they are set apart here.
    if (TypeRegistry::conforms(*type, QStringLiteral("public.camera-raw-image")))
        return false;
    const QStringList& candidates = ConvertImages::multiImageTypes();
    return std::any_of(candidates.cbegin(), candidates.cend(),
                       [&](const QString& identifier) { return TypeRegistry::conforms(*type, identifier); });
}
} // namespace

bool ConvertImages::holdsSeveralImages(const Path& file, const std::optional<platform::UniformType>& type)
{
    if (!mayHoldSeveralImages(type))
        return false;
    const auto count = imageCount(file, 2);
    return count && *count > 1;
}

Proposal ConvertImages::propose(const QList<Path>& files) const
{
    using Reason = SkippedFile::Reason::Kind;
    ProposalBuilder builder(files);
    const std::optional<int> maxPixelSide =
        kind == Kind::reduce ? std::optional<int>(reductionThreshold) : std::nullopt;
    for (const Path& file : files) {
        const auto status = builder.admitRegularFile(file, Reason::notAnImage);
        if (!status)
            continue;
        const auto type = TypeRegistry::dataTypeForExtension(lowerExtension(file));
        if (!type || !TypeRegistry::conforms(*type, QStringLiteral("public.image"))) {
            builder.skip(file, Reason::notAnImage);
            continue;
        }
        if (!isDecodable(*type)) {
            builder.skip(file, Reason::formatNotReadable);
            continue;
        }
        if (isDataless(*status)) {
            builder.skip(file, Reason::inCloud); // never opened, so no download starts
            continue;
        }
        // The reduction needs the pixel size as well: both come from one reading of the headers.
        const bool readOutline = kind == Kind::reduce && mayHoldSeveralImages(type);
        const ImageOutline outline = readOutline ? imageOutline(file, 2) : ImageOutline{};
        if (readOutline ? outline.count && *outline.count > 1 : holdsSeveralImages(file, type)) {
            builder.skip(file, Reason::severalImages);
            continue;
        }
        QString name;
        if (kind == Kind::reduce) {
            const auto side =
                !readOutline ? longestSide(file)
                : outline.pixelSize
                    ? std::optional<int>(std::max(outline.pixelSize->width(), outline.pixelSize->height()))
                    : std::nullopt;
            if (!side || *side <= reductionThreshold) {
                builder.skip(file, Reason::alreadySmall);
                continue;
            }
            name = siblingName(file, QString::fromUtf8(compressedSuffix));
        } else {
            if (TypeRegistry::conforms(*type, targetType(kind))) {
                builder.skip(file, kind == Kind::toJPEG ? Reason::alreadyJPEG : Reason::alreadyInFormat);
                continue;
            }
            name = deletingPathExtension(lastComponent(file));
        }
        const Path destination =
            appendingComponent(parentPath(file), name + QLatin1Char('.') + destinationExtension(kind));
        builder.add(FileOperation::convert(file, destination, maxPixelSide));
    }
    return builder.finish();
}

size_t qHash(const ConvertImages& action, size_t seed)
{
    return QtPrivate::QHashCombine()(seed, static_cast<int>(action.kind));
}

} // namespace quorvane
