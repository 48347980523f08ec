#include "core/ConvertImages.h"

#include "core/ConversionPlans.h"
#include "core/ImageHeaders.h"
#include "core/ParallelFor.h"
#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "platform/TypeRegistry.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>
#include <unordered_map>
#include <vector>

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

namespace {
// What the plan asks of a file's type, answered once for each extension the files have.
struct TypeFacts
{
    std::optional<platform::UniformType> type;
    bool image = false;          // an image type
    bool decodable = false;      // an image type this program decodes
    bool mayHoldSeveral = false; // its headers must be read to tell whether it holds several images
    bool cameraRaw = false;
};

TypeFacts typeFacts(const QString& extension)
{
    TypeFacts facts;
    facts.type = TypeRegistry::dataTypeForExtension(extension);
    facts.image = facts.type && TypeRegistry::conforms(*facts.type, QStringLiteral("public.image"));
    if (!facts.image)
        return facts;
    facts.decodable = ConvertImages::isDecodable(*facts.type);
    facts.mayHoldSeveral = mayHoldSeveralImages(facts.type);
    facts.cameraRaw = TypeRegistry::conforms(*facts.type, QStringLiteral("public.camera-raw-image"));
    return facts;
}

// What an image's headers tell the plan: whether it holds several images and, for the reduction,
// its longest side (none when unreadable). Read in one opening where the type may hold several
// (as holdsSeveralImages and longestSide would read them).
struct HeaderFacts
{
    bool severalImages = false;
    std::optional<int> longestSide;
};

HeaderFacts headerFacts(const Path& file, const TypeFacts& type, bool reduce)
{
    const auto longest = [](const std::optional<QSize>& size) {
        return size ? std::optional<int>(std::max(size->width(), size->height())) : std::nullopt;
    };
    HeaderFacts facts;
    if (reduce && type.mayHoldSeveral) {
        const ImageOutline outline = imageOutline(file, 2);
        facts.severalImages = outline.count && *outline.count > 1;
        if (!facts.severalImages)
            facts.longestSide = longest(outline.pixelSize);
        return facts;
    }
    if (type.mayHoldSeveral) {
        const auto count = imageCount(file, 2);
        facts.severalImages = count && *count > 1;
    }
    if (reduce && !facts.severalImages)
        facts.longestSide = longest(type.cameraRaw ? cameraRawPixelSize(file) : imagePixelSize(file));
    return facts;
}

// Below this many images to look into, the headers are read on the calling thread.
constexpr qsizetype headersPerThread = 32;
} // namespace

Proposal ConvertImages::propose(const QList<Path>& files) const
{
    using Reason = SkippedFile::Reason::Kind;
    ProposalBuilder builder(files);
    const bool reduce = kind == Kind::reduce;
    const std::optional<int> maxPixelSide = reduce ? std::optional<int>(reductionThreshold) : std::nullopt;

    // The facts of each file's type, held by a map whose values stay where they are as it grows.
    std::vector<const TypeFacts*> types(static_cast<size_t>(files.size()));
    std::unordered_map<QString, TypeFacts> factsByExtension;
    for (qsizetype i = 0; i < files.size(); ++i) {
        QString extension = lowerExtension(files.at(i));
        auto it = factsByExtension.find(extension);
        if (it == factsByExtension.end())
            it = factsByExtension.emplace(extension, typeFacts(extension)).first;
        types[static_cast<size_t>(i)] = &it->second;
    }

    // The headers the plan will look into are read first, several files at once: those of the
    // regular, local files of a decodable image type, when the reduction needs their size or the
    // type may hold several images. Reading a header is opening the file and a read or two, so the
    // time goes to the system calls, which run side by side.
    std::vector<std::optional<HeaderFacts>> headers(types.size());
    std::vector<qsizetype> toRead;
    const auto& statuses = builder.statusesAhead();
    for (qsizetype i = 0; i < files.size() && static_cast<size_t>(i) < statuses.size(); ++i) {
        const auto& status = statuses[static_cast<size_t>(i)];
        const TypeFacts& type = *types[static_cast<size_t>(i)];
        if (status && status->isRegularFile() && !isDataless(*status) && type.decodable &&
            (reduce || type.mayHoldSeveral))
            toRead.push_back(i);
    }
    parallelFor(qsizetype(toRead.size()),
                qsizetype(toRead.size()) >= 2 * headersPerThread ? parallelWorkers(4) : 1,
                [&](qsizetype index, int, std::stop_token) {
                    const auto i = static_cast<size_t>(toRead[static_cast<size_t>(index)]);
                    headers[i] = headerFacts(files.at(qsizetype(i)), *types[i], reduce);
                });

    const QString target = targetType(kind);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Path& file = files.at(i);
        const auto status = builder.admitRegularFile(file, Reason::notAnImage);
        if (!status)
            continue;
        const TypeFacts& type = *types[static_cast<size_t>(i)];
        if (!type.image) {
            builder.skip(file, Reason::notAnImage);
            continue;
        }
        if (!type.decodable) {
            builder.skip(file, Reason::formatNotReadable);
            continue;
        }
        if (isDataless(*status)) {
            builder.skip(file, Reason::inCloud); // never opened, so no download starts
            continue;
        }
        // A link to an image is read here, the other images were read ahead.
        const auto& ahead = headers[static_cast<size_t>(i)];
        const HeaderFacts read = ahead ? *ahead : headerFacts(file, type, reduce);
        if (read.severalImages) {
            builder.skip(file, Reason::severalImages);
            continue;
        }
        QString name;
        if (reduce) {
            if (!read.longestSide || *read.longestSide <= reductionThreshold) {
                builder.skip(file, Reason::alreadySmall);
                continue;
            }
            name = siblingName(file, QString::fromUtf8(compressedSuffix), destinationExtension(kind));
        } else {
            if (TypeRegistry::conforms(*type.type, target)) {
                builder.skip(file, kind == Kind::toJPEG ? Reason::alreadyJPEG : Reason::alreadyInFormat);
                continue;
            }
            name = fittingName(deletingPathExtension(lastComponent(file)),
                               QLatin1Char('.') + destinationExtension(kind));
        }
        const Path destination = appendingComponent(parentPath(file), name);
        builder.add(FileOperation::convert(file, destination, maxPixelSide));
    }
    return builder.finish();
}

size_t qHash(const ConvertImages& action, size_t seed)
{
    return QtPrivate::QHashCombine()(seed, static_cast<int>(action.kind));
}

} // namespace quorvane
