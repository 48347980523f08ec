#include "BenchFiles.h"

#include "ZipWriter.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>

namespace quorvane::bench {

namespace {

QByteArray escaped(const QByteArray& text)
{
    QByteArray out = text;
    return out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

} // namespace

QByteArray makeWorkbook(int rows)
{
    static const char* const names[] = {
        "Alice",           "Bruno",          "Chlo\xc3\xa9", "David",       "\xc3\x89milie",
        "Fran\xc3\xa7ois", "Ga\xc3\xabllle", "Hugo",         "In\xc3\xa8s", "Jules"};
    static const char* const cities[] = {"Paris",    "Lyon",   "Marseille",  "Toulouse",
                                         "Nice",     "Nantes", "Strasbourg", "Montpellier",
                                         "Bordeaux", "Lille",  "Rennes",     "Reims"};
    QRandomGenerator random(5);
    QList<QByteArray> strings;
    QHash<QByteArray, int> index;
    auto shared = [&](const QByteArray& text) {
        auto found = index.constFind(text);
        if (found != index.cend())
            return *found;
        strings.append(text);
        index.insert(text, int(strings.size() - 1));
        return int(strings.size() - 1);
    };
    const char* const columns = "ABCDEFGHIJ";
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                       "<dimension ref=\"A1:J" +
                       QByteArray::number(rows) + "\"/><sheetData>";
    sheet.reserve(qsizetype(rows) * 560);
    auto cell = [&](int column, int row, const char* type, int style, const QByteArray& value) {
        sheet += "<c r=\"";
        sheet += columns[column];
        sheet += QByteArray::number(row) + "\" s=\"" + QByteArray::number(style) + "\" t=\"" + type +
                 "\"><v>" + value + "</v></c>";
    };
    for (int row = 1; row <= rows; ++row) {
        sheet += "<row r=\"" + QByteArray::number(row) +
                 "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
                 "outlineLevel=\"0\" "
                 "collapsed=\"false\">";
        if (row == 1) {
            const char* headers[] = {"id",       "nom",  "ville", "montant", "date",
                                     "quantite", "taux", "code",  "note",    "total"};
            for (int c = 0; c < 10; ++c)
                cell(c, row, "s", 0, QByteArray::number(shared(headers[c])));
        } else {
            cell(0, row, "n", 0, QByteArray::number(row - 1));
            cell(1, row, "s", 0, QByteArray::number(shared(names[random.bounded(10)])));
            cell(2, row, "s", 0, QByteArray::number(shared(cities[random.bounded(12)])));
            cell(3, row, "n", 0, QByteArray::number(random.bounded(100000) / 100.0, 'g', 15));
            cell(4, row, "n", 1, QByteArray::number(36526 + random.bounded(9000)));
            cell(5, row, "n", 0, QByteArray::number(1 + random.bounded(500)));
            cell(6, row, "n", 0, QByteArray::number(random.generateDouble(), 'f', 6));
            cell(7, row, "s", 0,
                 QByteArray::number(
                     shared("C" + QByteArray::number(random.bounded(100000)).rightJustified(5, '0'))));
            cell(8, row, "s", 0,
                 QByteArray::number(shared("texte num\xc3\xa9ro " + QByteArray::number(row - 1))));
            cell(9, row, "n", 0, QByteArray::number(random.bounded(10000000)));
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    QByteArray sst =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\"" +
        QByteArray::number(strings.size()) + "\">";
    for (const QByteArray& text : strings)
        sst += "<si><t xml:space=\"preserve\">" + escaped(text) + "</t></si>";
    sst += "</sst>";

    test::ZipWriter zip;
    zip.deflated(
        "[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>");
    zip.deflated("_rels/.rels",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                 "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                 "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.deflated(
        "xl/workbook.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr/>"
        "<sheets><sheet name=\"Feuille1\" sheetId=\"1\" state=\"visible\" "
        "r:id=\"rId2\"/></sheets></workbook>");
    zip.deflated(
        "xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>");
    zip.deflated(
        "xl/styles.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"1\">"
        "<numFmt numFmtId=\"165\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts><cellXfs count=\"2\">"
        "<xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"165\" fontId=\"0\"/></cellXfs></styleSheet>");
    zip.deflated("xl/worksheets/sheet1.xml", sheet);
    zip.deflated("xl/sharedStrings.xml", sst);
    return zip.archive();
}

QByteArray makeArchive(qint64 approximateSize)
{
    QRandomGenerator random(7);
    test::ZipWriter zip;
    qint64 size = 0;
    for (int n = 0; size < approximateSize; ++n) {
        QByteArray content;
        if (n % 5 == 4) {
            content.resize(8 << 20);
            random.fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
        } else {
            content.reserve(24 << 20);
            while (content.size() < (24 << 20)) {
                content += "ligne " + QByteArray::number(random.bounded(1000000)) + ";client " +
                           QByteArray::number(random.bounded(5000)) + ";montant " +
                           QByteArray::number(random.bounded(100000) / 100.0) + ";statut " +
                           (random.bounded(3) ? "pay\xc3\xa9" : "en attente") + "\n";
            }
        }
        // Each entry is compressed once, here, and only its compressed bytes are kept.
        test::ZipWriter::Entry entry;
        entry.name = "dossier/fichier-" + QByteArray::number(n) + (n % 5 == 4 ? ".jpg" : ".csv");
        entry.crc = test::ZipWriter::crc32(content);
        entry.recordedSize = quint32(content.size());
        entry.data = test::ZipWriter::rawDeflate(content);
        size += entry.data->size();
        zip.add(std::move(entry));
    }
    return zip.archive();
}

} // namespace quorvane::bench
