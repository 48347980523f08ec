#include "StepChecks.h"
#include "TempTree.h"
#include "ZipWriter.h"
#include "execution/FileFailure.h"
#include "execution/spreadsheets/SpreadsheetConversion.h"
#include "execution/spreadsheets/XLSXReader.h"

#include <QDir>
#include <QLocale>
#include <QtTest>

using namespace quorvane;
using test::contents;
using test::entries;
using test::failureOf;
using test::TempTree;
using test::ZipWriter;

namespace {

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A workbook of sheets given by name and rows of cells; a cell is a number when it parses as one,
// else an inline string.
QString writeWorkbook(const QString& path, const QList<QPair<QString, QList<QStringList>>>& sheets)
{
    QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray relationships = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
                               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    ZipWriter zip;
    zip.deflated("[Content_Types].xml", "<Types/>");
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        workbook +=
            "<sheet name=\"" + escaped(sheets[i].first) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relationships +=
            "<Relationship Id=\"rId" + n + "\" Type=\"worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        QByteArray data;
        for (qsizetype r = 0; r < sheets[i].second.size(); ++r) {
            data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
            for (qsizetype c = 0; c < sheets[i].second[r].size(); ++c) {
                const QString cell = sheets[i].second[r][c];
                const QByteArray reference = QByteArray(1, char('A' + c)) + QByteArray::number(r + 1);
                bool number = false;
                cell.toDouble(&number);
                data += number ? "<c r=\"" + reference + "\"><v>" + cell.toUtf8() + "</v></c>"
                               : "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + escaped(cell) +
                                     "</t></is></c>";
            }
            data += "</row>";
        }
        zip.deflated("xl/worksheets/sheet" + n + ".xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                         data + "</sheetData></worksheet>");
    }
    zip.deflated("xl/workbook.xml", workbook + "</sheets></workbook>");
    zip.deflated("xl/_rels/workbook.xml.rels", relationships + "</Relationships>");
    return zip.write(path);
}

const QList<QStringList> prices{{"Article", "Prix"}, {"Pain, complet", "1.5"}};
const QByteArray bom = "\xEF\xBB\xBF";

} // namespace

class SpreadsheetCSVTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void fileNames_data()
    {
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("case and slashes") << QStringList{"Budget", "budget", "Q1/Q2"}
                                          << QStringList{"Budget.csv", "budget (2).csv", "Q1-Q2.csv"};
        QTest::newRow("hidden and empty") << QStringList{"", "Ventes", ".hidden"}
                                          << QStringList{"Feuille 1.csv", "Ventes.csv", "Feuille 3.csv"};
        QTest::newRow("default name already taken")
            << QStringList{"Feuille 2", ""} << QStringList{"Feuille 2.csv", "Feuille 2 (2).csv"};
        QTest::newRow("suffixes built on the name")
            << QStringList{"A", "a", "A", "a (2)"}
            << QStringList{"A.csv", "a (2).csv", "A (3).csv", "a (2) (2).csv"};
        QTest::newRow("colons") << QStringList{"12:30"} << QStringList{"12-30.csv"};
    }
    void fileNames()
    {
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, expected);
        QCOMPARE(csvFileNames(sheets), expected);
    }

    // The separators follow the locale: numbers and fields both.
    void separatorsFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France)
                                << QByteArray("Article;Prix\r\nPain, complet;1,5\r\n");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QByteArray("Article,Prix\r\n\"Pain, complet\",1.5\r\n");
        QTest::newRow("C") << QLocale::c() << QByteArray("Article,Prix\r\n\"Pain, complet\",1.5\r\n");
    }
    void separatorsFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, expected);
        QLocale::setDefault(locale);
        TempTree tree;
        const QString source = writeWorkbook(tree.path("prix.xlsx"), {{"Prix", prices}});
        const QString out = tree.path(".quorvane-1.partial");
        writeFirstSheetAsCSV(source, out);
        QCOMPARE(contents(out), bom + expected);
    }

    void folderOfSheets()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        TempTree tree;
        const QString source =
            writeWorkbook(tree.path("classeur.xlsx"),
                          {{"Budget", prices}, {"budget", {{"x"}}}, {"Q1/Q2", {}}, {".cachée", {{"é"}}}});
        const QString out = tree.path(".quorvane-1.partial");
        writeSheetsAsCSVFiles(source, out);
        QCOMPARE(entries(out), (QStringList{"Budget.csv", "Feuille 4.csv", "Q1-Q2.csv", "budget (2).csv"}));
        QCOMPARE(contents(out + "/Budget.csv"), bom + "Article;Prix\r\nPain, complet;1,5\r\n");
        QCOMPARE(contents(out + "/Q1-Q2.csv"), bom + "\r\n"); // a sheet without rows
        QCOMPARE(contents(out + "/Feuille 4.csv"), bom + "\xC3\xA9\r\n");
    }

    // Several sheets sent to the one-file form would lose all but the first: refused instead.
    void oneFileFormRefusesSeveralSheets()
    {
        TempTree tree;
        const QString source = writeWorkbook(tree.path("classeur.xlsx"), {{"Un", prices}, {"Deux", prices}});
        QCOMPARE(failureOf([&] { writeFirstSheetAsCSV(source, tree.path(".quorvane-1.partial")); }),
                 FailureReason::other(FailureReason::workbookUnreadable));
        QCOMPARE(entries(tree.path()), QStringList{"classeur.xlsx"});
    }

    void unreadableWorkbooks()
    {
        TempTree tree;
        const QString empty = writeWorkbook(tree.path("vide.xlsx"), {});
        const QString noise = tree.file("bruit.xlsx", QByteArray(3000, '\x33'));
        const QByteArray whole = contents(writeWorkbook(tree.path("entier.xlsx"), {{"Prix", prices}}));
        const QString cut = tree.file("coupé.xlsx", whole.left(whole.size() / 2));
        for (const QString& source : {empty, noise, cut}) {
            QCOMPARE(failureOf([&] { writeFirstSheetAsCSV(source, tree.path(".t1")); }),
                     FailureReason::other(FailureReason::workbookUnreadable));
            QCOMPARE(failureOf([&] { writeSheetsAsCSVFiles(source, tree.path(".t2")); }),
                     FailureReason::other(FailureReason::workbookUnreadable));
        }
        for (const auto& step : {writeFirstSheetAsCSV, writeSheetsAsCSVFiles}) {
            QCOMPARE(failureOf([&] { step(tree.path("parti.xlsx"), tree.path(".t3")); }),
                     FailureReason(FailureReason::Kind::sourceMissing));
        }
        QCOMPARE(entries(tree.path()), (QStringList{"bruit.xlsx", "coupé.xlsx", "entier.xlsx", "vide.xlsx"}));
    }

    void neverOverwrites()
    {
        TempTree tree;
        const QString source = writeWorkbook(tree.path("prix.xlsx"), {{"Prix", prices}});
        const QString taken = tree.file(".quorvane-1.partial", "keep me");
        QCOMPARE(failureOf([&] { writeFirstSheetAsCSV(source, taken); }),
                 FailureReason(FailureReason::Kind::destinationExists));
        QCOMPARE(failureOf([&] { writeSheetsAsCSVFiles(source, taken); }),
                 FailureReason(FailureReason::Kind::destinationExists));
        QCOMPARE(contents(taken), QByteArray("keep me"));
    }

    // The third of four files cannot be written (its name is too long for the file system): the
    // folder goes with everything written so far.
    void failedWriteRemovesTheFolder()
    {
        TempTree tree;
        const QString source = writeWorkbook(
            tree.path("classeur.xlsx"),
            {{"Un", prices}, {"Deux", prices}, {QString(300, 'x'), prices}, {"Quatre", prices}});
        const QString out = tree.path(".quorvane-1.partial");
        QCOMPARE(failureOf([&] { writeSheetsAsCSVFiles(source, out); }), FailureReason::other(ENAMETOOLONG));
        QCOMPARE(entries(tree.path()), QStringList{"classeur.xlsx"});
    }

    // A workbook saved by LibreOffice, from the reader's own tests: each file holds the byte order
    // mark and the CSV text of its sheet's grid.
    void realWorkbook()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        TempTree tree;
        const QString source = QStringLiteral(QUORVANE_EXECUTION_TEST_DATA "/libreoffice-types.xlsx");
        const QString out = tree.path(".quorvane-1.partial");
        writeSheetsAsCSVFiles(source, out);
        const QList<SpreadsheetTable> tables = XLSXReader::read(source, true);
        QStringList names;
        for (const SpreadsheetTable& table : tables)
            names.append(table.name);
        const QStringList files = csvFileNames(names);
        QStringList sorted = files;
        sorted.sort();
        QCOMPARE(entries(out), sorted);
        for (qsizetype i = 0; i < tables.size(); ++i)
            QCOMPARE(contents(out + "/" + files[i]), bom + tables[i].csvText(true).toUtf8());
    }
};

QTEST_GUILESS_MAIN(SpreadsheetCSVTest)
#include "tst_spreadsheet_csv.moc"
