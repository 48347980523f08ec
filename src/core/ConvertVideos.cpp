/*
 * Works out the name and place of a converted video beside its source, and turns a selection of
 * files into a proposal. Both the destination of a single file and the whole proposal go through
 * the same conversion step, so their names and refusals agree.
 */
#include "core/ConvertVideos.h"

#include "core/ConversionFamily.h"
#include "core/ConversionPlans.h"
#include "core/Paths.h"

namespace quorvane {

Path ConvertVideos::destination(const Path& source) const
{
    return destinationOf(conversion(source));
}

Conversion ConvertVideos::conversion(const Path& source) const
{
    if (ConversionFamily::of(source) != ConversionFamily::videos)
        return SkippedFile::Reason::Kind::notAVideo;
    const QString base = deletingPathExtension(lastComponent(source));
    QString suffix; // none: the same name in another format
    QString extension;
    switch (kind) {
    case Kind::toMP4:
        extension = QStringLiteral("mp4");
        break;
    case Kind::toMOV:
        extension = QStringLiteral("mov");
        break;
    case Kind::reduce:
        suffix = QString::fromUtf8(compressedSuffix);
        extension = QStringLiteral("mp4");
        break;
    case Kind::audio:
        suffix = QString::fromUtf8(soundSuffix);
        extension = QStringLiteral("m4a");
        break;
    }
    // Reducing is exempt because its suffix already changes the name: clip.mp4 gives "clip
    // (compressée).mp4", while toMP4 on it would give its own name back.
    if (kind != Kind::reduce && extension == lowerExtension(source))
        return SkippedFile::Reason::Kind::alreadyInFormat;
    const QString name = suffix.isEmpty() ? fittingName(base, QLatin1Char('.') + extension)
                                          : siblingName(source, suffix, extension);
    return appendingComponent(parentPath(source), name);
}

Proposal ConvertVideos::propose(const QList<Path>& files) const
{
    // Only reduce bounds the picture, to 1280 pixels; the other kinds pass no limit.
    const std::optional<int> maxPixelSide =
        kind == Kind::reduce ? std::optional<int>(reducedPixelSide) : std::nullopt;
    return proposeConversions(
        files, maxPixelSide, SkippedFile::Reason::Kind::notAVideo,
        [this](const Path& source, const platform::FileStatus&) { return conversion(source); });
}

size_t qHash(const ConvertVideos& action, size_t seed)
{
    // kind is the only field, so equal actions hash equally.
    return QtPrivate::QHashCombine()(seed, static_cast<int>(action.kind));
}

} // namespace quorvane
