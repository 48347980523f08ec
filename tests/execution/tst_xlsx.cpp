/*
 * Builds small .xlsx packages from XML text, reads them back and compares the tables, the CSV text
 * or the type of the error thrown. A TestWorkbook holds the parts as strings; zip() turns them
 * into archive entries, write() stores the archive in a temporary tree, and the resulting path
 * goes to XLSXReader. Workbooks saved by LibreOffice are read from a data directory in the same
 * way. Two tests work below that level: one compares the events of the two XML parsers, one the
 * quoting of CSV text. Slots ending in _data supply rows that the slot of the same name fetches by
 * column name, so names and types must agree in both.
 */
#include "TempTree.h"
#include "ZipWriter.h"
#include "execution/FileFailure.h"
#include "execution/spreadsheets/XLSXReader.h"
#include "execution/spreadsheets/XmlEvents.h"
#include "execution/spreadsheets/ZipArchive.h"

#include <QRandomGenerator>
#include <QtTest>
#include <functional>

using namespace quorvane;
using test::TempTree;
using test::ZipWriter;

using Grid = QList<QStringList>;

namespace {

// A workbook written by the test: the parts are given as XML text, the package around them is made.
struct TestWorkbook
{
    // The position in the list ties a sheet together: the first one gets sheetId 1, relationship
    // rId1 and the entry xl/worksheets/sheet1.xml.
    struct Sheet
    {
        QByteArray name;
        // Null and empty differ here: a null text leaves the part out of the archive, while an
        // empty but non-null one writes a part of no bytes.
        QByteArray xml;
        QByteArray target; // the relationship target; "worksheets/sheetN.xml" when empty
        std::function<void(ZipWriter::Entry&)> adjust = {}; // changes to the sheet's archive entry
    };
    QList<Sheet> sheets;
    // An unset optional means the package has no such part, which is another case than a part that
    // is empty or damaged.
    std::optional<QByteArray> sharedStrings;
    std::optional<QByteArray> styles;
    QByteArray workbookProperties;         // attributes of workbookPr
    std::optional<QByteArray> workbookXml; // replaces the generated workbook part
    std::optional<QByteArray> relationshipsXml;

    // Names and workbookProperties are pasted in as they are, so they must already be valid XML,
    // with & written as &amp;. The prefix r is bound here because the sheets refer to their
    // relationships through r:id.
    QByteArray generatedWorkbook() const
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<workbookPr " +
                         workbookProperties + "/><sheets>";
        // Ids count from 1 and must match those of generatedRelationships(): index 0 gives
        // sheetId="1" and r:id="rId1".
        for (qsizetype i = 0; i < sheets.size(); ++i)
            xml += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + QByteArray::number(i + 1) +
                   "\" r:id=\"rId" + QByteArray::number(i + 1) + "\"/>";
        return xml + "</sheets></workbook>";
    }
    // Lists the sheets only; the shared strings and the styles get no relationship, so the reader
    // has to find them without one.
    QByteArray generatedRelationships() const
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (qsizetype i = 0; i < sheets.size(); ++i)
            xml += "<Relationship Id=\"rId" + QByteArray::number(i + 1) + "\" Type=\"worksheet\" Target=\"" +
                   target(i) + "\"/>";
        return xml + "</Relationships>";
    }
    // Relative to the directory of the workbook part: "worksheets/sheet1.xml" under xl/ meets the
    // entry that zip() names xl/worksheets/sheet1.xml.
    QByteArray target(qsizetype i) const
    {
        return sheets[i].target.isEmpty() ? "worksheets/sheet" + QByteArray::number(i + 1) + ".xml"
                                          : sheets[i].target;
    }
    // Assembles the archive in memory without touching the disk, so a test can also take its bytes
    // and cut them, as unreadablePackages() does.
    ZipWriter zip() const
    {
        ZipWriter writer;
        writer.deflated("[Content_Types].xml", "<Types/>");
        // value_or() takes its argument ready made, so the generated text is built even when a
        // replacement is set. It depends only on the sheets and properties, so nothing but time is
        // spent.
        writer.deflated("xl/workbook.xml", workbookXml.value_or(generatedWorkbook()));
        writer.deflated("xl/_rels/workbook.xml.rels", relationshipsXml.value_or(generatedRelationships()));
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            // isNull() rather than isEmpty(), so that a test can still write a sheet part of zero
            // bytes.
            if (sheets[i].xml.isNull())
                continue;
            ZipWriter::Entry entry;
            // The entry name comes from the position, not from target: a sheet given another
            // target keeps its part under the usual name, and the relationship then points
            // elsewhere.
            entry.name = "xl/worksheets/sheet" + QByteArray::number(i + 1) + ".xml";
            entry.content = sheets[i].xml;
            // Runs after the name and the content are set, because the adjustments compute
            // compressed data, sizes and checksums from entry.content.
            if (sheets[i].adjust)
                sheets[i].adjust(entry);
            writer.add(entry);
        }
        if (sharedStrings)
            writer.deflated("xl/sharedStrings.xml", *sharedStrings);
        if (styles)
            writer.deflated("xl/styles.xml", *styles);
        return writer;
    }
    // Returns the path to hand to the reader. A test that writes several workbooks to one tree
    // passes a different name for each.
    QString write(TempTree& tree, const QString& name = "classeur.xlsx") const
    {
        return zip().write(tree.path(name));
    }
};

// The dimension says A1 whatever the cells are, so the expected grids hold only if the reader
// takes the extent from the cells: "A1 and C1" in grids_data() gives three columns under ref="A1".
// The line feed after the declaration matters too, since unusualDocuments_data() replaces text
// around it.
QByteArray sheetXml(const QByteArray& sheetData)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension "
           "ref=\"A1\"/>"
           "<sheetData>" +
           sheetData + "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

// The sst element carries no count attributes, so the number of strings has to come from the si
// elements themselves.
QByteArray sharedStringsXml(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           items + "</sst>";
}

// Styles whose cell style i has the number format id cellFormats[i].
QByteArray stylesXml(const QList<QPair<int, QByteArray>>& customFormats, const QList<int>& cellFormats)
{
    // Format codes are pasted into an attribute, so quotes inside them have to arrive as &quot;.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>";
    for (const auto& [id, code] : customFormats)
        xml += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" + code + "\"/>";
    // The entry in cellStyleXfs is there to be ignored, as the s attribute of a cell counts in
    // cellXfs alone. With cellFormats {0, 22}, style 1 is 22; were both lists counted together, it
    // would be 0 and the date would come out as a number.
    xml += "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    for (const int id : cellFormats)
        xml += "<xf numFmtId=\"" + QByteArray::number(id) + "\" fontId=\"0\"/>";
    return xml + "</cellXfs></styleSheet>";
}

// Gives the workbook most tests start from: one sheet named Feuille1, with the given rows placed
// inside sheetData. Tests then set the optional parts or replace the sheet's whole XML before
// writing.
TestWorkbook oneSheet(const QByteArray& sheetData)
{
    TestWorkbook workbook;
    workbook.sheets.append({"Feuille1", sheetXml(sheetData), {}});
    return workbook;
}

constexpr char spreadsheetMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char officeRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char packageRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";

QString dataPath(const QString& name)
{
    // QUORVANE_EXECUTION_TEST_DATA has to be defined by the build as a string literal, since it is
    // joined to the "/" at compile time.
    return QStringLiteral(QUORVANE_EXECUTION_TEST_DATA "/") + name;
}

// Records the events of one parse, adjacent character data merged, for comparing the two parsers.
class EventLog : public XmlEventHandler
{
public:
    // Writes a name as {namespace}local, without its prefix: the parsers are compared by what a
    // name means, not by how the document spells it.
    static QByteArray named(const XmlName& name)
    {
        return "{" + name.namespaceUri.toByteArray() + "}" + name.localName.toByteArray();
    }
    // Attributes are logged in the order received, so their order is part of the comparison, as
    // are their decoded values.
    void startElement(const XmlName& name, std::span<const XmlAttribute> attributes) override
    {
        ++m_depth;
        QByteArray line = "<" + named(name);
        for (const XmlAttribute& attribute : attributes)
            line += " " + named(attribute.name) + "=[" + attribute.value.toByteArray() + "]";
        events.append(line);
    }
    void characters(QByteArrayView text) override
    {
        if (m_depth == 0 || text.isEmpty())
            return; // outside the root element only spaces may stand, and they mean nothing
        // The leading # marks character data. Element events start with < or /, so the last event
        // can be told apart by its first byte: x and z around a comment end up as the single event
        // #xz, however many calls delivered them.
        if (!events.isEmpty() && events.last().startsWith('#'))
            events.last() += text.toByteArray();
        else
            events.append("#" + text.toByteArray());
    }
    void endElement(const XmlName& name) override
    {
        // Back to 0 after the root's end tag, so a line feed behind the root is ignored just like
        // one before it.
        --m_depth;
        events.append("/" + named(name));
    }

    QByteArrayList events;

private:
    // Number of elements now open; characters() uses it only to tell text inside the root from
    // space around it.
    int m_depth = 0;
};

// A document arriving two bytes at a time that drops whatever the scanner releases, at every element,
// and moves the rest to a new buffer: a view the scanner kept into what it released reads bytes freed.
class MovingDocument : public XmlArrivingDocument
{
public:
    // Keeps a view of the caller's bytes, which must outlive this object, and copies them into the
    // first window.
    explicit MovingDocument(QByteArrayView document)
        : m_document(document)
        , m_window(document.toByteArray())
    {
    }
    // The pointer holds only until the next release(), which replaces the window; the scanner has
    // to ask for it again afterwards.
    const char* data() const override { return m_window.constData(); }
    // Counts are relative to the current window. With five bytes in it the answers run 2, 4, 5 and
    // then 5 again: an answer no larger than known means that the document has ended.
    qsizetype waitBeyond(qsizetype known) override { return std::min(known + 2, m_window.size()); }
    // The count is relative to the window, so it is added to the total and the new window is cut
    // from the whole document. Releasing 3 bytes and then 4 leaves a window that starts at byte 7.
    bool release(qsizetype count) override
    {
        m_released += count;
        m_window = m_document.sliced(m_released).toByteArray();
        return true;
    }

private:
    QByteArrayView m_document;
    QByteArray m_window;
    // Bytes released since the start of the document, which is where the window begins.
    qsizetype m_released = 0;
};

} // namespace

// Qt Test runs each private slot, once per row where a _data slot exists. The class has no fields:
// the workbooks a test writes live in a TempTree of its own, so tests do not depend on their
// order. The one thing kept between rows is the large sheet in largeSheets(), which is made once
// and only read.
class XlsxTest : public QObject
{
    Q_OBJECT
private slots:
    void libreOfficeWorkbooks()
    {
        const QString path = dataPath("libreoffice-types.xlsx");
        QCOMPARE(XLSXReader::sheetNames(path),
                 (QStringList{QString("Donn\u00e9es"), "Vide", QString("R\u00e9sum\u00e9")}));
        const QList<SpreadsheetTable> tables = XLSXReader::read(path, false);
        QCOMPARE(tables.size(), 3);
        // Ten empty texts, one for each column of the header. Rows without cells are padded to the
        // width of the widest row, and these two stay in the grid because a later row has a cell.
        const QStringList empty(10);
        const Grid expected{
            {"Texte", "Nombre", "Date", "Horodatage", "Heure", QString("Dur\u00e9e"), "Solde", "Prix", "Taux",
             "Vrai"},
            {QString("Cr\u00e8me br\u00fbl\u00e9e; \"sp\u00e9ciale\", 2"), "12.5", "2024-01-01",
             "2024-03-15 18:30:05", "18:00", "36:30:00", "-3.25", "1234.5", "0.125", "1"},
            {"deux\nlignes", "", "1900-03-01", "", "", "", "", "", "", "0"},
            empty,
            empty,
            {"", "", "", QString("<fin> & caf\u00e9"), "", "", "", "", "", ""},
        };
        QCOMPARE(tables[0], (SpreadsheetTable{QString("Donn\u00e9es"), expected}));
        // A sheet without cells gives no rows at all, rather than one empty row.
        QCOMPARE(tables[1], (SpreadsheetTable{"Vide", {}}));
        QCOMPARE(tables[2], (SpreadsheetTable{QString("R\u00e9sum\u00e9"), {{"1", "2"}}}));

        // The same file read with a decimal comma: the dot of numbers changes (12.5 becomes 12,5),
        // while dates, times and durations keep their form. mid(1, 8) leaves out the text in front
        // and the last column.
        const QList<SpreadsheetTable> withComma = XLSXReader::read(path, true);
        QCOMPARE(withComma[0].rows[1].mid(1, 8),
                 (QStringList{"12,5", "2024-01-01", "2024-03-15 18:30:05", "18:00", "36:30:00", "-3,25",
                              "1234,5", "0,125"}));
        // section() picks the second line of the CSV text. Its first text holds both the separator
        // and quotes, so it is quoted and its quotes are doubled; 12,5 needs no quotes because the
        // separator is a semicolon.
        QCOMPARE(
            withComma[0].csvText(true).section("\r\n", 1, 1),
            QString("\"Cr\u00e8me br\u00fbl\u00e9e; \"\"sp\u00e9ciale\"\", 2\";12,5;2024-01-01;2024-03-15 "
                    "18:30:05;18:00;36:30:00;-3,25;1234,5;0,125;1"));

        // The same values in a workbook that counts days from 1904.
        const QList<SpreadsheetTable> mac = XLSXReader::read(dataPath("libreoffice-1904.xlsx"), false);
        QCOMPARE(mac.size(), 1);
        // Only dates depend on the first day of the calendar: the time of day and the duration, in
        // the last two columns compared, are fractions and lengths that hold in both systems.
        QCOMPARE(mac[0].rows[1].mid(2, 4),
                 (QStringList{"2024-01-01", "2024-03-15 18:30:05", "18:00", "36:30:00"}));
        QCOMPARE(mac[0].rows[2][2], QString("1900-03-01"));
    }

    // Values as LibreOffice writes them and shows them again: a literal _x…_ in a text (escaped as
    // _x005F_x…_), boolean results stored as numbers with a boolean format in English and in French
    // beside a plain boolean, and dates before 1900 (serials of 0 and below).
    void libreOfficeValues()
    {
        const QList<SpreadsheetTable> tables = XLSXReader::read(dataPath("libreoffice-values.xlsx"), false);
        QCOMPARE(tables.size(), 1);
        // Serial 0 is 30 December 1899, so noon on the 29th is half a day before it, serial -0.5.
        // The fraction counts forward from the start of the earlier day instead of mirroring the
        // time.
        const Grid expected{
            {"Texte", "Montant", QString("\u00c9lev\u00e9"), QString("\u00c9lev\u00e9 (fr)"),
             QString("Bool\u00e9en"), "Date", "Horodatage"},
            {QString("_x0041_ litt\u00e9ral"), "5", "VRAI", "VRAI", "VRAI", "1899-12-30", "1899-12-29 12:00"},
            {"_x005F_ et __x_", "2", "FAUX", "FAUX", "FAUX", "1899-12-29", "1800-01-01 06:00"},
        };
        QCOMPARE(tables[0].rows, expected);
    }

    void sheetList_data()
    {
        QTest::addColumn<QByteArray>("workbookXml");
        QTest::addColumn<QByteArray>("relationshipsXml");
        // One column serves both outcomes, so a case that expects an error cannot also say which
        // names were found.
        QTest::addColumn<QStringList>("names"); // empty: Unreadable
        // The two ways to write a target: relative to the directory of the workbook part, and from
        // the root of the package with a leading slash.
        const QByteArray rels =
            "<Relationships><Relationship Id=\"a\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"b\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";
        // The elements have no namespace, which the reader accepts; only the prefix r is bound,
        // since the id is recognised by its namespace.
        const auto workbook = [](const QByteArray& sheets) {
            return "<workbook xmlns:r=\"" + QByteArray(officeRelationships) + "\"><sheets>" + sheets +
                   "</sheets></workbook>";
        };
        QTest::newRow("both target forms")
            << workbook("<sheet name=\"Un\" r:id=\"a\"/><sheet name=\"Deux\" r:id=\"b\"/>") << rels
            << QStringList{"Un", "Deux"};
        // A sheet whose id has no relationship is skipped and the others remain. When none
        // remains, as in the next case, the whole workbook is unreadable.
        QTest::newRow("unknown id left out")
            << workbook("<sheet name=\"X\" r:id=\"zz\"/><sheet name=\"Deux\" r:id=\"b\"/>") << rels
            << QStringList{"Deux"};
        QTest::newRow("no id left") << workbook("<sheet name=\"X\" r:id=\"zz\"/>") << rels << QStringList{};
        QTest::newRow("sheet without name or id")
            << workbook("<sheet r:id=\"a\"/><sheet name=\"N\"/><sheet name=\"Deux\" r:id=\"b\"/>") << rels
            << QStringList{"Deux"};
        QTest::newRow("names as written, entities decoded")
            << workbook("<sheet name=\"A &amp; B &#x00E9;\" r:id=\"a\"/>") << rels
            << QStringList{QString("A & B \u00e9")};
        // _x0009_ is a tab and _x005F_ an underscore. The underscore is not looked at again, so
        // the x0041_ behind it stays as written and the name ends in _x0041_ instead of A.
        QTest::newRow("escapes of names decoded")
            << workbook("<sheet name=\"S_x0009_T_x005F_x0041_\" r:id=\"a\"/>") << rels
            << QStringList{"S\tT_x0041_"};
        // The attribute is spelt r:id but its prefix is bound to another namespace, so the sheet
        // counts as having no id.
        QTest::newRow("id of another namespace")
            << QByteArray("<workbook xmlns:r=\"urn:autre\"><sheets><sheet name=\"Un\" "
                          "r:id=\"a\"/></sheets></workbook>")
            << rels << QStringList{};
        QTest::newRow("elements of another namespace")
            << QByteArray("<x:workbook xmlns:x=\"urn:autre\" xmlns:r=\"") + officeRelationships +
                   "\"><x:sheets><x:sheet name=\"Un\" r:id=\"a\"/></x:sheets></x:workbook>"
            << rels << QStringList{};
        // Without a declaration of r the document breaks the namespace rules, which makes the part
        // itself unreadable.
        QTest::newRow("undeclared prefix")
            << QByteArray("<workbook><sheets><sheet name=\"Un\" r:id=\"a\"/></sheets></workbook>") << rels
            << QStringList{};
        QTest::newRow("no sheets") << QByteArray("<workbook/>") << rels << QStringList{};
        // Eleven characters are the length of the end tag of workbook, so the root stays open
        // although the sheet list before it is complete.
        QTest::newRow("malformed workbook")
            << workbook("<sheet name=\"Un\" r:id=\"a\"/>").chopped(11) << rels << QStringList{};
        QTest::newRow("malformed relationships")
            << workbook("<sheet name=\"Un\" r:id=\"a\"/>")
            << QByteArray("<Relationships><Relationship Id=\"a\" Target=\"x\"></Relationships>")
            << QStringList{};
    }
    void sheetList()
    {
        QFETCH(QByteArray, workbookXml);
        QFETCH(QByteArray, relationshipsXml);
        QFETCH(QStringList, names);
        TempTree tree;
        TestWorkbook workbook;
        // Both sheet parts exist in each case, so a failure can come only from the workbook or its
        // relationships.
        workbook.sheets = {{"Un", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), {}},
                           {"Deux", sheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"), {}}};
        workbook.workbookXml = workbookXml;
        workbook.relationshipsXml = relationshipsXml;
        const QString path = workbook.write(tree);
        // Both ways in must refuse such a workbook: listing the names fails on the same parts as
        // reading the tables.
        if (names.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable, XLSXReader::sheetNames(path));
            QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable, XLSXReader::read(path, false));
            return;
        }
        QCOMPARE(XLSXReader::sheetNames(path), names);
        // There is one table per listed sheet; a sheet that was left out leaves no empty table
        // behind.
        QCOMPARE(XLSXReader::read(path, false).size(), names.size());
    }

    // Relationship targets are archive names, never paths: one that climbs out of the package names
    // no entry.
    void targetsOutsideThePackage()
    {
        TempTree tree;
        // A file of this name really exists on disk beside the workbook, so the read below would
        // not fail merely for want of a file.
        tree.file("secret.xml", sheetXml("<row><c><v>1</v></c></row>"));
        TestWorkbook workbook = oneSheet("<row><c><v>1</v></c></row>");
        // Resolved from xl/, the two steps up go one above the root of the package.
        workbook.sheets[0].target = "../../secret.xml";
        const QString path = workbook.write(tree, "sub.xlsx");
        // Listing the names does not open the sheet parts, so the sheet is still named; only
        // reading it fails.
        QCOMPARE(XLSXReader::sheetNames(path), QStringList{"Feuille1"});
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable, XLSXReader::read(path, false));
    }

    void grids_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<Grid>("expected");
        // Type str marks the value as finished text, so the letters come back untouched and the
        // cases turn on placement alone.
        const auto v = [](const char* reference, const char* value) {
            return QByteArray("<c r=\"") + reference + "\" t=\"str\"><v>" + value + "</v></c>";
        };
        QTest::newRow("A1 and C1") << "<row r=\"1\">" + v("A1", "a") + v("C1", "c") + "</row>"
                                   << Grid{{"a", "", "c"}};
        // Rows 1 and 2 are filled in because the first written row says 3. Each row is as wide as
        // the widest, here two columns.
        QTest::newRow("first row numbered 3, padded")
            << "<row r=\"3\">" + v("A3", "x") + "</row><row r=\"4\">" + v("A4", "y") + v("B4", "z") + "</row>"
            << Grid{{"", ""}, {"", ""}, {"x", ""}, {"y", "z"}};
        // Without r attributes a cell goes right of the one before it and a row goes below the row
        // before it.
        QTest::newRow("no references")
            << QByteArray("<row><c t=\"str\"><v>a</v></c><c t=\"str\"><v>b</v></c></row><row><c "
                          "t=\"str\"><v>c</v></c></row>")
            << Grid{{"a", "b"}, {"c", ""}};
        // Counting goes on from the last reference: the cell after C2 lands in D2.
        QTest::newRow("reference then none")
            << "<row r=\"2\">" + v("C2", "c") + "<c t=\"str\"><v>d</v></c></row>"
            << Grid{{"", "", "", ""}, {"", "", "c", "d"}};
        // The cell gives its own reference and is dropped quietly. One that has no reference at
        // this place makes the sheet unreadable instead, as unreadableSheets_data() shows.
        QTest::newRow("cells before any row are dropped")
            << v("A1", "lost") + "<row r=\"1\">" + v("B1", "b") + "</row>" << Grid{{"", "b"}};
        // The empty first row stays because row 2 has a cell. Empty rows below the last cell leave
        // no trace, as "row back above empty rows" shows for row 3.
        QTest::newRow("row of no cells")
            << "<row r=\"1\"/><row r=\"2\">" + v("B2", "b") + "</row>" << Grid{{"", ""}, {"", "b"}};
        QTest::newRow("empty sheet") << QByteArray() << Grid{};
        // XFD is the last column a sheet can have: 24 * 676 + 6 * 26 + 4 = 16384, so 16383 empty
        // texts stand before it.
        QTest::newRow("last column") << "<row r=\"1\">" + v("XFD1", "z") + "</row>"
                                     << Grid{QStringList(16383) << "z"};
        QTest::newRow("lower-case reference") << "<row r=\"1\">" + v("b1", "b") + "</row>" << Grid{{"", "b"}};
        // The text of f must not run into that of v, or the cell would read 1+12.
        QTest::newRow("formula left out")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row>") << Grid{{"2"}};
        QTest::newRow("inline rich string")
            << QByteArray("<row r=\"1\"><c r=\"A1\" "
                          "t=\"inlineStr\"><is><r><t>Bon</t></r><r><t>jour</t></r></is></c></row>")
            << Grid{{"Bonjour"}};
        // Text inside rPh is a reading aid and not part of the string, but text after it counts
        // again: x, then y inside rPh, then z gives xz.
        QTest::newRow("inline string, phonetic reading left out")
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>\xe6\xbc\xa2</t></r><r><t>"
                   "\xe5\xad\x97</t></r><rPh sb=\"0\" eb=\"2\"><t>\xe3\x81\x8b\xe3\x82\x93\xe3\x81\x98</t>"
                   "</rPh><phoneticPr fontId=\"1\"/></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t><rPh "
                   "sb=\"0\" eb=\"1\"><t>y</t></rPh><t>z</t></is></c></row>")
            << Grid{{QString("\u6f22\u5b57"), "xz"}};
        QTest::newRow("whitespace and entities")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><v xml:space=\"preserve\"> a &lt;&amp;&gt; "
                          "\"b\"\n</v></c></row>")
            << Grid{{" a <&> \"b\"\n"}};
        // The fast scanner declines CDATA, so this sheet takes the path through QXmlStreamReader.
        QTest::newRow("CDATA is text")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[<b>]]> gras</v></c></row>")
            << Grid{{"<b> gras"}};
        // Cells written out of order go where their references put them, as LibreOffice places them.
        QTest::newRow("row written after a row below it")
            << "<row r=\"3\">" + v("A3", "c") + "</row><row r=\"1\">" + v("A1", "a") + "</row>"
            << Grid{{"a"}, {""}, {"c"}};
        // A later cell replaces an earlier one at the same reference, and the column after it is
        // not disturbed.
        QTest::newRow("reference repeated: the last written stands")
            << "<row r=\"6\">" + v("B6", "premier") + v("B6", "second") + v("C6", "c") + "</row>"
            << Grid{{"", "", ""}, {"", "", ""}, {"", "", ""},
                    {"", "", ""}, {"", "", ""}, {"", "second", "c"}};
        QTest::newRow("column left of the cell before")
            << "<row r=\"1\">" + v("C1", "c") + v("A1", "a") + "</row>" << Grid{{"a", "", "c"}};
        // The reference of a cell wins over the row element around it: A1 and C3 leave row 2 for
        // rows 1 and 3.
        QTest::newRow("cell of another row inside a row element")
            << "<row r=\"2\">" + v("B2", "b") + v("A1", "a") + v("C3", "c") + "</row>"
            << Grid{{"a", "", ""}, {"", "b", ""}, {"", "", "c"}};
        // Row 2 comes twice, first empty and then with a cell. Row 3 has no cells and nothing lies
        // below it, so the grid ends after two rows.
        QTest::newRow("row back above empty rows")
            << "<row r=\"1\">" + v("A1", "a") + "</row><row r=\"2\"/><row r=\"3\"/><row r=\"2\">" +
                   v("B2", "b") + "</row>"
            << Grid{{"a", ""}, {"", "b"}};
        // C5 is written inside row 6, yet goes to row 5 and makes the grid three columns wide; B6
        // keeps its second value although A6 is written after it.
        QTest::newRow("all of it, as in a damaged workbook")
            << "<row r=\"3\">" + v("A3", "a3") + "</row><row r=\"1\">" + v("A1", "a1") +
                   "</row><row r=\"6\">" + v("B6", "premier") + v("B6", "second") + v("A6", "a6") +
                   v("C5", "c5") + "</row>"
            << Grid{{"a1", "", ""}, {"", "", ""},   {"a3", "", ""},
                    {"", "", ""},   {"", "", "c5"}, {"a6", "second", ""}};
    }
    void grids()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(Grid, expected);
        TempTree tree;
        const QString path = oneSheet(sheetData).write(tree);
        const QList<SpreadsheetTable> tables = XLSXReader::read(path, false);
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables[0].name, QString("Feuille1"));
        QCOMPARE(tables[0].rows, expected);
        // The CSV text, written from the cells, places them the same way.
        QCOMPARE(XLSXReader::Workbook(path, false).csvText(0, false).join(),
                 tables[0].csvText(false).toUtf8());
    }

    // An empty text in each way a workbook stores one, first in its row so that the CSV text starts
    // with it.
    void emptyTexts_data()
    {
        // The fragment begins inside the start tag of the cell, so each value has to bring the >
        // that closes it.
        QTest::addColumn<QByteArray>("cell"); // the attributes and content of A1
        QTest::newRow("formula text, empty value") << QByteArray("t=\"str\"><f>\"\"</f><v></v>");
        QTest::newRow("formula text, value element empty") << QByteArray("t=\"str\"><v/>");
        QTest::newRow("formula text, no value") << QByteArray("t=\"str\"><f>\"\"</f>");
        QTest::newRow("inline string, empty text") << QByteArray("t=\"inlineStr\"><is><t></t></is>");
        QTest::newRow("inline string, no text") << QByteArray("t=\"inlineStr\"><is/>");
        QTest::newRow("shared string, empty") << QByteArray("t=\"s\"><v>0</v>");
        // The table built below has one string, so index 7 has none; the cell turns into an empty
        // text and the read goes on.
        QTest::newRow("shared string out of the table") << QByteArray("t=\"s\"><v>7</v>");
    }
    void emptyTexts()
    {
        QFETCH(QByteArray, cell);
        TempTree tree;
        // The number in B1 follows the empty text, so a cell that was lost or shifted would show
        // in the grid as well as in the CSV text.
        TestWorkbook workbook =
            oneSheet("<row r=\"1\"><c r=\"A1\" " + cell + "</c><c r=\"B1\"><v>2</v></c></row>");
        // The table's only string is empty: it has no text at all.
        workbook.sharedStrings = sharedStringsXml("<si><t/></si>");
        const QString path = workbook.write(tree);
        QCOMPARE(XLSXReader::read(path, false)[0].rows, (Grid{{"", "2"}}));
        // An empty first cell contributes nothing before the separator, not even a pair of quotes.
        QCOMPARE(XLSXReader::Workbook(path, false).csvText(0, true).join(), QByteArray(";2\r\n"));
    }

    // Empty texts as LibreOffice writes them: a formula's empty result (t="str" with an empty value)
    // and an empty string in the shared strings.
    void libreOfficeEmptyTexts()
    {
        const QString path = dataPath("libreoffice-empty.xlsx");
        // Both rows are three columns wide, so the empty text after "après" and the two before
        // "fin" all keep their separators in the CSV text below.
        QCOMPARE(XLSXReader::read(path, false)[0].rows,
                 (Grid{{"", QString("apr\u00e8s"), ""}, {"", "", "fin"}}));
        QCOMPARE(XLSXReader::Workbook(path, false).csvText(0, false).join(),
                 QByteArray(",apr\xC3\xA8s,\r\n,,fin\r\n"));
    }

    // Characters that XML cannot carry, and the escape character itself, are written _xHHHH_ in
    // texts; other _xHHHH_ sequences are read as they stand, as spreadsheet programs show them.
    void escapes_data()
    {
        QTest::addColumn<QByteArray>("cell"); // a cell at A1; shared string 0 holds the stored text
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        // Only control characters, the underscore itself, surrogates and noncharacters are decoded
        // here. In __x0009_ the first underscore is plain text and the second opens the escape.
        // The "not an escape" text collects near misses: no closing underscore, a capital X, no
        // digits, a wrong digit and an end too early. Surrogates D83D and DE00 join into one
        // character; a surrogate alone becomes U+FFFD.
        const QList<std::tuple<const char*, QByteArray, QString>> cases{
            {"carriage return", "a_x000D_b", "a\rb"},
            {"tab", "c_x0009_d", "c\td"},
            {"line feed, lower-case digits", "e_x000a_f", "e\nf"},
            {"escaped escape", "_x005F_x0041_", "_x0041_"},
            {"underscore", "_x005F_", "_"},
            {"underscore before an escape", "__x0009_", "_\t"},
            {"printable characters as they stand", "_x0041__x00E9_", "_x0041__x00E9_"},
            {"not an escape", "_x000D _X000D_ _x_ _x00G0_ _x000D", "_x000D _X000D_ _x_ _x00G0_ _x000D"},
            {"surrogate pair", "_xD83D__xDE00_", QString::fromUtf8("\xf0\x9f\x98\x80")},
            {"lone surrogates", "_xD83D_z_xDE00_", QString::fromUtf16(u"\uFFFDz\uFFFD")},
            {"noncharacter", "_xFFFF_", QString(QChar(0xFFFF))},
        };
        // The three rows of a case store the same text in the shared strings, in the cell and as a
        // formula's result, so that the three places cannot drift apart in how they decode it.
        for (const auto& [name, stored, text] : cases) {
            QTest::addRow("%s, shared", name) << QByteArray("t=\"s\"><v>0</v>") << stored << text;
            QTest::addRow("%s, inline", name)
                << "t=\"inlineStr\"><is><r><t>" + stored + "</t></r></is>" << stored << text;
            QTest::addRow("%s, formula text", name)
                << "t=\"str\"><f>A2</f><v>" + stored + "</v>" << stored << text;
        }
        // Error values are not decoded. This cell does not use the shared strings, so the text
        // stored there can stay empty.
        QTest::newRow("error value as stored")
            << QByteArray("t=\"e\"><v>#N/A_x0009_</v>") << QByteArray() << "#N/A_x0009_";
    }
    void escapes()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        TempTree tree;
        TestWorkbook workbook = oneSheet("<row r=\"1\"><c r=\"A1\" " + cell + "</c></row>");
        // Written for all cases, though only the rows named "shared" refer to string 0.
        workbook.sharedStrings = sharedStringsXml("<si><t>" + stored + "</t></si>");
        QCOMPARE(XLSXReader::read(workbook.write(tree), false)[0].rows, Grid{{text}});
    }

    // Some generators name every element with a prefix bound to the SpreadsheetML namespace; elements
    // are known by namespace and local name, whichever parser reads the part.
    void prefixedNamespaces_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("relationships");
        QTest::addColumn<bool>("lineBreaks"); // CR LF between elements: read by QXmlStreamReader
        QTest::newRow("transitional")
            << QByteArray(spreadsheetMain) << QByteArray(officeRelationships) << false;
        QTest::newRow("transitional, CR LF")
            << QByteArray(spreadsheetMain) << QByteArray(officeRelationships) << true;
        // The strict form of the format uses other namespace addresses for the same elements, so
        // the reader has to know both sets.
        QTest::newRow("strict") << QByteArray("http://purl.oclc.org/ooxml/spreadsheetml/main")
                                << QByteArray("http://purl.oclc.org/ooxml/officeDocument/relationships")
                                << false;
    }
    void prefixedNamespaces()
    {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, relationships);
        QFETCH(bool, lineBreaks);
        const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        TestWorkbook workbook;
        // The literal is split after \xa9 because a hexadecimal escape takes in as many digits as
        // follow, and the e of "es" would count as one.
        workbook.workbookXml = declaration + "<x:workbook xmlns:x=\"" + main + "\" xmlns:r=\"" +
                               relationships +
                               "\"><x:workbookPr date1904=\"1\"/><x:sheets><x:sheet name=\"Donn\xc3\xa9"
                               "es\" "
                               "sheetId=\"1\" r:id=\"R1\"/></x:sheets></x:workbook>";
        workbook.relationshipsXml =
            declaration + "<p:Relationships xmlns:p=\"" + packageRelationships +
            "\"><p:Relationship Type=\"worksheet\" Target=\"/xl/worksheets/sheet1.xml\" "
            "Id=\"R1\"/></p:Relationships>";
        // C1 is an element of another namespace and stays empty; E1 has no prefix, and with no
        // default namespace declared it has no namespace, which the reader accepts. In D1 only the
        // x:t directly inside x:is counts, not the o:t or the one inside x:rPh.
        workbook.sheets.append(
            {"Donn\xc3\xa9"
             "es",
             declaration + "<x:worksheet xmlns:x=\"" + main +
                 "\" xmlns:o=\"urn:autre\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" "
                 "t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" s=\"1\"><x:v>0</x:v></x:c><o:c "
                 "r=\"C1\"><o:v>9</o:v></o:c>"
                 "<x:c r=\"D1\" t=\"inlineStr\"><x:is><x:t>en ligne</x:t><o:t>autre</o:t><x:rPh><x:t>no</x:t>"
                 "</x:rPh></x:is></x:c><c r=\"E1\"><v>5</v></c></x:row></x:sheetData></x:worksheet>",
             {}});
        workbook.sharedStrings =
            declaration + "<x:sst xmlns:x=\"" + main +
            "\"><x:si><x:r><x:t>parta</x:t></x:r><x:r><x:t>g\xc3\xa9</x:t></x:r><x:rPh><x:t>"
            "non</x:t></x:rPh></x:si></x:sst>";
        // Style 1 of cell B1 leads to format 164, a date. As the workbook counts from 1904, its
        // serial 0 reads as 1904-01-01.
        workbook.styles =
            declaration + "<x:styleSheet xmlns:x=\"" + main +
            "\"><x:numFmts><x:numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></x:numFmts>"
            "<x:cellXfs><x:xf numFmtId=\"0\"/><x:xf numFmtId=\"164\"/></x:cellXfs></x:styleSheet>";
        // Must come after all five parts are set, since the optionals are dereferenced and the
        // texts changed in place. The breaks also fall between the runs of a string, so the
        // expected texts hold only if text outside the t elements is ignored.
        if (lineBreaks) {
            for (QByteArray* part : {&*workbook.workbookXml, &*workbook.relationshipsXml,
                                     &workbook.sheets[0].xml, &*workbook.sharedStrings, &*workbook.styles})
                part->replace("><", ">\r\n<");
        }
        TempTree tree;
        const QString path = workbook.write(tree);
        QCOMPARE(XLSXReader::sheetNames(path), QStringList{QString("Donn\u00e9es")});
        // Elements without a namespace are read too; those of another namespace are not.
        const Grid expected{{QString("partag\u00e9"), "1904-01-01", "", "en ligne", "5"}};
        QCOMPARE(XLSXReader::read(path, false),
                 (QList<SpreadsheetTable>{{QString("Donn\u00e9es"), expected}}));
    }

    void cellTexts_data()
    {
        QTest::addColumn<QByteArray>("cell");       // attributes and content of a cell at A1
        QTest::addColumn<QByteArray>("formatCode"); // custom format of style 1 (id 164); empty: none
        QTest::addColumn<int>("builtIn");           // number format id of style 2
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<bool>("uses1904");
        QTest::addColumn<QString>("text");
        // Fixes the order of the columns in one place; QTest takes the values by position, so this
        // must follow the addColumn() calls above.
        auto row = [](const char* name, const QByteArray& cell, const QByteArray& code, int builtIn,
                      bool comma, bool mac, const QString& text) {
            QTest::newRow(name) << cell << code << builtIn << comma << mac << text;
        };
        row("boolean 0", "t=\"b\"><v>0</v>", {}, 0, false, false, "FAUX");
        // Only the value 1 reads as VRAI; the word true is taken like any other value and gives
        // FAUX.
        row("boolean true", "t=\"b\"><v>true</v>", {}, 0, false, false, "FAUX");
        row("boolean 1", "t=\"b\"><v>1</v>", {}, 0, false, false, "VRAI");
        row("number", "><v>12.5</v>", {}, 0, false, false, "12.5");
        row("number, decimal comma", "><v>12.5</v>", {}, 0, true, false, "12,5");
        // The stored digits are kept rather than printed anew from a double: only the dot is
        // exchanged, and the exponent stays E-7.
        row("exponent kept as stored", "><v>1.5E-7</v>", {}, 0, true, false, "1,5E-7");
        row("str keeps its dot", "t=\"str\"><v>1.5</v>", {}, 0, true, false, "1.5");
        // Two dots make it no number, so the decimal comma leaves it alone.
        row("not a number", "><v>1.5.2</v>", {}, 0, true, false, "1.5.2");
        row("error", "t=\"e\"><v>#DIV/0!</v>", {}, 0, false, false, "#DIV/0!");
        row("shared string", "t=\"s\"><v>1</v>", {}, 0, false, false, "deux");
        row("shared string out of range", "t=\"s\"><v>7</v>", {}, 0, false, false, "");
        row("shared string not an index", "t=\"s\"><v>x</v>", {}, 0, false, false, "");
        // Day 45292 counted from 30 December 1899 is 1 January 2024. The next case shows that a
        // fraction adds the time even under a format for dates alone: .75 of a day is 18:00.
        row("built-in date", "s=\"2\"><v>45292</v>", {}, 14, false, false, "2024-01-01");
        row("built-in date with a fraction", "s=\"2\"><v>45292.75</v>", {}, 14, false, false,
            "2024-01-01 18:00");
        row("1904 zero", "s=\"2\"><v>0</v>", {}, 14, false, true, "1904-01-01");
        // The same day in the 1904 system has a serial 1462 lower: 45292 - 1462 = 43830.
        row("1904", "s=\"2\"><v>43830</v>", {}, 14, false, true, "2024-01-01");
        row("custom date", "s=\"1\"><v>45292</v>", "yyyy-mm-dd", 0, false, false, "2024-01-01");
        // A letter makes a date format only outside quotes, backslash escapes and brackets. The
        // next cases try the d in each of these, then in colour names and in currency codes.
        row("quoted d is not a date", "s=\"1\"><v>45292</v>", "0.00 &quot;d&quot;", 0, false, false, "45292");
        row("escaped d is not a date", "s=\"1\"><v>45292</v>", "0.00\\d", 0, false, false, "45292");
        row("colour section", "s=\"1\"><v>-3.5</v>", "0.00;[Red]-0.00", 0, false, false, "-3.5");
        row("colour first", "s=\"1\"><v>2</v>", "[Red]0.00", 0, false, false, "2");
        row("currency section", "s=\"1\"><v>1234</v>", "#,##0 [$USD]", 0, true, false, "1234");
        row("currency and decimal comma", "s=\"1\"><v>1234.5</v>", "#,##0.00\\ [$USD-409]", 0, true, false,
            "1234,5");
        // The bracketed locale is skipped, while the letters behind it make a date. The result has
        // the reader's own fixed form, not the order the format asks for.
        row("locale section of a date", "s=\"1\"><v>45292</v>", "[$-409]mmmm d, yyyy", 0, false, false,
            "2024-01-01");
        row("general", "s=\"1\"><v>3</v>", "General", 0, false, false, "3");
        // The E belongs to the exponent and is not a letter of a date.
        row("scientific", "s=\"1\"><v>3</v>", "0.00E+00", 0, false, false, "3");
        row("month name only", "s=\"1\"><v>45292</v>", "mmmm", 0, false, false, "2024-01-01");
        row("time of day", "s=\"1\"><v>0.75</v>", "hh:mm", 0, false, false, "18:00");
        // A format of times alone drops the day: 45292.5 gives 12:00, on a 24-hour clock in spite
        // of AM/PM.
        row("time of a later day", "s=\"1\"><v>45292.5</v>", "h:mm AM/PM", 0, false, false, "12:00");
        // 0.75005787037037 of 86400 seconds is 64805 seconds, which is 18:00:05. The stored
        // fraction is not exact, so the time has to be rounded to the second and not cut off.
        row("time with seconds", "s=\"2\"><v>0.750057870370370</v>", {}, 21, false, false, "18:00:05");
        row("built-in time", "s=\"2\"><v>0.25</v>", {}, 20, false, false, "06:00");
        // 0.0125 of a day is 1080 seconds, or 18 minutes; the hours are written out as 00.
        row("minutes and seconds", "s=\"2\"><v>0.0125</v>", {}, 45, false, false, "00:18:00");
        row("date with seconds", "s=\"1\"><v>45292.750057870370370</v>", "yyyy-mm-dd hh:mm:ss", 0, false,
            false, "2024-01-01 18:00:05");
        // Brackets mean elapsed time that does not wrap at 24 hours: 1.5 days are 36 hours.
        row("duration in hours", "s=\"1\"><v>1.5</v>", "[h]:mm", 0, false, false, "36:00");
        row("built-in duration", "s=\"2\"><v>1.5000578703703</v>", {}, 46, false, false, "36:00:05");
        // The sign is taken off first and put in front: 0.0625 of a day is 1.5 hours, hence -1:30.
        row("negative duration", "s=\"1\"><v>-0.0625</v>", "[h]:mm", 0, false, false, "-1:30");
        // With minutes as the leading unit, 0.0628472222222222 of a day is 90.5 minutes, written
        // 90:30. The next case counts seconds alone: 86.4 becomes 86.
        row("duration in minutes", "s=\"1\"><v>0.0628472222222222</v>", "[mm]:ss", 0, false, false, "90:30");
        row("duration in seconds", "s=\"1\"><v>0.001</v>", "[ss]", 0, false, false, "86");
        // Serials 1 to 60 follow the calendar of spreadsheets, which gives 1900 a 29 February.
        // Serial 59 is 28 February, serial 60 the day that did not exist, and from 61 on the count
        // agrees with the real calendar again. Serial 60 therefore cannot pass through an ordinary
        // date type.
        row("serial 1", "s=\"2\"><v>1</v>", {}, 14, false, false, "1900-01-01");
        row("serial 59", "s=\"2\"><v>59</v>", {}, 14, false, false, "1900-02-28");
        row("serial 60", "s=\"2\"><v>60</v>", {}, 14, false, false, "1900-02-29");
        row("serial 60.5", "s=\"2\"><v>60.5</v>", {}, 22, false, false, "1900-02-29 12:00");
        row("serial 61", "s=\"2\"><v>61</v>", {}, 14, false, false, "1900-03-01");
        // Serials of 0 and below count back from 30 December 1899, as LibreOffice writes them.
        row("serial 0.5", "s=\"2\"><v>0.5</v>", {}, 22, false, false, "1899-12-30 12:00");
        // Serial 0 is 30 December and serial 1 is 1 January, so 31 December 1899 is the date of no
        // serial.
        row("serial 0", "s=\"2\"><v>0</v>", {}, 14, false, false, "1899-12-30");
        row("serial -1", "s=\"2\"><v>-1</v>", {}, 14, false, false, "1899-12-29");
        // Rounded down to day -1 with .75 of a day left over, hence the 29th at 18:00.
        row("serial -0.25", "s=\"2\"><v>-0.25</v>", {}, 22, false, false, "1899-12-29 18:00");
        row("1904, serial -1", "s=\"2\"><v>-1</v>", {}, 14, false, true, "1903-12-31");
        // A value too large for a date comes out as the number stored. The next one is too large
        // even for a double and still gets its decimal comma.
        row("date beyond year 9999", "s=\"2\"><v>1e20</v>", {}, 14, true, false, "1e20");
        row("date beyond any number", "s=\"2\"><v>1.5e400</v>", {}, 14, true, false, "1,5e400");
        // Too small for a double, so it counts as 0 and gives the date of serial 0.
        row("date below any number", "s=\"2\"><v>1e-400</v>", {}, 14, false, false, "1899-12-30");
        row("date style, text value", "s=\"2\"><v>bientôt</v>", {}, 14, false, false,
            QString("bient\u00f4t"));
        // Boolean results that are stored as numbers with a boolean format read as booleans.
        row("boolean format, 1", "s=\"1\"><v>1</v>", "&quot;TRUE&quot;;&quot;TRUE&quot;;&quot;FALSE&quot;", 0,
            false, false, "VRAI");
        // The three sections of a format serve positive numbers, negative numbers and zero. Equal
        // literals in the first two and another in the third make a boolean format, so 0 reads
        // FAUX and any other number VRAI.
        row("boolean format, 0", "s=\"1\"><v>0</v>", "&quot;TRUE&quot;;&quot;TRUE&quot;;&quot;FALSE&quot;", 0,
            false, false, "FAUX");
        row("boolean format in French, -2", "s=\"1\"><v>-2</v>",
            "[$-40C]&quot;VRAI&quot;;&quot;VRAI&quot;;&quot;FAUX&quot;", 0, false, false, "VRAI");
        // The first two sections differ, so this is no boolean format and the number stays as
        // stored.
        row("three different literals", "s=\"1\"><v>1</v>", "&quot;oui&quot;;&quot;non&quot;;&quot;nul&quot;",
            0, false, false, "1");
        // The sections hold a digit placeholder beside the literal, so they show a number and 1.5
        // stays one.
        row("literals beside digits", "s=\"1\"><v>1.5</v>", "&quot;A&quot;0;&quot;A&quot;0;&quot;B&quot;", 0,
            true, false, "1,5");
        // The format applies to numbers only; the text 1 of a str cell is left alone.
        row("boolean format, text value", "t=\"str\" s=\"1\"><v>1</v>",
            "&quot;TRUE&quot;;&quot;TRUE&quot;;&quot;FALSE&quot;", 0, false, false, "1");
        // Only styles 0 to 2 exist in these tests. A style beyond them is ignored and the cell
        // read as a plain number.
        row("style out of range", "s=\"9\"><v>45292</v>", {}, 14, false, false, "45292");
    }
    void cellTexts()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, formatCode);
        QFETCH(int, builtIn);
        QFETCH(bool, decimalComma);
        QFETCH(bool, uses1904);
        QFETCH(QString, text);
        TempTree tree;
        TestWorkbook workbook = oneSheet("<row r=\"1\"><c r=\"A1\" " + cell + "</c></row>");
        workbook.sharedStrings = sharedStringsXml("<si><t>un</t></si><si><t>deux</t></si>");
        QList<QPair<int, QByteArray>> custom;
        // Without a custom code, style 1 still points to id 164, which then has no definition;
        // those cases use style 2 or none.
        if (!formatCode.isEmpty())
            custom.append({164, formatCode});
        // The order fixes what the cells refer to: style 0 is plain, style 1 the custom format and
        // style 2 the built-in one.
        workbook.styles = stylesXml(custom, {0, 164, builtIn});
        if (uses1904)
            workbook.workbookProperties = "date1904=\"1\"";
        const QList<SpreadsheetTable> tables = XLSXReader::read(workbook.write(tree), decimalComma);
        QCOMPARE(tables[0].rows, Grid{{text}});
    }

    void sharedStrings()
    {
        TempTree tree;
        TestWorkbook workbook =
            oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                     "<c r=\"C1\" t=\"s\"><v>2</v></c></row>");
        // The runs of a string are joined and the space that opens the second run is kept; the
        // reading inside rPh is left out and takes no index of its own, so the next string is
        // number 1.
        workbook.sharedStrings = sharedStringsXml(
            "<si><r><rPr><b/></rPr><t>Gras</t></r><r><t xml:space=\"preserve\"> et fin</t></r>"
            "<rPh sb=\"0\" eb=\"1\"><t>\xe3\x81\x8b\xe3\x81\x99</t></rPh></si>"
            "<si><t>&#10;ligne&#x9;&#233;</t></si><si><t/></si>");
        // Character references give real control characters: &#10; a line feed and &#x9; a tab.
        QCOMPARE(XLSXReader::read(workbook.write(tree), false)[0].rows,
                 (Grid{{"Gras et fin", QString("\nligne\t\u00e9"), ""}}));

        // A table that does not parse would turn every later cell into an empty text.
        workbook.sharedStrings = sharedStringsXml("<si><t>un</t></si><si><t>deux</t></si><si><t>trois</si>");
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable,
                                 XLSXReader::read(workbook.write(tree, "damaged.xlsx"), false));
        // These bytes are no XML document at all, and the result is the same error as for a table
        // that breaks off in its last string.
        workbook.sharedStrings = QByteArray("\xff\xfe garbage");
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable,
                                 XLSXReader::read(workbook.write(tree, "garbage.xlsx"), false));

        // Without a table, shared-string cells are empty.
        workbook.sharedStrings.reset();
        // A missing table is accepted where a damaged one is refused.
        QCOMPARE(XLSXReader::read(workbook.write(tree, "none.xlsx"), false)[0].rows, (Grid{{"", "", ""}}));
    }

    // Without usable styles dates come out as the stored numbers.
    void damagedStyles()
    {
        TempTree tree;
        TestWorkbook workbook = oneSheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45292</v></c></row>");
        // Cut off after both xf elements are complete: what was read before the break is kept, so
        // style 1 is still a date. The next text breaks inside the second xf, and then style 1
        // does not exist.
        workbook.styles = QByteArray("<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>");
        QCOMPARE(XLSXReader::read(workbook.write(tree, "a.xlsx"), false)[0].rows, Grid{{"2024-01-01"}});
        workbook.styles = QByteArray("<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/");
        QCOMPARE(XLSXReader::read(workbook.write(tree, "b.xlsx"), false)[0].rows, Grid{{"45292"}});
        workbook.styles.reset();
        QCOMPARE(XLSXReader::read(workbook.write(tree, "c.xlsx"), false)[0].rows, Grid{{"45292"}});
    }

    void unreadableSheets_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("xml"); // the whole sheet part when not empty
        QTest::newRow("row 0") << QByteArray("<row r=\"0\"><c><v>1</v></c></row>") << QByteArray();
        // Rows run from 1 to 1048576, which is 2 to the power of 20.
        QTest::newRow("row past the last") << QByteArray("<row r=\"1048577\"/>") << QByteArray();
        QTest::newRow("cell in row 0") << QByteArray("<row><c r=\"A0\"><v>1</v></c></row>") << QByteArray();
        // One column past XFD, the last one allowed.
        QTest::newRow("column XFE") << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")
                                    << QByteArray();
        // So many letters would overflow a 64-bit column number, so the limit has to be checked
        // while counting and not after it.
        QTest::newRow("column too large to count")
            << QByteArray("<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZZZZZZZZ1\"><v>1</v></c></row>") << QByteArray();
        QTest::newRow("letter outside A to Z") << QByteArray("<row r=\"1\"><c r=\"\xc3\x89"
                                                             "1\"><v>1</v></c></row>")
                                               << QByteArray();
        QTest::newRow("cell without reference before any row")
            << QByteArray("<c><v>1</v></c>") << QByteArray();
        // The limit concerns the extent of the grid, not the cells written: two cells span 11
        // columns by 1,000,000 rows, which makes 11 million.
        QTest::newRow("over ten million cells")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1000000\"><c "
                          "r=\"K1000000\"><v>1</v></c></row>")
            << QByteArray();
        QTest::newRow("unclosed") << QByteArray()
                                  << QByteArray("<worksheet><sheetData><row><c><v>1</v></c></row>");
        QTest::newRow("mismatched tags")
            << QByteArray() << QByteArray("<worksheet><sheetData></row></worksheet>");
        QTest::newRow("two roots") << QByteArray() << QByteArray("<worksheet/><worksheet/>");
        QTest::newRow("undeclared entity") << QByteArray() << QByteArray("<worksheet>&nbsp;</worksheet>");
        QTest::newRow("not XML") << QByteArray() << QByteArray("PK\x03\x04 binary");
        // An empty text that is not null, so the test below does write it as the sheet part.
        QTest::newRow("empty part") << QByteArray() << QByteArray("");
    }
    void unreadableSheets()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, xml);
        TempTree tree;
        TestWorkbook workbook = oneSheet(sheetData);
        // Null means that the row gave sheetData instead; testing for emptiness would lose the
        // case of the empty part.
        if (!xml.isNull())
            workbook.sheets[0].xml = xml;
        const QString path = workbook.write(tree);
        // The names are still available, because a sheet part is opened only when tables are read.
        QCOMPARE(XLSXReader::sheetNames(path), QStringList{"Feuille1"});
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable, XLSXReader::read(path, false));
    }

    void unreadablePackages()
    {
        TempTree tree;
        const TestWorkbook good = oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        // Put together by hand, since TestWorkbook::zip() writes the workbook and its
        // relationships each time.
        ZipWriter noWorkbook;
        noWorkbook.deflated("xl/_rels/workbook.xml.rels", good.generatedRelationships());
        noWorkbook.deflated("xl/worksheets/sheet1.xml", good.sheets[0].xml);
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable,
                                 XLSXReader::sheetNames(noWorkbook.write(tree.path("1.xlsx"))));
        ZipWriter noRelationships;
        noRelationships.deflated("xl/workbook.xml", good.generatedWorkbook());
        noRelationships.deflated("xl/worksheets/sheet1.xml", good.sheets[0].xml);
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable,
                                 XLSXReader::sheetNames(noRelationships.write(tree.path("2.xlsx"))));
        TestWorkbook noSheetPart = good;
        // A null text makes zip() skip the part, while the workbook and its relationships still
        // announce the sheet.
        noSheetPart.sheets[0].xml = QByteArray();
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable,
                                 XLSXReader::read(noSheetPart.write(tree, "3.xlsx"), false));

        // Errors of the archive itself have their own type, ZipArchive::Unreadable, apart from
        // those about its contents. This archive also lacks the relationships, so the expected
        // type shows that the workbook part is opened before they are missed.
        ZipWriter::Entry encrypted;
        encrypted.name = "xl/workbook.xml";
        encrypted.content = good.generatedWorkbook();
        encrypted.encrypted = true;
        QVERIFY_THROWS_EXCEPTION(
            ZipArchive::Unreadable,
            XLSXReader::sheetNames(ZipWriter().add(encrypted).write(tree.path("4.xlsx"))));
        ZipWriter::Entry corrupt;
        corrupt.name = "xl/workbook.xml";
        corrupt.content = good.generatedWorkbook();
        // Setting crc replaces the checksum in the archive and leaves the content as it is.
        corrupt.crc = 99;
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable,
                                 XLSXReader::sheetNames(ZipWriter().add(corrupt).write(tree.path("5.xlsx"))));
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable,
                                 XLSXReader::read(tree.file("6.xlsx", "Texte,pas,un,classeur\r\n"), false));
        // Written out as a try block because the reason inside the exception is checked too; a
        // file that is missing is a FileFailure, not an unreadable archive.
        try {
            XLSXReader::read(tree.path("absent.xlsx"), false);
            QFAIL("a missing file was read");
        } catch (const FileFailure& failure) {
            QCOMPARE(failure.reason, FailureReason(FailureReason::Kind::sourceMissing));
        }

        // Every truncation of a workbook fails with a typed error.
        const QByteArray bytes = good.zip().archive();
        // Lengths go from an empty file upwards in steps of 7, which lands in headers, data and
        // directory alike without rewriting the file for each byte.
        for (qsizetype length = 0; length < bytes.size(); length += 7) {
            try {
                // Either of the two error types will do, since the cut decides which layer notices
                // first. Any other exception leaves the slot and fails the test.
                XLSXReader::read(tree.file("cut.xlsx", bytes.first(length)), false);
                QFAIL("a truncated workbook was read");
            } catch (const ZipArchive::Unreadable&) {
            } catch (const XLSXReader::Unreadable&) {
            }
        }
    }

    // Each sheet within its own limits, but together more than a workbook may hold: refused before
    // any grid is built (each of these grids would hold ten million texts).
    void workbookCellLimit()
    {
        TempTree tree;
        TestWorkbook workbook;
        // Each sheet spans 10 columns by 1,000,000 rows, ten million cells and still allowed on
        // its own; five of them make 50 million. Only two cells are written per sheet, so the file
        // stays small.
        for (int i = 1; i <= 5; ++i) {
            workbook.sheets.append({"F" + QByteArray::number(i),
                                    sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row "
                                             "r=\"1000000\"><c r=\"J1000000\"><v>2</v></c></row>"),
                                    {}});
        }
        const QString path = workbook.write(tree);
        QCOMPARE(XLSXReader::sheetNames(path).size(), 5);
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable, XLSXReader::read(path, false));
    }

    // A part may unpack to 64 MiB and no more.
    void partSizeLimit()
    {
        TempTree tree;
        const QByteArray head =
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData></worksheet>";
        TestWorkbook workbook = oneSheet({});
        // Spaces may follow the root element, so the filler brings the part to exactly the limit
        // and changes nothing in its meaning. It packs to very little: what counts is the size
        // after unpacking.
        workbook.sheets[0].xml = head + QByteArray(XLSXReader::maximumPartSize - head.size(), ' ');
        QCOMPARE(XLSXReader::read(workbook.write(tree, "limit.xlsx"), false)[0].rows, Grid{{"7"}});
        // One byte more than the limit is enough to be refused.
        workbook.sheets[0].xml.append(' ');
        QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable,
                                 XLSXReader::read(workbook.write(tree, "over.xlsx"), false));
    }

    // Documents outside what the fast scanner knows are read by QXmlStreamReader, with the same result.
    void unusualDocuments_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const QByteArray plain = sheetXml(
            "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xc3\xa9t\xc3\xa9</v></c><c r=\"B1\"><v>2</v></c></row>");
        QTest::newRow("plain") << plain;
        QByteArray crlf = plain;
        // The order matters: the existing line feed is changed first. The other way round, the
        // line feed of the inserted pair would be changed as well and give CR CR LF.
        crlf.replace("\n", "\r\n").replace("<row", "\r\n<row");
        QTest::newRow("CR LF") << crlf;
        // replace() works in place, so these cases change a copy and leave plain as it is for the
        // next ones.
        QTest::newRow("document type") << QByteArray(plain).replace("?>\n", "?>\n<!DOCTYPE worksheet>");
        QTest::newRow("processing instruction")
            << QByteArray(plain).replace("<sheetData>", "<sheetData><?pi x?>");
        QTest::newRow("comments") << QByteArray(plain).replace("<row", "<!-- r\xc3\xa9sum\xc3\xa9 --><row");
        QTest::newRow("single quotes, spaces")
            << QByteArray(plain).replace("r=\"A1\" t=\"str\"", "r = 'A1'\tt='str' ");
        // The declaration has to name the new encoding, or it would contradict the bytes that
        // follow.
        QString utf16 = QString::fromUtf8(plain);
        utf16.replace("UTF-8", "UTF-16");
        QByteArray utf16Bytes("\xff\xfe", 2);
        // utf16() gives code units in the byte order of the machine, while the mark FF FE
        // announces little-endian, so the two agree on little-endian machines. The length is
        // doubled because each unit has two bytes.
        utf16Bytes.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
        QTest::newRow("UTF-16") << utf16Bytes;
    }
    void unusualDocuments()
    {
        QFETCH(QByteArray, xml);
        TempTree tree;
        TestWorkbook workbook = oneSheet({});
        workbook.sheets[0].xml = xml;
        QCOMPARE(XLSXReader::read(workbook.write(tree), false)[0].rows,
                 (Grid{{QString("\u00e9t\u00e9"), "2"}}));
    }

    // Where the fast scanner reads a document, it gives exactly QXmlStreamReader's events.
    void parsersAgree_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // False does not mean malformed: CDATA, a tab in an attribute and another encoding are all
        // valid XML that the scanner leaves to the other parser.
        QTest::addColumn<bool>("scanned"); // whether the fast scanner reads it
        QTest::newRow("plain")
            << QByteArray("<?xml version=\"1.0\"?><a x=\"1\" y='&lt;2&gt;'><b>t&amp;t</b> <c/></a>") << true;
        QTest::newRow("references") << QByteArray(
                                           "<a v=\"&#65;&#x42;&#10;&quot;&apos;\">&#x1F600;&#233;x</a>")
                                    << true;
        QTest::newRow("comment") << QByteArray("<!-- a --><a>x<!--y-->z</a><!-- b -->\n") << true;
        QTest::newRow("bom") << QByteArray("\xef\xbb\xbf<a>\xe2\x82\xac</a>") << true;
        QTest::newRow("namespaces")
            << QByteArray(
                   "<x:a xmlns:x=\"u\" x:b=\"c\" xmlns=\"v&amp;w\" d=\"e\" xml:space=\"preserve\"><x:d/><f "
                   "xmlns=\"\"><g xmlns:x=\"z\" x:h=\"1\"/></f><i/></x:a>")
            << true;
        // Prefixes can be resolved only once all attributes of the tag are read, as the
        // declaration may stand last.
        QTest::newRow("prefix declared after its use") << QByteArray("<a x:b=\"1\" xmlns:x=\"u\"/>") << true;
        QTest::newRow("undeclared prefix") << QByteArray("<a><x:b/></a>") << false;
        QTest::newRow("prefix bound to nothing") << QByteArray("<a xmlns:x=\"\"/>") << false;
        QTest::newRow("xml prefix declared") << QByteArray("<a xmlns:xml=\"u\"/>") << false;
        // Both prefixes are bound to the same address, so the two attributes are one and the same
        // name given twice.
        QTest::newRow("same expanded attribute")
            << QByteArray("<a xmlns:x=\"u\" xmlns:y=\"u\" x:b=\"1\" y:b=\"2\"/>") << false;
        QTest::newRow("CDATA") << QByteArray("<a><![CDATA[x<y]]></a>") << false;
        // XML turns a tab in an attribute value into a space; the scanner declines such a value
        // instead of converting it.
        QTest::newRow("tab in attribute") << QByteArray("<a b=\"x\ty\"/>") << false;
        QTest::newRow("other encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xe9</a>") << false;
        QTest::newRow("duplicate attribute") << QByteArray("<a b=\"1\" b=\"2\"/>") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("<a>\xc3(</a>") << false;
        QTest::newRow("control character") << QByteArray("<a>\x01</a>") << false;
        QTest::newRow("]]> in text") << QByteArray("<a>]]></a>") << false;
        // Runs longer than the blocks the scanner compares at once, what ends them further in.
        const QByteArray run(20, 'x');
        // A bracket, a quote of the other kind and > are ordinary inside the value, and quotes are
        // ordinary in text, so none of them may end the run.
        QTest::newRow("long runs") << "<a b=\"" + run + "]'>" + run + "\">" + run + "\"'>" + run + "</a>"
                                   << true;
        QTest::newRow("long runs with references and characters")
            << "<a b=\"" + run + "&amp;" + run + "\xc3\xa9\">" + run + "&lt;" + run + "\xe2\x82\xac\t\n</a>"
            << true;
        QTest::newRow("quote ending a long value")
            << "<a b='" + run + "\"" + run + "' c=\"" + run + "'\"/>" << true;
        QTest::newRow("control character in a long text") << "<a>" + run + "\x01" + run + "</a>" << false;
        QTest::newRow("]]> in a long text") << "<a>" + run + "]]>" + run + "</a>" << false;
        QTest::newRow("tab in a long value") << "<a b=\"" + run + "\t" + run + "\"/>" << false;
        QTest::newRow("< in a long value") << "<a b=\"" + run + "<" + run + "\"/>" << false;
        QTest::newRow("invalid UTF-8 in a long text") << "<a>" + run + "\xc3(" + run + "</a>" << false;
        QTest::newRow("end tag with spaces") << QByteArray("<a><bc></bc \n></a>") << true;
        // The end tag begins with the open name but goes on; the next case is the reverse.
        // Comparing only the shorter length would accept both.
        QTest::newRow("end tag longer than the open name") << QByteArray("<a><b></bc></a>") << false;
        QTest::newRow("end tag shorter than the open name") << QByteArray("<a><bc></b></a>") << false;
        QTest::newRow("two colons in a name") << QByteArray("<a xmlns:x=\"u\"><x:b:c/></a>") << false;
        QTest::newRow("colon ending an attribute name") << QByteArray("<a b:=\"1\"/>") << false;
        QTest::newRow("prefixed element, unprefixed attributes")
            << QByteArray("<x:a xmlns:x=\"u\"><x:b c=\"1\" d=\"2\">t</x:b></x:a>") << true;
    }
    void parsersAgree()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, scanned);
        EventLog fast;
        EventLog reference;
        // An empty result means that the scanner gave the document up, whatever events it had
        // already sent.
        const auto result = scanPlainXml(xml, fast);
        const XmlParseResult expected = parseXmlWithStreamReader(xml, reference);
        QCOMPARE(result.has_value(), scanned);
        // Events are compared only when the scanner finished, since after giving up its log may
        // hold just the beginning of the document.
        if (result) {
            QCOMPARE(*result, expected);
            QCOMPARE(fast.events, reference.events);
        }
        // Arriving in pieces, with what was scanned dropped at every element, it reads the same.
        EventLog arriving;
        MovingDocument document(xml);
        // Also compared when both gave up: arriving in pieces must not make the scanner accept or
        // refuse another document than it does in one piece.
        QVERIFY(scanPlainXml(document, arriving) == result);
        if (result)
            QCOMPARE(arriving.events, fast.events);
    }

    // Large sheet parts are scanned piece by piece as they are decoded; every way that can go wrong
    // ends as with a part read whole.
    void largeSheets_data()
    {
        QTest::addColumn<QString>("change");
        // Tells apart who reports the failure: "zip" for damage to the compressed data, "xlsx" for
        // XML or cells that cannot be accepted.
        QTest::addColumn<QString>("outcome"); // "read", "xlsx" or "zip" (the error type)
        QTest::newRow("as written") << ""
                                    << "read";
        // The size recorded in the archive is no more than a hint: with a wrong one in either
        // direction the sheet must still read completely.
        QTest::newRow("recorded size too small") << "small size"
                                                 << "read";
        QTest::newRow("recorded size too large") << "large size"
                                                 << "read";
        QTest::newRow("line ends for the parser of record") << "crlf"
                                                            << "read";
        QTest::newRow("checksum mismatch") << "checksum"
                                           << "zip";
        QTest::newRow("corrupt data") << "corrupt"
                                      << "zip";
        QTest::newRow("stream cut short") << "cut"
                                          << "zip";
        QTest::newRow("over 64 MiB") << "huge"
                                     << "xlsx";
        QTest::newRow("row 0 near the end") << "row 0"
                                            << "xlsx";
        QTest::newRow("malformed near the end") << "malformed"
                                                << "xlsx";
    }
    void largeSheets()
    {
        QFETCH(QString, change);
        QFETCH(QString, outcome);
        // Texts that compress poorly, so that the compressed part is large.
        static const auto [rows, expected] = [] {
            // A fixed seed gives the same sheet on each run, and the static result is built once
            // for all rows of the test.
            QRandomGenerator random(11);
            Grid grid;
            QByteArray xml;
            for (int r = 1; r <= 5000; ++r) {
                QStringList texts;
                xml += "<row r=\"" + QByteArray::number(r) + "\">";
                for (int c = 0; c < 5; ++c) {
                    // Sixteen random bytes make 24 characters of Base64. The 25,000 cells hold
                    // 400,000 random bytes, which no compression can bring below the 256 KiB
                    // checked further down.
                    const quint64 bits[2] = {random.generate64(), random.generate64()};
                    const QByteArray value = QByteArray(reinterpret_cast<const char*>(bits), 16).toBase64();
                    xml += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r) +
                           "\" t=\"str\"><v>" + value + "</v></c>";
                    texts.append(QString::fromLatin1(value));
                }
                xml += "</row>";
                grid.append(texts);
            }
            return std::pair{xml, grid};
        }();
        // Row 0 is placed after 5,000 good rows, so the error appears when most of the part has
        // been scanned already.
        QByteArray xml = sheetXml(change == "row 0" ? rows + "<row r=\"0\"/>" : rows);
        if (change == "crlf")
            xml.replace("<row", "\r\n<row");
        // Cuts into the end tag of the root, the last thing in the part.
        if (change == "malformed")
            xml.chop(3);
        // The filler alone is as large as the limit, so the sheet in front of it takes the part
        // over.
        if (change == "huge")
            xml += QByteArray(XLSXReader::maximumPartSize, ' ');
        TestWorkbook workbook = oneSheet({});
        workbook.sheets[0].xml = xml;
        // Captures by reference; that holds because the function runs inside write() below, while
        // this slot is still active.
        workbook.sheets[0].adjust = [&](ZipWriter::Entry& entry) {
            entry.data = ZipWriter::rawDeflate(entry.content, 1);
            // Makes sure that the compressed part is over 256 KiB, or the rows would not exercise
            // the reading of large parts. On failure the macro returns from this lambda only, and
            // the test is marked as failed.
            QVERIFY(entry.data->size() > (256 << 10));
            if (change == "small size")
                entry.recordedSize = quint32(entry.content.size() / 3);
            if (change == "large size")
                entry.recordedSize = quint32(entry.content.size() * 2);
            // Flips one bit of the true checksum, so it is certain to differ.
            if (change == "checksum")
                entry.crc = ZipWriter::crc32(entry.content) ^ 0x100;
            // Inverting a byte in the middle leaves the data before it intact, so decoding starts
            // well and goes wrong on the way.
            if (change == "corrupt")
                (*entry.data)[entry.data->size() / 2] = char(~(*entry.data)[entry.data->size() / 2]);
            if (change == "cut")
                entry.data->chop(entry.data->size() / 3);
        };
        TempTree tree;
        const QString path = workbook.write(tree);
        if (outcome == "read") {
            QCOMPARE(XLSXReader::read(path, false)[0].rows, expected);
        } else if (outcome == "zip") {
            QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, XLSXReader::read(path, false));
        } else {
            QVERIFY_THROWS_EXCEPTION(XLSXReader::Unreadable, XLSXReader::read(path, false));
        }
    }

    // The CSV text the conversion writes, made from the parsed cells without the grid of texts, is
    // exactly the grid's CSV text in UTF-8, whatever the separators.
    void csvTextWithoutGrid_data()
    {
        QTest::addColumn<QString>("path"); // a workbook of the test data, or empty for the one below
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<bool>("semicolon");
        // Five workbooks by two decimal signs by two separators make twenty rows; the empty name
        // stands for the workbook built in the test.
        for (const char* file : {"libreoffice-types.xlsx", "libreoffice-1904.xlsx", "libreoffice-values.xlsx",
                                 "libreoffice-empty.xlsx", ""}) {
            for (const bool comma : {false, true}) {
                for (const bool semicolon : {false, true})
                    QTest::addRow("%s%s%s", *file ? file : "made here", comma ? ", decimal comma" : "",
                                  semicolon ? ", semicolons" : "")
                        << (*file ? dataPath(file) : QString()) << comma << semicolon;
            }
        }
    }
    void csvTextWithoutGrid()
    {
        QFETCH(QString, path);
        QFETCH(bool, decimalComma);
        QFETCH(bool, semicolon);
        TempTree tree;
        if (path.isEmpty()) {
            const auto str = [](const QByteArray& reference, const QByteArray& value) {
                return "<c r=\"" + reference + "\" t=\"str\"><v>" + value + "</v></c>";
            };
            // Covers what could part the two ways of writing: empty rows before and between cells,
            // separators and quotes in texts, byte order marks at the start of a text, line ends,
            // and numbers, dates, booleans and errors. The 1.5 in E2 becomes 1,5 with a decimal
            // comma and then needs quotes if the separator is a comma too. The last row has no
            // number and follows row 5 as row 6.
            TestWorkbook workbook =
                oneSheet("<row r=\"2\">" + str("B2", "a;b,c") + str("D2", "dit \"oui\"") +
                         "<c r=\"E2\"><v>1.5</v></c></row>" + "<row r=\"3\"/><row r=\"5\">" +
                         str("A5", "\xEF\xBB\xBF\xEF\xBB\xBF"
                                   "deux marques") +
                         str("B5", "\xEF\xBB\xBFune marque") + str("C5", "ligne\nsuivante\r") +
                         "<c r=\"D5\" t=\"s\"><v>0</v></c><c r=\"E5\" t=\"s\"><v>1</v></c><c r=\"F5\" "
                         "s=\"1\"><v>45292.75</v></c>" +
                         "<c r=\"G5\" t=\"b\"><v>1</v></c>" + str("H5", "_x0041__x000D_") + "</row>" +
                         "<row><c t=\"e\"><v>#N/A</v></c><c><v>-2.5E-3</v></c></row>");
            workbook.sharedStrings = sharedStringsXml("<si><t>\xEF\xBB\xBF"
                                                      "partag\xC3\xA9"
                                                      "e</t></si><si><t>x;\"y\"</t></si>");
            // No custom formats: style 1 is built-in format 22, which shows 45292.75 as 2024-01-01
            // 18:00.
            workbook.styles = stylesXml({}, {0, 22});
            workbook.sheets.append({"vide", sheetXml({}), {}});
            // A row element without cells, numbered 3 so that rows might be padded for it; both
            // outputs must treat it alike.
            workbook.sheets.append({"sans cellules", sheetXml("<row r=\"3\"/>"), {}});
            path = workbook.write(tree);
        }
        // One Workbook answers all calls below, while read() opens the file by itself, so the
        // results of two separate readings are compared.
        const XLSXReader::Workbook workbook(path, decimalComma);
        const QList<SpreadsheetTable> tables = XLSXReader::read(path, decimalComma);
        QCOMPARE(workbook.sheetNames().size(), tables.size());
        for (qsizetype i = 0; i < tables.size(); ++i) {
            QCOMPARE(workbook.sheetNames()[i], tables[i].name);
            QCOMPARE(workbook.table(i), tables[i]);
            QCOMPARE(workbook.csvText(i, semicolon).join(), tables[i].csvText(semicolon).toUtf8());
        }
    }

    // A sheet long enough for its CSV text to be made in several rounds of pieces comes out whole and
    // in order, the empty rows between rounds included.
    void csvTextInRounds()
    {
        QByteArray rows;
        // After each multiple of 7 the next row is skipped: 7 is followed by 9 and 14 by 16. The
        // missing rows 8, 15 and so on must come out as empty lines wherever a round ends.
        for (int r = 1; r <= 40'000; r += (r % 7 == 0 ? 2 : 1)) {
            rows += "<row r=\"" + QByteArray::number(r) + "\">";
            // B is left out, so each row has a gap. The values are unique, with C7 being 72 and J7
            // 79 before A9 is 90, so a piece out of place shows in the comparison.
            for (const char column : QByteArray("ACDEFGHIJ"))
                rows += "<c r=\"" + QByteArray(1, column) + QByteArray::number(r) + "\"><v>" +
                        QByteArray::number(r * 10 + column - 'A') + "</v></c>";
            rows += "</row>";
        }
        TempTree tree;
        const QString path = oneSheet(rows).write(tree);
        const XLSXReader::Workbook workbook(path, false);
        QList<QByteArray> pieces;
        workbook.csvText(0, true, [&pieces](const QByteArray& piece) { pieces.append(piece); });
        // Guards the purpose of the test: if the text came in a few pieces only, their order over
        // several rounds would not be tried.
        QVERIFY2(pieces.size() > 4, qPrintable(QString::number(pieces.size())));
        QCOMPARE(pieces.join(), workbook.table(0).csvText(true).toUtf8());
    }

    // The parts are read side by side: the failure reported is that of the part that failed, not a
    // sheet stopped because of it.
    void failureAmongParts_data()
    {
        QTest::addColumn<int>("damaged"); // the sheet whose checksum is wrong
        QTest::newRow("first of two") << 0;
        QTest::newRow("second of two") << 1;
    }
    void failureAmongParts()
    {
        QFETCH(int, damaged);
        QByteArray rows;
        // The undamaged sheet is long, so it is likely to be still in work when the failure of the
        // short one stops it.
        for (int r = 1; r <= 60'000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                    QByteArray::number(r) + "</v></c></row>";
        TestWorkbook workbook;
        for (int i = 0; i < 2; ++i) {
            // The damaged sheet has valid XML with no cells at all, so its checksum is the only
            // thing that can fail.
            workbook.sheets.append(
                {"F" + QByteArray::number(i), sheetXml(i == damaged ? "<row r=\"1\"/>" : rows), {}});
            if (i == damaged)
                workbook.sheets[i].adjust = [](ZipWriter::Entry& entry) { entry.crc = 1; };
        }
        TempTree tree;
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, XLSXReader::read(workbook.write(tree), false));
    }

    // A shared-string table far larger than what the reader holds of it at a time.
    void largeSharedStrings()
    {
        QByteArray items;
        QByteArray cells;
        QStringList expected;
        for (int i = 0; i < 40'000; ++i) {
            // The numbers are i * 7919, so each text is different and a wrong index cannot go
            // unnoticed. The largest, 39,999 * 7919, is about 317 million and fits an int.
            const QByteArray text = "cha\xC3\xAE"
                                    "ne &amp; " +
                                    QByteArray::number(i * 7919);
            // Six bytes are c, h, a, the two bytes of î and n, so the cut falls between
            // characters, and the &amp; stays whole in the second run.
            items += "<si><r><t>" + text.left(6) + "</t></r><r><t>" + text.mid(6) + "</t></r></si>";
            expected.append(QString::fromUtf8(QByteArray(text).replace("&amp;", "&")));
        }
        // Picks 41 strings spread over the whole table, from index 0 to 39,880. The cells have no
        // references, so they fill the row from left to right.
        for (int i = 0; i < 40'000; i += 997)
            cells += "<c t=\"s\"><v>" + QByteArray::number(i) + "</v></c>";
        TestWorkbook workbook = oneSheet("<row r=\"1\">" + cells + "</row>");
        workbook.sharedStrings = sharedStringsXml(items);
        // Keeps the table above 1 MiB, so that shortening the texts one day does not quietly empty
        // the test of its point.
        QVERIFY(workbook.sharedStrings->size() > (1 << 20));
        TempTree tree;
        QStringList row;
        // Must step exactly like the loop that wrote the cells, or the expected row would name
        // other strings.
        for (int i = 0; i < 40'000; i += 997)
            row.append(expected[i]);
        QCOMPARE(XLSXReader::read(workbook.write(tree), false)[0].rows, Grid{row});
    }

    void csvText()
    {
        const SpreadsheetTable table{
            "t", {{"mot", "a;b", "dit \"oui\"", "deux\nlignes"}, {"x,y", "", "", "cr\r"}}};
        // Line feeds and carriage returns inside a text force quotes whatever the separator is;
        // x,y is quoted only when the separator is a comma, and a;b only when it is a semicolon.
        QCOMPARE(table.csvText(true),
                 QString("mot;\"a;b\";\"dit \"\"oui\"\"\";\"deux\nlignes\"\r\nx,y;;;\"cr\r\"\r\n"));
        QCOMPARE(table.csvText(false),
                 QString("mot,a;b,\"dit \"\"oui\"\"\",\"deux\nlignes\"\r\n\"x,y\",,,\"cr\r\"\r\n"));
        // No rows still give one line end. Two rows without cells give two, so the text of no rows
        // equals that of a single empty row.
        QCOMPARE((SpreadsheetTable{"vide", {}}).csvText(true), QString("\r\n"));
        QCOMPARE((SpreadsheetTable{"lignes vides", {{}, {}}}).csvText(false), QString("\r\n\r\n"));
    }
};

// Makes a main() with a QCoreApplication, as nothing here needs a display. The moc output is
// included after the class because Q_OBJECT is used in a source file instead of a header.
QTEST_GUILESS_MAIN(XlsxTest)
#include "tst_xlsx.moc"
