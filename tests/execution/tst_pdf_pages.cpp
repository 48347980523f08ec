/*
 * Checks the conversion of PDF pages to PNG images, from the size computed for a page to the files
 * left on disk. The rendering tests write a generated PDF into a fresh TempTree, hand
 * renderPDFPages a source, an output folder and optionally a callback that can ask it to stop,
 * then look at the folder or at the failure reason. Slots ending in _data fill the table from
 * which Qt Test runs the slot of the same name once per row. Tests share no state, so their order
 * does not matter.
 */
#include "PDFFixtures.h"
#include "StepChecks.h"
#include "TempTree.h"
#include "execution/FileFailure.h"
#include "execution/documents/PDFPages.h"

#include <QDir>
#include <QImage>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace quorvane;
using test::entries;
using test::failureOf;
using test::PDFPage;
using test::TempTree;

namespace {

QList<PDFPage> tinyPages(int count)
{
    // One page repeated count times, kept at 10 by 10 points because the tests using it look at
    // names, counts and failures, not pixels.
    return QList<PDFPage>(count, PDFPage{10, 10, 0, test::redCornerSquare(5), {}});
}

bool isRed(QRgb pixel)
{
    // Thresholds rather than exact values, so slight colour differences from rendering do not fail
    // a test.
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

} // namespace

class PDFPagesTest : public QObject
{
    Q_OBJECT
private slots:
    void renderSizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("expected"); // invalid: none
        const double inf = std::numeric_limits<double>::infinity();
        // Two pixels per point: 612 × 2 = 1224 and 792 × 2 = 1584.
        QTest::newRow("US Letter") << 612.0 << 792.0 << QSize(1224, 1584);
        // Doubling would give 20000 by 10000; the longer side is held to 8192 and the other
        // shrinks with it, to 4096, so the proportions stay.
        QTest::newRow("capped landscape") << 10000.0 << 5000.0 << QSize(8192, 4096);
        QTest::newRow("capped portrait") << 4200.0 << 8400.0 << QSize(4096, 8192);
        QTest::newRow("exactly at the cap") << 4096.0 << 100.0 << QSize(8192, 200);
        // 100.25 × 2 = 200.5, which must become 201.
        QTest::newRow("half rounds away from zero") << 100.25 << 50.0 << QSize(201, 100);
        // A default QSize is invalid, which the test reads as "no size expected".
        QTest::newRow("zero width") << 0.0 << 400.0 << QSize();
        QTest::newRow("negative") << -10.0 << 400.0 << QSize();
        QTest::newRow("not a number") << std::nan("") << 400.0 << QSize();
        QTest::newRow("infinite") << inf << 400.0 << QSize();
        // A positive width can still fail: 0.2 × 2 = 0.4 rounds to 0 pixels.
        QTest::newRow("rounds to nothing") << 0.2 << 100.0 << QSize();
    }
    void renderSizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, expected);
        const auto size = pageRenderSize(width, height);
        QCOMPARE(size.has_value(), expected.isValid());
        if (size)
            QCOMPARE(*size, expected);
    }

    // Sizes, the page's own rotation, the crop box, the white background and the pixel format.
    void rendersEveryPage()
    {
        TempTree tree;
        const QString source =
            tree.file("doc.pdf", test::makePDF({
                                     {612, 792, 0, test::redCornerSquare(100), {}},
                                     {200, 400, 90, test::redCornerSquare(50), {}},
                                     {612, 792, 0, test::redCornerSquare(50), QByteArray("0 0 100 100")},
                                     {300, 200, 270, test::redCornerSquare(50), {}},
                                 }));
        const QString out = tree.path(".quorvane-1.partial");
        int asked = 0;
        // The comma expression counts the call and then answers false, so rendering is never
        // stopped.
        renderPDFPages(source, out, [&] { return ++asked, false; });
        QCOMPARE(asked, 4); // before the first page and after every page but the last
        QCOMPARE(entries(out), (QStringList{"page 01.png", "page 02.png", "page 03.png", "page 04.png"}));

        struct Expected
        {
            QSize size;
            QPoint redCorner; // where the lower-left corner of the unturned page is shown
        };
        // Image rows run downwards, so an unturned lower-left corner is near the largest y: 1584 -
        // 6 = 1578. A clockwise turn of 90 degrees brings that corner to the top left and swaps
        // the sides, 200 by 400 points becoming 800 by 400 pixels; 270 degrees brings it to the
        // bottom right. The third page takes its size from the 100-point crop box, not from the
        // page.
        const QList<Expected> expected{{{1224, 1584}, {5, 1578}},
                                       {{800, 400}, {5, 5}},
                                       {{200, 200}, {5, 194}},
                                       {{400, 600}, {394, 594}}};
        for (int i = 0; i < expected.size(); ++i) {
            const QString file = out + QStringLiteral("/page %1.png").arg(i + 1, 2, 10, QLatin1Char('0'));
            const QImage image(file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            QCOMPARE(image.size(), expected[i].size);
            QVERIFY(!image.hasAlphaChannel());
            QVERIFY2(isRed(image.pixel(expected[i].redCorner)), qPrintable(file));
            // The cropped page is the tight case: its 50-point square covers x 0 to 99, so the
            // centre at x 100 lies just outside it.
            QVERIFY2(isWhite(image.pixel(image.width() / 2, image.height() / 2)), qPrintable(file));
            QFile::copy(file, test::testOutputFolder() + QStringLiteral("/pdf-page-%1.png").arg(i + 1));
        }
    }

    void pageNumbersArePadded_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("1") << 1 << "page 01.png"
                           << "page 01.png";
        QTest::newRow("9") << 9 << "page 01.png"
                           << "page 09.png";
        QTest::newRow("10") << 10 << "page 01.png"
                            << "page 10.png";
        // Numbers have at least two digits and widen with the page count, so from 100 pages on the
        // first page is 001 and names still sort in page order.
        QTest::newRow("100") << 100 << "page 001.png"
                             << "page 100.png";
    }
    void pageNumbersArePadded()
    {
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        TempTree tree;
        const QString source = tree.file("doc.pdf", test::makePDF(tinyPages(count)));
        const QString out = tree.path("pages");
        renderPDFPages(source, out, {});
        const QStringList names = entries(out);
        QCOMPARE(names.size(), count);
        QCOMPARE(names.first(), first);
        QCOMPARE(names.last(), last);
    }

    void stopRequests_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("stopAtCall");
        QTest::addColumn<int>("expectedCalls");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("before the first page") << 5 << 1 << 1 << true;
        // The third call comes after the second page, so this row stops with work already done.
        QTest::newRow("midway") << 5 << 3 << 3 << true;
        // A single page leads to one call, so the second, which would stop it, never comes.
        QTest::newRow("one page asks once") << 1 << 2 << 1 << false;
    }
    void stopRequests()
    {
        QFETCH(int, pages);
        QFETCH(int, stopAtCall);
        QFETCH(int, expectedCalls);
        QFETCH(bool, stopped);
        TempTree tree;
        const QString source = tree.file("doc.pdf", test::makePDF(tinyPages(pages)));
        const QString out = tree.path("pages");
        int calls = 0;
        const auto reason =
            failureOf([&] { renderPDFPages(source, out, [&] { return ++calls == stopAtCall; }); });
        // Also shows that the callback is not asked again once it has answered true.
        QCOMPARE(calls, expectedCalls);
        if (stopped) {
            QCOMPARE(reason, FailureReason(FailureReason::Kind::stopped));
            // A stopped conversion leaves no output folder, even when some pages were finished.
            QVERIFY(!QFileInfo::exists(out));
        } else {
            QVERIFY(!reason);
            QCOMPARE(entries(out).size(), pages);
        }
    }

    void encryption()
    {
        TempTree tree;
        const QList<PDFPage> page{{100, 100, 0, test::redCornerSquare(50), {}}};
        const QString locked =
            tree.file("locked.pdf", test::makePDF(page, test::PDFEncryption{"secret", "owner"}));
        // Opening this file takes a password and none is given, which is reported as notPermitted
        // rather than as an unreadable PDF.
        QCOMPARE(failureOf([&] { renderPDFPages(locked, tree.path("a"), {}); }),
                 FailureReason(FailureReason::Kind::notPermitted));
        QVERIFY(!QFileInfo::exists(tree.path("a")));

        // Encrypted with an owner password only: opens without a password and is converted.
        const QString open = tree.file("open.pdf", test::makePDF(page, test::PDFEncryption{"", "owner"}));
        renderPDFPages(open, tree.path("b"), {});
        const QImage image(tree.path("b/page 01.png"));
        QCOMPARE(image.size(), QSize(200, 200));
        // The 50-point square fills the lower-left 100 by 100 pixels of the 200 by 200 image; the
        // next check takes the opposite corner.
        QVERIFY(isRed(image.pixel(10, 190)));
        QVERIFY(isWhite(image.pixel(190, 10)));
    }

    void unreadableSources()
    {
        TempTree tree;
        const QString garbage = tree.file("garbage.pdf", QByteArray(4000, '\x7f'));
        QCOMPARE(failureOf([&] { renderPDFPages(garbage, tree.path("a"), {}); }),
                 FailureReason::other(FailureReason::pdfUnreadable));
        const QByteArray whole = test::makePDF(tinyPages(3));
        // The first third keeps the start of the file but loses its end, where a PDF has its
        // trailer.
        const QString cut = tree.file("cut.pdf", whole.left(whole.size() / 3));
        QCOMPARE(failureOf([&] { renderPDFPages(cut, tree.path("b"), {}); }),
                 FailureReason::other(FailureReason::pdfUnreadable));
        // A document without pages counts as unreadable instead of giving an empty folder.
        const QString noPage = tree.file("empty.pdf", test::makePDF({}));
        QCOMPARE(failureOf([&] { renderPDFPages(noPage, tree.path("c"), {}); }),
                 FailureReason::other(FailureReason::pdfUnreadable));
        QCOMPARE(failureOf([&] { renderPDFPages(tree.path("gone.pdf"), tree.path("d"), {}); }),
                 FailureReason(FailureReason::Kind::sourceMissing));
        // Just the three sources remain: none of the four failures left an output folder behind.
        QCOMPARE(entries(tree.path()), (QStringList{"cut.pdf", "empty.pdf", "garbage.pdf"}));
    }

    void pageWithoutArea()
    {
        TempTree tree;
        // The second page's crop box is 0 wide. The first page is sound, so this shows that one
        // bad page fails the whole conversion.
        const QString source = tree.file(
            "doc.pdf", test::makePDF({{100, 100, 0, {}, {}}, {100, 100, 0, {}, QByteArray("0 0 0 100")}}));
        QCOMPARE(failureOf([&] { renderPDFPages(source, tree.path("pages"), {}); }),
                 FailureReason::other(FailureReason::pdfPageNotRendered));
        QVERIFY(!QFileInfo::exists(tree.path("pages")));
    }

    void somethingAlreadyAtTheTemporary()
    {
        TempTree tree;
        const QString source = tree.file("doc.pdf", test::makePDF(tinyPages(2)));
        const QString taken = tree.file("taken", "keep me");
        // The output path must be free: an existing file there is refused, and its content must
        // survive.
        QCOMPARE(failureOf([&] { renderPDFPages(source, taken, {}); }),
                 FailureReason(FailureReason::Kind::destinationExists));
        QFile file(taken);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(PDFPagesTest)
#include "tst_pdf_pages.moc"
