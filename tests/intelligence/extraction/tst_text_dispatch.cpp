// The one entry of the text extraction: which reader a file goes to, by its extension, its size and
// its type, and the one line of at most `limit` characters that comes out.

#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "ZipWriter.h"
#include "intelligence/extraction/NormalisedText.h"
#include "intelligence/extraction/TextDispatch.h"
#include "intelligence/extraction/TextExtractor.h"
#include "intelligence/extraction/TextRecognizer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace quorvane;
using quorvane::test::TempTree;

namespace {

QByteArray dataFile(const char* name)
{
    QFile file(QStringLiteral(QUORVANE_EXTRACTION_TEST_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Readers that say which of them was asked, around the real office, book and HTML readers.
struct RecordingReaders
{
    QStringList calls; // "pdf a.pdf", …

    TextReaders readers(qsizetype limit = 1000)
    {
        const auto recording = [this](const char* kind) {
            return [this, kind](const Path& file) {
                calls.append(QLatin1String(kind) + u' ' + file.section(u'/', -1));
                return QStringLiteral("  %1\n\ttext ").arg(QLatin1String(kind));
            };
        };
        TextReaders readers;
        readers.limit = limit;
        readers.budget = 4 * limit;
        readers.pdf = recording("pdf");
        readers.preview = recording("preview");
        readers.image = recording("image");
        readers.video = recording("video");
        readers.audio = recording("audio");
        readers.plain = [this](const Path& file) {
            calls.append(QStringLiteral("plain ") + file.section(u'/', -1));
            QFile input(file);
            return input.open(QIODevice::ReadOnly) ? QString::fromUtf8(input.readAll()) : QString();
        };
        return readers;
    }
};

} // namespace

class TextDispatchTest : public QObject
{
    Q_OBJECT

private slots:
    void normalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("line");
        QTest::newRow("white space of every kind")
            << QStringLiteral("  un\n\ndeux\tet\u00A0 \u2028trois \u3000\r\n") << qsizetype(100)
            << "un deux et trois";
        QTest::newRow("cut after the first word keeps the space") << "  un  deux" << qsizetype(3) << "un ";
        QTest::newRow("exactly the limit") << "abc" << qsizetype(3) << "abc";
        QTest::newRow("limit zero") << "abc" << qsizetype(0) << "";
        QTest::newRow("only white space") << " \n\t " << qsizetype(10) << "";
        QTest::newRow("grapheme clusters count as one")
            << QStringLiteral("e\u0301te\u0301 😀👍🏽x") << qsizetype(6)
            << QStringLiteral("e\u0301te\u0301 😀👍🏽");
        QTest::newRow("other spaces stay")
            << QStringLiteral("a\u200Bb") << qsizetype(10) << QStringLiteral("a\u200Bb");
    }
    void normalisation()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, line);
        QCOMPARE(normalisedText(text, limit), line);
    }

    // The extension table in any letter case, then the type of the extension; what neither knows
    // gives nothing and asks no reader.
    void readers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");   // the start of the line
        QTest::addColumn<QString>("reader"); // the stand-in asked, if any
        const QString letter = QStringLiteral("Facture d’été Bonjour Élodie,");
        QTest::newRow("docx in capitals")
            << "LETTRE.DOCX" << dataFile("libreoffice-lettre.docx") << letter << "";
        QTest::newRow("odt") << "lettre.odt" << dataFile("libreoffice-lettre.odt") << letter << "";
        QTest::newRow("rtf") << "lettre.Rtf" << dataFile("libreoffice-lettre.rtf") << letter << "";
        QTest::newRow("xlsx") << "budget.xlsx" << dataFile("libreoffice-budget.xlsx") << "Loyer Électricité"
                              << "";
        QTest::newRow("odp") << "diapos.odp" << dataFile("libreoffice-diapos.odp")
                             << "Diapositive 1 Point 1 Diapositive 2"
                             << "";
        QTest::newRow("corrupt docx") << "a.docx" << QByteArray("PK\x03\x04 cassé") << ""
                                      << "";
        QTest::newRow("html") << "page.HTM"
                              << QByteArray("<html><script>x()</script><p>Un &amp; deux</p>\n</html>")
                              << "Un & deux"
                              << "plain";
        QTest::newRow("pdf in capitals") << "A.PDF" << QByteArray("%PDF") << "pdf text"
                                         << "pdf";
        QTest::newRow("iWork") << "a.numbers" << QByteArray("PK") << "preview text"
                               << "preview";
        QTest::newRow("image") << "photo.JPG" << QByteArray("x") << "image text"
                               << "image";
        QTest::newRow("image by type") << "a.webp" << QByteArray("x") << "image text"
                                       << "image";
        QTest::newRow("movie") << "film.mp4" << QByteArray("x") << "video text"
                               << "video";
        QTest::newRow("sound") << "son.mp3" << QByteArray("x") << "audio text"
                               << "audio";
        QTest::newRow("markdown") << "notes.md" << QByteArray("# Titre\n\n* point  un\n")
                                  << "# Titre * point un"
                                  << "plain";
        QTest::newRow("csv") << "table.csv" << QByteArray("a;b\n1;2\n") << "a;b 1;2"
                             << "plain";
        QTest::newRow("source") << "main.cpp" << QByteArray("int main() {}\n") << "int main() {}"
                                << "plain";
        QTest::newRow("unknown extension") << "a.qzx" << QByteArray("texte lisible") << ""
                                           << "";
        QTest::newRow("no extension") << "LISEZMOI" << QByteArray("texte lisible") << ""
                                      << "";
        QTest::newRow("archive") << "a.zip" << dataFile("libreoffice-lettre.docx") << ""
                                 << "";
        QTest::newRow("spreadsheet of the old kind") << "a.xls" << QByteArray("x") << ""
                                                     << "";
    }
    void readers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(QString, reader);
        TempTree tree;
        RecordingReaders recording;
        const QString line = dispatchedText(tree.file(name, content), recording.readers());
        QVERIFY2(text.isEmpty() ? line.isEmpty() : line.startsWith(text), qPrintable(line));
        QCOMPARE(recording.calls, reader.isEmpty() ? QStringList() : QStringList{reader + u' ' + name});
    }

    // Archives and documents over 50,000,000 bytes are not opened; PDF and HTML have no gate.
    void sizeGate()
    {
        TempTree tree;
        RecordingReaders recording;
        for (const char* name : {"a.pages", "b.pdf", "c.html"}) {
            const QString path = tree.file(name, "x");
            QVERIFY(QFile::resize(path, 50'000'001));
            dispatchedText(path, recording.readers());
        }
        const QString gated = tree.file("d.key", "x");
        QVERIFY(QFile::resize(gated, 50'000'000));
        dispatchedText(gated, recording.readers());
        QCOMPARE(recording.calls, (QStringList{"pdf b.pdf", "plain c.html", "preview d.key"}));

        // A file whose size cannot be read does not pass either.
        dispatchedText(tree.path("absent.key"), recording.readers());
        QCOMPARE(recording.calls.size(), 3);
    }

    // Nothing reads a cloud-only file, whatever its kind.
    void cloudOnly()
    {
        TempTree tree;
        test::FakeFileStatusReader statuses;
        RecordingReaders recording;
        for (const char* name : {"a.pdf", "b.jpg", "c.txt", "d.docx"}) {
            const QString path = tree.file(name, "x");
            statuses.dataless.insert(path);
            QCOMPARE(dispatchedText(path, recording.readers()), QString());
        }
        QCOMPARE(recording.calls, QStringList());
    }

    void limit()
    {
        TempTree tree;
        RecordingReaders recording;
        const QString path = tree.file("a.txt", "  un\n\ndeux  trois ");
        QCOMPARE(dispatchedText(path, recording.readers(1000)), QStringLiteral("un deux trois"));
        QCOMPARE(dispatchedText(path, recording.readers(3)), QStringLiteral("un "));
        QCOMPARE(dispatchedText(path, recording.readers(0)), QString());
        // The working budget reaches the office reader: four times the limit, then the cut.
        QByteArray paragraphs;
        for (int i = 0; i < 2000; ++i)
            paragraphs += "<text:p>mot" + QByteArray::number(i) + "</text:p>";
        const QString sheet = tree.file(
            "long.ods", test::ZipWriter().deflated("content.xml", "<r>" + paragraphs + "</r>").archive());
        QCOMPARE(dispatchedText(sheet, recording.readers(12)), QStringLiteral("mot0 mot1 mo"));
    }

    // The extractor's own entry, with its real readers: documents, plain text in UTF-16, and the
    // recognised text of an iWork preview picture.
    void extractor()
    {
        TempTree tree;
        const TextExtractor extractor(TextExtractor::Recognition::fast, 20);
        QCOMPARE(extractor.text(tree.file("LETTRE.DOCX", dataFile("libreoffice-lettre.docx"))),
                 QStringLiteral("Facture d’été Bonjou"));
        QByteArray utf16("\xff\xfe");
        for (const QChar c : QStringLiteral("été\n  à\tParis"))
            utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        QCOMPARE(extractor.text(tree.file("note.txt", utf16)), QStringLiteral("été à Paris"));
        QCOMPARE(extractor.text(tree.file("a.pages", "not an archive")), QString());

        if (TextRecognizer::installedLanguages().isEmpty())
            QSKIP("no language data for text recognition");
        QImage page(1200, 500, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(90);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(page.rect(), Qt::AlignCenter, QStringLiteral("FACTURE 2024"));
        }
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && page.save(&buffer, "JPEG", 95));
        }
        const QString pages = tree.file(
            "Devis.pages",
            test::ZipWriter().stored("Index/Document.iwa", "x").stored("preview.jpg", jpeg).archive());
        QVERIFY2(TextExtractor(TextExtractor::Recognition::fast, 1000).text(pages).contains("FACTURE"),
                 qPrintable(TextExtractor().text(pages)));
    }
};

QTEST_MAIN(TextDispatchTest)
#include "tst_text_dispatch.moc"
