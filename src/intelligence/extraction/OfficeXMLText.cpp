#include "intelligence/extraction/OfficeXMLText.h"

#include "core/NaturalOrder.h"
#include "core/Paths.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/TextCollector.h"

namespace quorvane {

namespace {

constexpr qint64 officeXMLTextPartLimit = 2'000'000;
constexpr int partCount = 50;

struct OfficeParts
{
    QString prefix; // of the names of the parts read; each also ends with ".xml"
    QString tag;    // the element whose text is kept
};

std::optional<OfficeParts> partsFor(const QString& extension)
{
    if (extension == u"docx")
        return OfficeParts{QStringLiteral("word/document.xml"), QStringLiteral("w:t")};
    if (extension == u"xlsx")
        return OfficeParts{QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("t")};
    if (extension == u"pptx")
        return OfficeParts{QStringLiteral("ppt/slides/slide"), QStringLiteral("a:t")};
    if (extension == u"ods" || extension == u"odp")
        return OfficeParts{QStringLiteral("content.xml"), QStringLiteral("text:p")};
    return std::nullopt;
}

} // namespace

QString officeXMLText(const Path& file, qsizetype budget)
{
    const auto parts = partsFor(pathExtension(lastComponent(file)).toLower());
    if (!parts)
        return {};
    const ZipArchive archive = ZipArchive::fromFile(file);
    QList<const ZipArchive::Entry*> qualifying;
    QStringList names;
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (entry.name.startsWith(parts->prefix) && entry.name.endsWith(u".xml")) {
            qualifying.append(&entry);
            names.append(entry.name);
        }
    }
    QString text;
    qsizetype count = 0;
    const QList<qsizetype> order = naturalOrder(names);
    for (qsizetype i = 0; i < order.size() && i < partCount; ++i) {
        if (count >= budget)
            continue;
        const QByteArray bytes = archive.contents(*qualifying.at(order.at(i)), officeXMLTextPartLimit);
        TextCollector collector(parts->tag, budget - count);
        parseQualifiedXml(bytes, collector);
        text.append(collector.text());
        count += collector.count();
    }
    return text;
}

} // namespace quorvane
