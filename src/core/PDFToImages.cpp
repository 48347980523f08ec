#include "core/PDFToImages.h"

#include "core/ConversionPlans.h"
#include "core/Paths.h"
#include "platform/TypeRegistry.h"

namespace quorvane {

Path PDFToImages::destination(const Path& source) const
{
    return destinationOf(conversion(source));
}

Conversion PDFToImages::conversion(const Path& source) const
{
    const auto type = platform::TypeRegistry::dataTypeForExtension(lowerExtension(source));
    if (!type || !platform::TypeRegistry::conforms(*type, QStringLiteral("com.adobe.pdf")))
        return SkippedFile::Reason::Kind::notAPDF;
    return appendingComponent(parentPath(source), siblingName(source, QString::fromUtf8(pagesSuffix)));
}

Proposal PDFToImages::propose(const QList<Path>& files) const
{
    return proposeConversions(
        files, std::nullopt, SkippedFile::Reason::Kind::notAPDF,
        [this](const Path& source, const platform::FileStatus&) { return conversion(source); });
}

} // namespace quorvane
