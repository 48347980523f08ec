#include "ChildProcess.h"
#include "DebugTrail.h"
#include "ExtractionFixtures.h"
#include "PDFFixtures.h"
#include "TempTree.h"
#include "execution/documents/PDFEngine.h"
#include "intelligence/extraction/TextExtractor.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

QString pageLine(int number)
{
    return QStringLiteral("Page %1 du rapport annuel").arg(number);
}

} // namespace

class PDFTextTest : public QObject
{
    Q_OBJECT

    TempTree tree;
    TextExtractor accurate{TextExtractor::Recognition::accurate, 1000};

private slots:
    void pageImageSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("A4 at twice its size") << 595.0 << 842.0 << 0 << QSize(1190, 1684);
        QTest::newRow("a poster at 4000 on its long side") << 3000.0 << 4000.0 << 0 << QSize(3000, 4000);
        QTest::newRow("turned a quarter") << 595.0 << 842.0 << 90 << QSize(1684, 1190);
        QTest::newRow("turned half") << 595.0 << 842.0 << 180 << QSize(1190, 1684);
        QTest::newRow("a side truncated to nothing") << 1.0 << 5000.0 << 0 << QSize();
    }
    void pageImageSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, rotate);
        QFETCH(QSize, pixels);
        const QString path = tree.file(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".pdf"),
                                       makePDF({PDFPage{width, height, rotate, {}, {}}}));
        const PDFEngine* engine = PDFEngine::instance();
        QVERIFY(engine);
        const auto document = engine->open(path, PDFEngine::Rendering::plain);
        QVERIFY(document);
        const auto image = TextExtractor::pageImage(*document, 0);
        if (!pixels.isValid()) {
            QVERIFY(!image);
            return;
        }
        QVERIFY(image);
        QCOMPARE(image->size(), pixels);
        QCOMPARE(image->format(), QImage::Format_Grayscale8);
        QCOMPARE(image->pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::white));
    }

    void textLayerOfTheFirstFivePages()
    {
        QList<WrittenPage> pages;
        for (int number = 1; number <= 12; ++number)
            pages.append({300, 200, pageLine(number), {}});
        const QString path = tree.path("twelve.pdf");
        writePDF(path, pages);
        const QString text = accurate.pdfText(path);
        for (int number = 1; number <= 5; ++number)
            QVERIFY2(text.contains(pageLine(number) + QLatin1Char('\n')), qPrintable(text));
        QVERIFY(!text.contains(pageLine(6)));
        QVERIFY(text.endsWith(QLatin1Char('\n')));
    }

    // Two columns of lines on each page: read column after column, as poppler's text tool reads
    // them without options, and not line across line as they stand on the page.
    void textLayersReadInTheOrderOfPopplersTextTool()
    {
        const QString path = tree.path("columns.pdf");
        {
            QPdfWriter writer(path);
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            QPainter painter(&writer);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(10);
            painter.setFont(font);
            for (int page = 1; page <= 3; ++page) {
                if (page > 1)
                    writer.newPage();
                for (int line = 1; line <= 8; ++line) {
                    painter.drawText(QPointF(40, 40 + 14 * line),
                                     QStringLiteral("Page %1, à gauche, ligne %2").arg(page).arg(line));
                    painter.drawText(QPointF(320, 40 + 14 * line),
                                     QStringLiteral("Page %1, à droite, ligne %2").arg(page).arg(line));
                }
            }
        }
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        QVERIFY(tool.waitForFinished(30'000));
        QCOMPARE(tool.exitCode(), 0);
        // The tool ends each page with a page break, after the blank line that ends its last block.
        QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
        QCOMPARE(pages.takeLast(), QString());
        QString expected;
        for (const QString& page : std::as_const(pages)) {
            qsizetype end = page.size();
            while (end > 0 && page[end - 1] == QLatin1Char('\n'))
                --end;
            expected += page.left(end) + QLatin1Char('\n');
        }
        const QString text = accurate.pdfText(path);
        QCOMPARE(text, expected);
        QVERIFY2(text.indexOf(QStringLiteral("à gauche, ligne 8")) <
                     text.indexOf(QStringLiteral("à droite, ligne 1")),
                 qPrintable(text));
    }

    void noNewPageOnceTheBudgetIsFull()
    {
        const QString path = tree.path("budget.pdf");
        writePDF(path,
                 {{300, 200, pageLine(1), {}}, {300, 200, pageLine(2), {}}, {300, 200, pageLine(3), {}}});
        // A budget of 4 × 6 = 24 characters: the first page's 25 fill it.
        QCOMPARE(TextExtractor(TextExtractor::Recognition::fast, 6).pdfText(path),
                 pageLine(1) + QLatin1Char('\n'));
        // 4 × 7 = 28: the second page is still taken, the third no longer.
        QCOMPARE(TextExtractor(TextExtractor::Recognition::fast, 7).pdfText(path),
                 pageLine(1) + QLatin1Char('\n') + pageLine(2) + QLatin1Char('\n'));
    }

    void aPageWithTooLittleTextIsRecognised_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<bool>("recognised");
        QTest::newRow("19 characters") << QStringLiteral("Dix-neuf caractères") << true;
        QTest::newRow("20 characters") << QStringLiteral("Vingt caractères ici") << false;
        QTest::newRow("no text layer") << QString() << true;
    }
    void aPageWithTooLittleTextIsRecognised()
    {
        QFETCH(QString, layer);
        QFETCH(bool, recognised);
        const QStringList words{QStringLiteral("Bonjour"), QStringLiteral("chère"), QStringLiteral("madame")};
        const QString path = tree.path(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        writePDF(path, {{300, 200, layer, textPicture({words.join(' ')}, 48)}});
        const QString text = TextExtractor(TextExtractor::Recognition::fast, 1000).pdfText(path);
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        if (recognised)
            QVERIFY2(wordsFound(wordsOf(words.join(' ')), text) >= 0.6, qPrintable(text));
        else
            QCOMPARE(text, layer + QLatin1Char('\n'));
    }

    // Scanned pages: pictures of French text with accents and no text layer, read page by page.
    void scannedPagesAreRecognised()
    {
        const QImage scan = textPicture(frenchParagraph(), 40);
        const QString path = tree.path("scan.pdf");
        writePDF(path, {{595, 420, {}, scan}, {595, 420, {}, scan}});
        const QString text = accurate.pdfText(path);
        QVERIFY2(wordsFound(wordsOf(frenchParagraph().join(' ')), text) >= 0.85, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("élèves")) || text.contains(QStringLiteral("garçon")),
                 qPrintable(text));
        // Both pages, each ending with its line break.
        const qsizetype half = text.size() / 2;
        QVERIFY2(wordsFound(wordsOf(frenchParagraph().join(' ')), text.left(half)) >= 0.7, qPrintable(text));
        QVERIFY2(wordsFound(wordsOf(frenchParagraph().join(' ')), text.mid(half)) >= 0.7, qPrintable(text));
        QVERIFY(text.endsWith(QLatin1Char('\n')));
    }

    // A stop gives the page under way up at once, whether poppler reads its text layer or draws it
    // to be recognised: a page of strokes takes it seconds either way, which a stage that missed the
    // stop would spend after it. The page is small (A6), so that what poppler does around a drawing
    // whatever its content (making the page's picture, handing it over) weighs little. The stop
    // comes in the middle of the stage, placed there by what the reading has done: the text layer's
    // once the reading thread has spent a tenth of a second of processor time past the debug trail
    // that starts it (poppler then inside the page's drawing operations, of which the page has
    // enough to take it seconds more on any machine), the drawing once poppler has opened the file a
    // third time, for the page's picture (the file itself and poppler's text layers hold the other
    // two).
    void stopGivesThePageUp_data()
    {
        QTest::addColumn<bool>("drawing"); // stopped in the drawing, else in the text layer
        QTest::addColumn<int>("repeats");  // of the same thousand strokes
        QTest::newRow("reading the text layer") << false << 1200;
        QTest::newRow("drawing the page") << true << 600;
    }
    void stopGivesThePageUp()
    {
        QFETCH(bool, drawing);
        QFETCH(int, repeats);
        QRandomGenerator random(1);
        QByteArray strokes;
        for (int i = 0; i < 1000; ++i) {
            for (const char* op : {" m ", " l S\n"})
                strokes += QByteArray::number(random.bounded(298)) + ' ' +
                           QByteArray::number(random.bounded(421)) + op;
        }
        strokes = strokes.repeated(repeats);
        const QString path = tree.file("traits.pdf", makePDF({PDFPage{298, 421, 0, strokes, {}}}));
        strokes.clear();
        TextExtractor extractor = accurate;
        std::optional<DebugTrail> trail;
        if (!drawing)
            trail.emplace("quorvane.pdf.texte", QStringLiteral("text layer of page"));
        const auto reached = [&] {
            return drawing ? ChildProcess::descriptorsOn(QCoreApplication::applicationPid(), path) >= 3
                           : trail->isPast(std::chrono::milliseconds(100));
        };
        const auto [text, late] = readStopped(reached, [&](std::stop_token stop) {
            extractor.setStop(std::move(stop));
            return extractor.pdfText(path);
        });
        QVERIFY2(late >= 0 && late < 500, qPrintable(QString::number(late)));
        QVERIFY2(text.trimmed().isEmpty(), qPrintable(text));
    }

    void unreadablePDFsGiveNoText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray locked =
            makePDF({PDFPage{300, 200, 0, "BT ET", {}}}, PDFEncryption{"secret", "owner"});
        QTest::newRow("needs a password") << locked;
        QTest::newRow("not a PDF") << QByteArray("%PDF-1.7\nthis is no PDF at all");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random bytes") << QByteArray(4096, '\x9c');
    }
    void unreadablePDFsGiveNoText()
    {
        QFETCH(QByteArray, bytes);
        const QString path = tree.file(QString::fromLatin1(QTest::currentDataTag()) + ".pdf", bytes);
        QCOMPARE(accurate.pdfText(path), QString());
        QCOMPARE(accurate.pdfText(tree.path("missing.pdf")), QString());
    }

    void aTruncatedPDFNeitherCrashesNorHangs()
    {
        QList<WrittenPage> pages;
        for (int number = 1; number <= 6; ++number)
            pages.append({300, 200, pageLine(number), {}});
        const QString whole = tree.path("whole.pdf");
        writePDF(whole, pages);
        QFile file(whole);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const qsizetype kept : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 40}) {
            const QString text =
                accurate.pdfText(tree.file(QStringLiteral("cut %1.pdf").arg(kept), bytes.left(kept)));
            // Whatever poppler recovers is real text of the file, never anything else.
            for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                QVERIFY2(line.startsWith(QStringLiteral("Page ")), qPrintable(text));
        }
    }
};

QTEST_MAIN(PDFTextTest)
#include "tst_pdf_text.moc"
