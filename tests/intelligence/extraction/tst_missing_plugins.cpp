#include "ExtractionFixtures.h"
#include "StepChecks.h"
#include "TempTree.h"
#include "execution/documents/PDFPages.h"
#include "execution/images/DecoderProcess.h"
#include "execution/images/ImageCodecs.h"
#include "execution/images/ImageConversion.h"
#include "execution/video/MediaEngine.h"
#include "intelligence/extraction/OCREngine.h"
#include "intelligence/extraction/TextExtractor.h"
#include "intelligence/extraction/TextRecognizer.h"
#include "platform/PluginLibrary.h"
#include "platform/TrackerEngine.h"
#include "ui/foundation/Translations.h"
#include "ui/quicklook/QuickLookLoader.h"
#include "ui/quicklook/QuickLookView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;

// The program without its plug-ins, as an installed copy whose plug-ins are missing: this test runs
// from a folder of its own, with no "plugins" beside it, and is not given the build tree's, which are
// built. None is found there or loaded; the work that needs one fails in its own terms, and says why
// in the log.
class MissingPluginsTest : public QObject
{
    Q_OBJECT

    TempTree tree;

private slots:
    void initTestCase()
    {
        const QStringList built = QDir(QStringLiteral(BUILD_TREE_PLUGINS))
                                      .entryList({QStringLiteral("libquorvane_plugin_*.so")}, QDir::Files);
        for (const char* name : {"poppler", "ocr", "ffmpeg", "imagecodecs", "tracker"})
            QVERIFY2(built.contains(QStringLiteral("libquorvane_plugin_%1.so").arg(QLatin1String(name))),
                     name);
        for (const QString& file : built) {
            const QString name = file.mid(3, file.size() - 6);
            QVERIFY2(!platform::PluginLibrary::fileOf(name), qPrintable(name));
        }
    }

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

    // The other plug-ins are unavailable as well, each said once.
    void everyEngineIsUnavailable()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("No media file can be read.*plugin_ffmpeg")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("HEIF, camera raw.*plugin_imagecodecs")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "files' text cannot be searched.*plugin_tracker")));
        QVERIFY(!media::MediaEngine::ffmpeg());
        QVERIFY(!ImageCodecs::loaded());
        platform::PluginError error;
        QVERIFY(!platform::TrackerEngine::instance(&error));
        QCOMPARE(error.reason, platform::PluginError::Reason::missing);
        QVERIFY(!OCREngine::instance(&error));
        QCOMPARE(error.reason, platform::PluginError::Reason::missing);
    }

    // The picture decoder's program, which lies with the plug-ins, is missing too: a conversion says
    // so rather than call the picture unreadable, and leaves nothing behind; a look says so as well,
    // and Quick Look's card tells why it shows no picture.
    void picturesSayTheirDecoderIsMissing()
    {
        QVERIFY(DecoderProcess::program().isEmpty());
        const QString source = tree.path("photo.png");
        QVERIFY(QImage(64, 48, QImage::Format_RGB32).save(source));
        for (const QString& target : {QStringLiteral("photo.jpg"), QStringLiteral("photo.png")}) {
            for (const std::optional<int> side : {std::optional<int>(), std::optional<int>(32)}) {
                const QString out = tree.path(".quorvane-2.partial");
                QCOMPARE(failureOf([&] {
                             convertImageFile(source, out, imageOutputType(tree.path(target)), side);
                         }),
                         FailureReason::other(FailureReason::noPictureDecoder));
                QVERIFY(!QFile::exists(out));
            }
        }
        PictureAnswer::Failure failure = PictureAnswer::Failure::none;
        QVERIFY(!readImageFile(source, 100, {}, &failure));
        QCOMPARE(failure, PictureAnswer::Failure::noDecoder);
        const QuickLookContent look = QuickLookLoader::load(source);
        QCOMPARE(look.kind, QuickLookContent::Kind::card);
        QVERIFY(look.pictureDecoderMissing);
        QCOMPARE(QuickLookView::notice(look),
                 QStringLiteral("Le décodeur d'images de Quorvane n'a pas pu démarrer : l'installation de "
                                "Quorvane est peut-être incomplète."));
        QVERIFY(Translations::install(QStringLiteral("en")));
        QCOMPARE(
            QuickLookView::notice(look),
            QStringLiteral(
                "Quorvane's picture decoder could not start: Quorvane's installation may be incomplete."));
        QVERIFY(Translations::install(QStringLiteral("fr")));
        // A file that is not there is not said to lack the decoder.
        QVERIFY(!QuickLookLoader::load(tree.path("absent.png")).pictureDecoderMissing);
    }

    // Nothing of the build tree's plug-ins came into the process.
    void noneWasLoaded()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libquorvane_plugin_"));
    }
};

QTEST_MAIN(MissingPluginsTest)
#include "tst_missing_plugins.moc"
