#include "core/ConvertImages.h"

#include "core/ConversionPlans.h"
#include "core/ImageHeaders.h"
#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "platform/TypeRegistry.h"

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

std::optional<int> ConvertImages::longestSide(const Path& file)
{
    const auto size = imagePixelSize(file);
    if (!size)
        return std::nullopt;
    return std::max(size->width(), size->height());
}

bool ConvertImages::holdsSeveralImages(const Path& file, const std::optional<platform::UniformType>& type)
{
    if (!type)
        return false;
    // Camera raw files are built on TIFF and hold previews beside the picture, but each is one
    // photograph: the shared MIME database makes them TIFF subtypes, so they are set apart here.
    if (TypeRegistry::conforms(*type, QStringLiteral("public.camera-raw-image")))
        return false;
    const QStringList& candidates = multiImageTypes();
    const bool mayHoldSeveral =
        std::any_of(candidates.cbegin(), candidates.cend(),
                    [&](const QString& identifier) { return TypeRegistry::conforms(*type, identifier); });
    if (!mayHoldSeveral)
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
        const auto status = builder.admit(file);
        if (!status)
            continue;
        const auto type = TypeRegistry::dataTypeForExtension(lowerExtension(file));
        if (!type || !TypeRegistry::conforms(*type, QStringLiteral("public.image"))) {
            builder.skip(file, Reason::notAnImage);
            continue;
        }
        if (isDataless(*status)) {
            builder.skip(file, Reason::inCloud); // never opened, so no download starts
            continue;
        }
        if (holdsSeveralImages(file, type)) {
            builder.skip(file, Reason::severalImages);
            continue;
        }
        QString name;
        if (kind == Kind::reduce) {
            const auto side = longestSide(file);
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
