// Office documents as text: the Office XML reader on files LibreOffice wrote and on archives made
// here (slide order, part and budget limits, broken and hostile parts), the word-processor reader
// (RTF, OpenDocument text, Word 97 through a program with a time-out) and the iWork preview picture.

#include "ImageFiles.h"
#include "TempTree.h"
#include "ZipWriter.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/DocumentText.h"
#include "intelligence/extraction/IWorkPreview.h"
#include "intelligence/extraction/OfficeXMLText.h"
#include "intelligence/extraction/RtfText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

using namespace quorvane;
using quorvane::test::TempTree;
using quorvane::test::ZipWriter;

namespace {

// The macro is a string literal that the compiler joins with "/", so it has to name the folder
// without a trailing slash.
QString dataFile(const QString& name)
{
    return QStringLiteral(QUORVANE_EXTRACTION_TEST_DATA "/") + name;
}

// Trims both ends and turns each run of white space, line breaks included, into one space. A
// comparison made through it cannot tell a paragraph break from a space, so tests that care about
// line breaks compare the raw text.
QString normalised(const QString& text)
{
    return text.simplified();
}

// One slide part with a single paragraph. The text goes into the markup as it is, so it must be
// UTF-8 and already escaped.
QByteArray slide(const QByteArray& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree><p:sp>"
           "<p:txBody><a:p><a:r><a:t>" +
           text + "</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

// Takes ready markup rather than text, which lets a test slip broken or unusual XML between
// well-formed paragraphs. The header declares UTF-8, and the invalid-byte case in hostileArchives
// relies on that.
QByteArray wordDocument(const QByteArray& paragraphs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           paragraphs + "</w:body></w:document>";
}

// One paragraph with one run, again unescaped. The reader is expected to give it back as a line of
// its own, ended by a line break.
QByteArray paragraph(const QByteArray& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Puts a stand-in program first on the PATH for the life of the value.
class PathOverride
{
public:
    // The old PATH is kept behind the folder, so a program placed there wins over an installed one
    // of the same name while the others are still found.
    explicit PathOverride(const QString& folder)
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder) + ":" + m_saved);
    }
    ~PathOverride() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

// Each test builds its archives and documents in a TempTree of its own, so the tests share no
// files but the read-only data folder. PATH is the exception, being common to the process: a test
// that changes it must put it back, also when a check fails.
class OfficeTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Files written by LibreOffice from one letter, one presentation of twelve slides and two
    // spreadsheets.
    void officeFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text"); // white space simplified
        // Only the runs' text: a tab is no text, the footnote lives in another part.
        QTest::newRow("docx")
            << "libreoffice-lettre.docx"
            << "Facture d’été Bonjour Élodie,voici la facture n° 42. Montant : 1 250 € à régler. "
               "Cellule un Cellule deux Ligne après la table — 日本語";
        // The shared strings, each once: no numbers.
        QTest::newRow("xlsx") << "libreoffice-budget.xlsx"
                              << "Loyer Électricité";
        // Every cell's paragraph, numbers as LibreOffice wrote them.
        QTest::newRow("ods") << "libreoffice-budget.ods"
                             << "Loyer 850 Électricité 64.5 Loyer";
        // Twelve slides in their order (slide10.xml sorts after slide9.xml), one line per paragraph.
        QStringList slides;
        // Both %1 are replaced by the same number: slide 3 gives "Diapositive 3 Point 3". Joined
        // with spaces, the list is what normalised() makes of the lines.
        for (int i = 1; i <= 12; ++i)
            slides.append(QStringLiteral("Diapositive %1 Point %1").arg(i));
        QTest::newRow("pptx") << "libreoffice-diapos.pptx" << slides.join(u' ');
        QTest::newRow("odp") << "libreoffice-diapos.odp" << slides.join(u' ');
        // A workbook is read through its shared strings, so one that holds only numbers gives an
        // empty text and no error.
        QTest::newRow("xlsx of numbers") << "libreoffice-chiffres.xlsx"
                                         << "";
    }
    void officeFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        // The budget is far above the length of these texts, so nothing is cut here; budget()
        // covers the cutting.
        QCOMPARE(normalised(officeXMLText(dataFile(file), 1'000'000)), text);
    }

    // The slides' parts come in natural order, only fifty of them, and their relationship files never.
    void slideOrder()
    {
        TempTree tree;
        ZipWriter writer;
        writer.deflated("[Content_Types].xml", "<Types/>");
        // Written from 60 down to 1, so the archive's own order is the reverse of the expected one
        // and only sorting by name can give s1, s2 and so on.
        for (int i = 60; i >= 1; --i) {
            const QByteArray n = QByteArray::number(i);
            writer.deflated("ppt/slides/slide" + n + ".xml", slide("s" + n));
            // The relationship file holds an a:t element on purpose: if it were read as a slide,
            // "rel" would turn up among the words.
            writer.deflated("ppt/slides/_rels/slide" + n + ".xml.rels",
                            "<Relationships><a:t>rel</a:t></Relationships>");
        }
        // A layout has the same markup as a slide and differs only by its folder, so the word
        // "layout" would show that parts are chosen too loosely.
        writer.deflated("ppt/slideLayouts/slideLayout1.xml", slide("layout"));
        // The extension is in capitals here, so this also checks that the kind of file is
        // recognised whatever the case.
        const QStringList words =
            normalised(officeXMLText(writer.write(tree.path("deck.PPTX")), 1'000'000)).split(u' ');
        QStringList expected;
        // The limit of fifty applies after sorting: s51 to s60 are left out. Cutting in archive
        // order first would have kept s60 down to s11.
        for (int i = 1; i <= 50; ++i)
            expected.append("s" + QString::number(i));
        QCOMPARE(words, expected);
    }

    // The budget stops the parse inside the part that reaches it, and no later part is started.
    void budget()
    {
        TempTree tree;
        // The reader gets this run as one piece, so a budget smaller than 100 cannot split it.
        const QByteArray long100 = QByteArray(100, 'a');
        const QString path = ZipWriter()
                                 .deflated("ppt/slides/slide1.xml", slide(long100) + "")
                                 .deflated("ppt/slides/slide2.xml", slide("second"))
                                 .write(tree.path("a.pptx"));
        QCOMPARE(officeXMLText(path, 10), QString(long100)); // one character event, kept whole
        // The first slide and its line break make 101 characters, still under 102, so the second
        // slide is started and its word kept whole.
        QCOMPARE(normalised(officeXMLText(path, 102)), QString(long100) + " second");
        QCOMPARE(officeXMLText(path, 101), QString(long100) + "\n"); // 101 reached by the line break

        QByteArray paragraphs;
        for (int i = 0; i < 5000; ++i)
            paragraphs += paragraph("mot" + QByteArray::number(i));
        const QString document =
            ZipWriter().deflated("word/document.xml", wordDocument(paragraphs)).write(tree.path("long.docx"));
        // Lines mot0 to mot9 take 5 characters each and the following ones 6, line break included:
        // 50 + 58 × 6 = 398, so the next paragraph crosses 400. The upper bound of 420 allows for
        // that last piece but not for reading on through the 5,000 paragraphs.
        const QString text = officeXMLText(document, 400);
        QVERIFY(text.size() >= 400);
        QVERIFY(text.size() < 420);
        QVERIFY(text.startsWith("mot0\nmot1\n"));
    }

    // What is not there or not well formed gives what could be read; an archive error gives none.
    void damagedParts_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<ZipWriter::Entry>>("entries");
        QTest::addColumn<QString>("text"); // "<throws>" when the reader throws
        // Two complete paragraphs come before the stray "<<<" and one after it. The first two must
        // be kept and "jamais" must not appear, since the parse ends at the error.
        const QByteArray broken =
            wordDocument(paragraph("première moitié") + paragraph("seconde") + "<<<" + paragraph("jamais"));
        QTest::newRow("broken halfway")
            << QByteArray("a.docx")
            << QList<ZipWriter::Entry>{{.name = "word/document.xml", .content = broken}}
            << "première moitié seconde";
        // The archive is sound but has no shared strings part, which counts as a workbook without
        // text rather than as a failure.
        QTest::newRow("part missing")
            << QByteArray("a.xlsx")
            << QList<ZipWriter::Entry>{{.name = "xl/workbook.xml", .content = "<workbook/>"}} << "";
        // The w prefix is bound to no namespace, yet the text is expected: elements have to be
        // recognised by the name as written, since a parser that insists on declared prefixes
        // would stop at the first tag.
        QTest::newRow("undeclared prefix")
            << QByteArray("a.docx")
            << QList<ZipWriter::Entry>{{.name = "word/document.xml",
                                        .content =
                                            "<w:document><w:p><w:t>sans espace</w:t></w:p></w:document>"}}
            << "sans espace";
        // References such as &amp; and &#233; become characters of the text, while the expected
        // text holds nothing of the CDATA section.
        QTest::newRow("entities and CDATA")
            << QByteArray("a.docx")
            << QList<ZipWriter::
                         Entry>{{.name = "word/document.xml",
                                 .content = wordDocument(
                                     "<w:p><w:r><w:t>A &amp; B &#233;<![CDATA[ <c> ]]></w:t></w:r></w:p>")}}
            << "A & B é";
        QTest::newRow("encrypted part") << QByteArray("a.docx")
                                        << QList<ZipWriter::Entry>{{.name = "word/document.xml",
                                                                    .content = wordDocument(paragraph("x")),
                                                                    .encrypted = true}}
                                        << "<throws>";
        QTest::newRow("LZMA part") << QByteArray("a.ods")
                                   << QList<ZipWriter::Entry>{{.name = "content.xml",
                                                               .content = "<text:p>x</text:p>",
                                                               .method = 14}}
                                   << "<throws>";
        // The recorded checksum is replaced by 1, so the content inflates properly but does not
        // match its entry.
        QTest::newRow("checksum wrong")
            << QByteArray("a.odp")
            << QList<ZipWriter::Entry>{{.name = "content.xml", .content = "<text:p>x</text:p>", .crc = 1}}
            << "<throws>";
        // The first slide alone would give "lu", but the exception from the second replaces the
        // whole result: a caller gets no partial text from an archive error.
        QTest::newRow("earlier part read, later part unreadable")
            << QByteArray("b.pptx")
            << QList<ZipWriter::Entry>{{.name = "ppt/slides/slide1.xml", .content = slide("lu")},
                                       {.name = "ppt/slides/slide2.xml", .content = slide("x"), .method = 12}}
            << "<throws>";
    }
    void damagedParts()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<ZipWriter::Entry>, entries);
        QFETCH(QString, text);
        TempTree tree;
        ZipWriter writer;
        for (const ZipWriter::Entry& entry : entries)
            writer.add(entry);
        const QString path = writer.write(tree.path(QString::fromUtf8(name)));
        // The marker is never compared as text; it selects the check for an exception, and any
        // other value, the empty one included, means the call must return normally.
        if (text == u"<throws>")
            QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, officeXMLText(path, 1000));
        else
            QCOMPARE(normalised(officeXMLText(path, 1000)), text);
    }

    // The extension decides first. An unknown one gives an empty text even for a path that does
    // not exist, whereas a known one on a file that is no archive throws.
    void notAnOfficeFile()
    {
        TempTree tree;
        // An extension the reader does not know: the file is not even opened.
        QCOMPARE(officeXMLText(tree.path("absent.txt"), 100), QString());
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable,
                                 officeXMLText(tree.file("a.docx", "plain text"), 100));
    }

    // A part that inflates a thousand times over is cut at 2,000,000 bytes; ten thousand parts cost
    // a directory and fifty reads; nesting 300,000 deep is no recursion.
    void hostileArchives()
    {
        TempTree tree;
        // The text stands before 30,000,000 spaces, and the root element is never closed. Cutting
        // the part therefore loses only padding, and the unfinished XML must still give the word
        // already read.
        const QByteArray huge = "<p:sld><a:p><a:t>bombe</a:t></a:p>" + QByteArray(30'000'000, ' ');
        ZipWriter bomb;
        // The recorded size claims 1000 bytes. The limit has to count the bytes that really come
        // out of the inflater, as a check of the recorded size alone would let the whole part
        // through.
        bomb.add({.name = "ppt/slides/slide1.xml", .content = huge, .recordedSize = 1000});
        QCOMPARE(normalised(officeXMLText(bomb.write(tree.path("bomb.pptx")), 1000)),
                 QStringLiteral("bombe"));

        ZipWriter many;
        for (int i = 0; i < 10'000; ++i)
            many.stored("ppt/slides/slide" + QByteArray::number(i) + ".xml", slide("x"));
        // Each slide gives exactly one "x", so the count of that letter is the number of parts
        // read.
        QCOMPARE(officeXMLText(many.write(tree.path("many.pptx")), 1'000'000).count(u'x'), 50);

        // None of the 300,000 paragraphs is closed. The word lies at the innermost level, so it is
        // found only if the reader gets all the way down without using stack for each level.
        const QByteArray deep = "<w:document>" + QByteArray("<w:p>").repeated(300'000) + "<w:t>fond</w:t>";
        QCOMPARE(normalised(officeXMLText(
                     ZipWriter().deflated("word/document.xml", deep).write(tree.path("deep.docx")), 1000)),
                 QStringLiteral("fond"));

        // Entities that would expand to a billion characters are refused by the parser, not expanded.
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY l0 \"ha\">";
        // Each entity is ten references to the one before, so l9 stands for 10^9 copies of l0.
        for (int i = 1; i < 10; ++i)
            laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" +
                      QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        laughs += "]><w:document><w:p><w:t>avant</w:t></w:p><w:p><w:t>&l9;</w:t></w:p></w:document>";
        const QString expanded = officeXMLText(
            ZipWriter().deflated("word/document.xml", laughs).write(tree.path("laughs.docx")), 1'000'000);
        QVERIFY(expanded.startsWith("avant\n"));
        // The bound is a tenth of the 1,000,000 budget passed in, so it shows that the expansion
        // was refused and not merely cut off by the budget.
        QVERIFY(expanded.size() < 100'000);

        const QByteArray invalid = wordDocument(paragraph("caf\xe9 ok"));
        QCOMPARE(officeXMLText(
                     ZipWriter().deflated("word/document.xml", invalid).write(tree.path("bad.docx")), 1000),
                 QString()); // not UTF-8: an XML error before any text
    }

    void rtf_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("text"); // white space simplified
        // The font and colour tables are groups that hold no text, so "Arial" must not appear, and
        // \par separates the two words.
        QTest::newRow("plain")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}\\f0 Bonjour\\par monde}")
            << "Bonjour monde";
        // The space after a control word ends it and is not text. In code page 1252 the bytes e9,
        // 92 and 93 are é, ’ and “.
        QTest::newRow("code page bytes")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'92\\'93}") << "café ’“";
        // The same escapes under another code page: in 1251, cf, f0 and e8 are П, р and и, so the
        // bytes cannot be decoded before \ansicpg is known.
        QTest::newRow("Cyrillic code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}") << "При";
        QTest::newRow("unicode with stand-in")
            << QByteArray("{\\rtf1 \\u233?t\\u-10179\\'3f\\u-8704?}") << "ét😀";
        QTest::newRow("two stand-ins") << QByteArray("{\\rtf1\\uc2 \\u26085??x}") << "日x";
        QTest::newRow("skipped destinations")
            << QByteArray("{\\rtf1{\\*\\generator Writer}{\\info{\\title T}}{\\header en-tête}"
                          "{\\pict\\pngblip 89504e47}corps}")
            << "corps";
        // The instruction, marked with \*, is dropped with its address; the result is what a
        // reader of the document sees.
        QTest::newRow("field result kept")
            << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt lien}}}") << "lien";
        QTest::newRow("escapes and symbols") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d\\tab e\\emdash f\\~g}")
                                             << "a{b}c\\d e—f g"; // the no-break space is white space
        // The four bytes after \bin4 and its space are data. Taken as syntax, "}}" would close the
        // document before "b". The explicit length of 20 covers the whole literal.
        QTest::newRow("binary data") << QByteArray("{\\rtf1 a\\bin4 }}{{b}", 20) << "ab";
        // Groups still open at the end of the input are no error; the text read so far is
        // returned.
        QTest::newRow("cut short") << QByteArray("{\\rtf1 texte {\\b gras") << "texte gras";
        QTest::newRow("text after the end") << QByteArray("{\\rtf1 dedans}dehors") << "dedans";
        QTest::newRow("not RTF") << QByteArray("Bonjour") << "";
        // A lone backslash as the last byte: the reader must stop there without looking for a
        // control word beyond the end.
        QTest::newRow("control word without end") << QByteArray("{\\rtf1 x\\") << "x";
    }
    void rtf()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, text);
        QCOMPARE(normalised(rtfText(document)), text);
    }

    void rtfNesting()
    {
        // The depth goes to 1,000,001, back to 11, through one skipped group, then to 1, where "
        // reste" still belongs to the document. Losing count of a single brace, or capping the
        // depth without counting on, would end the document early or leave the text hidden.
        const QByteArray deep = "{\\rtf1 " + QByteArray("{").repeated(1'000'000) + "fond" +
                                QByteArray("}").repeated(999'990) + "{\\*\\x cach\\'e9}" +
                                QByteArray("}").repeated(10) + " reste}";
        QCOMPARE(normalised(rtfText(deep)), QStringLiteral("fond reste"));
    }

    void wordProcessorFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<DocumentType>("type");
        QTest::newRow("rtf") << "libreoffice-lettre.rtf" << DocumentType::rtf;
        QTest::newRow("odt") << "libreoffice-lettre.odt" << DocumentType::openDocumentText;
        QTest::newRow("doc") << "libreoffice-lettre.doc" << DocumentType::word97;
    }
    void wordProcessorFiles()
    {
        QFETCH(QString, file);
        QFETCH(DocumentType, type);
        // Only the Word 97 row depends on an installed program, and either of the two will do; the
        // other rows run everywhere.
        if (type == DocumentType::word97 && QStandardPaths::findExecutable("catdoc").isEmpty() &&
            QStandardPaths::findExecutable("soffice").isEmpty())
            QSKIP("neither catdoc nor LibreOffice is installed");
        const QString text = normalised(documentText(dataFile(file), type));
        // Phrases are looked for one by one rather than comparing the whole text, so what stands
        // between them may differ from one format to another.
        for (const char* expected :
             {"Facture d’été", "Bonjour Élodie,", "voici la facture n° 42.", "Montant : 1 250 €",
              "Cellule un", "Cellule deux", "Ligne après la table — 日本語"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)),
                     qPrintable(expected + QStringLiteral(" in: ") + text));
        QVERIFY(text.indexOf("Facture") < text.indexOf("Ligne après"));
        if (type == DocumentType::openDocumentText)
            QVERIFY(!text.contains("Note cachée"));
    }

    // Without catdoc, LibreOffice reads the Word file.
    void wordThroughLibreOffice()
    {
        const QString office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty())
            QSKIP("LibreOffice is not installed");
        // A PATH with every program of the system but catdoc.
        TempTree tree;
        tree.folder("bin");
        for (const QString& folder : {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System)) {
                // /bin and /usr/bin may be the same folder or share names, so a name already
                // linked is passed over and the first folder wins.
                if (name != u"catdoc" && !QFileInfo::exists(tree.path("bin/" + name)))
                    tree.link("bin/" + name, folder + "/" + name);
            }
        }
        const QByteArray saved = qgetenv("PATH");
        // PATH is replaced, not extended as PathOverride does: with the old folders still behind
        // it, an installed catdoc would be found after all.
        qputenv("PATH", QFile::encodeName(tree.path("bin")));
        const QString text =
            normalised(documentText(dataFile("libreoffice-lettre.doc"), DocumentType::word97));
        // Put back before the check, because a failing QVERIFY2 returns at once and would leave
        // the link folder as the PATH for later tests.
        qputenv("PATH", saved);
        QVERIFY2(text.contains("Bonjour Élodie,") && text.contains("Ligne après la table — 日本語"),
                 qPrintable(text));
    }

    void wordProcessorFailures()
    {
        TempTree tree;
        QCOMPARE(documentText(tree.file("a.rtf", "{\\rt corrupt"), DocumentType::rtf), QString());
        QCOMPARE(documentText(tree.file("a.odt", "PK not really"), DocumentType::openDocumentText),
                 QString());
        QCOMPARE(documentText(tree.path("absent.odt"), DocumentType::openDocumentText), QString());
        // Plain text under a .doc name is not passed on as the document's text, even though it
        // could be read; RTF content, by contrast, is recognised in the next case.
        QCOMPARE(documentText(tree.file("a.doc", "plain words, no Word file"), DocumentType::word97),
                 QString());
        // Word writes RTF under the name of its own format too.
        QCOMPARE(normalised(documentText(tree.file("b.doc", "{\\rtf1 en RTF}"), DocumentType::word97)),
                 QStringLiteral("en RTF"));
    }

    // 50,000,000 bytes are read, one more is not.
    void sizeGate()
    {
        TempTree tree;
        const QString path = tree.file("grand.rtf", "{\\rtf1 lu}");
        // Growing the file pads it after the closing brace, and what follows the end of the
        // document is ignored, so the text stays "lu" at any size that is read.
        QVERIFY(QFile::resize(path, 50'000'000));
        QCOMPARE(normalised(documentText(path, DocumentType::rtf)), QStringLiteral("lu"));
        QVERIFY(QFile::resize(path, 50'000'001));
        QCOMPARE(documentText(path, DocumentType::rtf), QString());
    }

    // A reader of Word files that hangs is killed at the time-out, with what it started.
    void wordReaderTimeOut()
    {
        TempTree tree;
        const QString pids = tree.path("pids");
        // The script starts a child, records its own process number and the child's, then waits.
        // Killing the script alone would leave the child sleeping, and the recorded numbers make
        // that visible.
        const QString program = tree.file("bin/catdoc", "#!/bin/sh\n/bin/sleep 30 &\necho $$ $! > \"" +
                                                            pids.toUtf8() + "\"\nwait\n");
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const PathOverride path(tree.path("bin"));
        // The content has to get as far as starting the program. If it were turned away earlier,
        // the file of process numbers would never be written and opening it below would fail.
        const QString document =
            tree.file("a.doc", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(documentText(document, DocumentType::word97, std::chrono::milliseconds(300)), QString());
        // Well below the 30 seconds the child sleeps, with room for a slow machine beyond the 300
        // ms allowed.
        QVERIFY(timer.elapsed() < 10'000);
        QFile file(pids);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Signal 0 sends nothing and only asks whether the process exists. The check is repeated
        // for a while because a killed process stays visible until it has been reaped.
        for (const QByteArray& pid : file.readAll().trimmed().split(' '))
            QTRY_VERIFY(::kill(pid.toInt(), 0) != 0);
    }

    void previewImage()
    {
        TempTree tree;
        // An empty stop token never asks to stop, so these calls always run to their end.
        const auto preview = [](const Path& file) { return iWorkPreviewImage(file, {}); };
        const QImage page = test::quadrants(400, 300);
        const QByteArray jpeg = test::encodedImage(page, "JPEG", 95);
        QCOMPARE(preview(ZipWriter()
                             .stored("Index/Document.iwa", "x")
                             .stored("preview.jpg", jpeg)
                             .write(tree.path("a.pages")))
                     .size(),
                 QSize(400, 300));

        // Turned as its orientation says: the red quadrant ends top right after a quarter turn.
        const QByteArray exif = "Exif" + QByteArray(2, '\0') + test::exifBlock(6, false);
        // A JPEG APP1 segment: the marker, then a big-endian length that counts its own two bytes
        // and the data but not the marker, hence size + 2. It goes in at offset 2, right after the
        // two bytes that open every JPEG file.
        QByteArray segment("\xff\xe1");
        segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
        const QImage turned = preview(ZipWriter()
                                          .stored("preview.jpg", QByteArray(jpeg).insert(2, segment))
                                          .write(tree.path("c.numbers")));
        QCOMPARE(turned.size(), QSize(300, 400));
        // Bounds instead of an exact colour, since JPEG compression shifts the values a little.
        QVERIFY(qRed(turned.pixel(280, 20)) > 200 && qGreen(turned.pixel(280, 20)) < 60);

        // Reduced to 4000 pixels on the long side, also when the turn swaps the sides.
        const QByteArray large = test::encodedImage(test::quadrants(6000, 3000), "JPEG", 80);
        QCOMPARE(preview(ZipWriter().stored("preview.jpg", large).write(tree.path("b.key"))).size(),
                 QSize(4000, 2000));
        // 6000 × 3000 is first a 4000 × 2000 picture by the limit, and the quarter turn makes it
        // 2000 × 4000: the limit holds for the long side, whichever that is.
        QCOMPARE(preview(ZipWriter()
                             .stored("preview.jpg", QByteArray(large).insert(2, segment))
                             .write(tree.path("b2.key")))
                     .size(),
                 QSize(2000, 4000));

        // Only a picture at the root and under that exact name; packages saved as folders have none.
        QVERIFY(
            preview(ZipWriter().stored("QuickLook/preview.jpg", jpeg).write(tree.path("d.pages"))).isNull());
        QVERIFY(preview(ZipWriter().stored("Preview.jpg", jpeg).write(tree.path("e.pages"))).isNull());
        QVERIFY(preview(tree.folder("f.pages")).isNull());
        QVERIFY(
            preview(ZipWriter().stored("preview.jpg", "not a picture").write(tree.path("g.pages"))).isNull());
        QVERIFY(preview(tree.file("h.pages", "not an archive")).isNull());

        // Given up once the extraction stops.
        std::stop_source stopped;
        stopped.request_stop();
        // The same file gave a picture at the start of this test, so an empty result can only come
        // from the stop request. If the file were renamed above, this check would pass for the
        // wrong reason.
        QVERIFY(iWorkPreviewImage(tree.path("a.pages"), stopped.get_token()).isNull());
    }
};

QTEST_MAIN(OfficeTextTest)
#include "tst_office_text.moc"
