#include "intelligence/extraction/TextDispatch.h"

#include "core/CloudRoot.h"
#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/DocumentText.h"
#include "intelligence/extraction/EpubText.h"
#include "intelligence/extraction/HtmlText.h"
#include "intelligence/extraction/NormalisedText.h"
#include "intelligence/extraction/OfficeXMLText.h"
#include "intelligence/extraction/SizeGate.h"
#include "platform/TypeRegistry.h"

#include <QHash>

namespace quorvane {

namespace {

QString call(const TextReaders::Reader& reader, const Path& file)
{
    return reader ? reader(file) : QString();
}

// The text of a reader that throws the archive's errors: nothing for the whole file on any of them,
// even when some parts had been read.
template <typename Reader>
QString archiveText(Reader read)
{
    try {
        return read();
    } catch (const ZipArchive::Unreadable&) {
    } catch (const FileFailure&) {
    }
    return {};
}

// The reader's text before normalisation: by the lower-cased extension, then by the type of the
// extension as written.
QString readerText(const Path& file, const TextReaders& readers)
{
    static const QStringList officeXML = {"docx", "xlsx", "pptx", "ods", "odp"};
    static const QStringList iWork = {"pages", "numbers", "key"};
    static const QHash<QString, DocumentType> documents = {
        {"doc", DocumentType::word97}, {"rtf", DocumentType::rtf}, {"odt", DocumentType::openDocumentText}};
    const QString written = pathExtension(lastComponent(file));
    const QString extension = written.toLower();
    if (extension == u"pdf")
        return call(readers.pdf, file);
    if (extension == u"html" || extension == u"htm")
        return htmlText(call(readers.plain, file));
    const auto document = documents.constFind(extension);
    const bool officeFile = officeXML.contains(extension);
    const bool iWorkFile = iWork.contains(extension);
    if (officeFile || extension == u"epub" || iWorkFile || document != documents.constEnd()) {
        if (!isSmallEnoughForExtraction(file))
            return {};
        if (officeFile)
            return archiveText([&] { return officeXMLText(file, readers.budget); });
        if (iWorkFile)
            return call(readers.preview, file);
        if (document != documents.constEnd())
            return documentText(file, *document);
        return archiveText([&] { return epubText(file, readers.budget); });
    }

    const auto type = platform::TypeRegistry::dataTypeForExtension(written);
    if (!type)
        return {};
    using platform::TypeRegistry;
    if (TypeRegistry::conforms(*type, QStringLiteral("public.image")))
        return call(readers.image, file);
    if (TypeRegistry::conforms(*type, QStringLiteral("public.movie")))
        return call(readers.video, file);
    if (TypeRegistry::conforms(*type, QStringLiteral("public.audio")))
        return call(readers.audio, file);
    if (TypeRegistry::conforms(*type, QStringLiteral("public.text")))
        return call(readers.plain, file);
    return {};
}

} // namespace

QString dispatchedText(const Path& file, const TextReaders& readers)
{
    // No thumbnail service answers for a cloud-only picture here, so every such file gives nothing.
    if (isDataless(file))
        return {};
    return normalisedText(readerText(file, readers), readers.limit);
}

} // namespace quorvane
