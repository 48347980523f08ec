#include "ExtractionFixtures.h"
#include "StepChecks.h"
#include "TempTree.h"
#include "execution/documents/PDFPages.h"
#include "intelligence/extraction/TextExtractor.h"
#include "intelligence/extraction/TextRecognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;

// The program without its PDF and text recognition plug-ins: this test runs from a folder of its own
// whose "plugins" folder, searched first, holds files of their names that are no libraries. The work
// that needs them fails in its own terms, and says why in the log.
class MissingPluginsTest : public QObject
{
    Q_OBJECT

    TempTree tree;
    QString plugins = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(plugins));
        for (const char* name : {"libquorvane_plugin_poppler.so", "libquorvane_plugin_ocr.so"}) {
            QFile file(plugins + u'/' + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a library\n");
        }
    }

    void cleanupTestCase() { QDir(plugins).removeRecursively(); }

    void pdfWorkFailsAndSaysWhy()
    {
        const QString pdf = tree.path("rapport.pdf");
        writePDF(pdf, {{300, 200, QStringLiteral("Le rapport annuel de la société"), {}}});
        // Said once, with the loader's reason.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("PDFs cannot be read:.*plugin_poppler")));
        const QString out = tree.path(".quorvane-1.partial");
        QCOMPARE(failureOf([&] { renderPDFPages(pdf, out, {}); }),
                 FailureReason::other(FailureReason::pdfPageNotRendered));
        QVERIFY(!QFile::exists(out));
        QCOMPARE(TextExtractor().pdfText(pdf), QString());
        QCOMPARE(TextExtractor().text(pdf), QString());
    }

    void recognitionIsUnavailable()
    {
        if (!TextRecognizer::installedLanguages().contains(QLocale::French))
            QSKIP("no French data for tesseract");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Text cannot be recognised:.*plugin_ocr")));
        TextRecognizer recognizer(TextExtractor::Recognition::fast, {QLocale(QLocale::French)});
        QCOMPARE(recognizer.availability(), TextRecognizer::Availability::engineMissing);
        QCOMPARE(recognizer.text(textPicture(frenchParagraph(), 32)), QString());
        QCOMPARE(TextExtractor().recognizedText(textPicture(frenchParagraph(), 32)), QString());
    }
};

QTEST_MAIN(MissingPluginsTest)
#include "tst_missing_plugins.moc"
