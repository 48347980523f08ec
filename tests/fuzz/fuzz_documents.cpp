// Any parts of an EPUB book or an office document, or any bytes as a whole archive or an RTF file,
// read by the text extraction's readers. The first byte chooses the reader and the second the
// character budget; the rest holds the parts, separated by the byte 0x1E, packed as stored entries so
// that the fuzzer works on the markup itself. Only the archive's typed errors may come out.

#include "ZipWriter.h"
#include "execution/FileFailure.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/EpubText.h"
#include "intelligence/extraction/OfficeXMLText.h"
#include "intelligence/extraction/OpenDocumentText.h"
#include "intelligence/extraction/RtfText.h"

#include <QFile>
#include <cstdint>
#include <unistd.h>

using namespace quorvane;

namespace {

struct Layout
{
    const char* extension;
    QList<QByteArray> names; // of the parts, in input order
};

const Layout layouts[] = {
    {"epub", {"OEBPS/content.opf", "OEBPS/Text/a.xhtml", "OEBPS/b c.xhtml", "c.html"}},
    {"docx", {"word/document.xml"}},
    {"pptx", {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml", "ppt/slides/slide10.xml"}},
    {"xlsx", {"xl/sharedStrings.xml"}},
    {"ods", {"content.xml"}},
};

Path written(const QByteArray& bytes, const char* extension)
{
    const Path path = QStringLiteral("/dev/shm/quorvane-fuzz-documents-%1.%2").arg(::getpid()).arg(extension);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void read(const Path& path, const char* extension, qsizetype budget)
{
    try {
        if (qstrcmp(extension, "epub") == 0)
            epubText(path, budget);
        else
            officeXMLText(path, budget);
        if (qstrcmp(extension, "ods") == 0)
            openDocumentText(path);
    } catch (const ZipArchive::Unreadable&) {
    } catch (const FileFailure&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int reader = data[0] % 7;
    const qsizetype budget = qsizetype(data[1]) * 16;
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    if (reader == 5) {
        rtfText(rest);
        return 0;
    }
    if (reader == 6) {
        for (const char* extension : {"epub", "docx"}) {
            if (const Path path = written(rest, extension); !path.isEmpty())
                read(path, extension, budget);
        }
        return 0;
    }
    const Layout& layout = layouts[reader];
    const QList<QByteArray> parts = rest.split('\x1e');
    test::ZipWriter archive;
    for (qsizetype i = 0; i < parts.size() && i < layout.names.size(); ++i)
        archive.stored(layout.names[i], parts[i]);
    if (const Path path = written(archive.archive(), layout.extension); !path.isEmpty())
        read(path, layout.extension, budget);
    return 0;
}
