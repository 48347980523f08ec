#include "ChildProcess.h"
#include "DebugTrail.h"
#include "ExtractionFixtures.h"
#include "HeldDecoder.h"
#include "ImageFiles.h"
#include "TempTree.h"
#include "execution/images/DecoderProcesses.h"
#include "intelligence/extraction/MediaDescriber.h"
#include "intelligence/extraction/OCRReader.h"
#include "intelligence/extraction/TextExtractor.h"
#include "intelligence/extraction/TextRecognizer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTransform>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;
using Recognition = TextExtractor::Recognition;

namespace {

// Describes every image with the same words, and hears nothing.
class FixedDescriber : public MediaDescriber
{
public:
    std::optional<QString> describe(const QImage&) const override
    {
        return QStringLiteral("Image : panneau, rue");
    }
    std::optional<QString> transcribe(const Path&) const override { return std::nullopt; }
};

QStringList frenchWords()
{
    return wordsOf(frenchParagraph().join(' '));
}

QString magick(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("convert"), arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError()) + QStringLiteral(" (convert failed)");
    return {};
}

} // namespace

class TextRecognitionTest : public QObject
{
    Q_OBJECT

    TempTree tree;
    QString paragraph;                     // a screenshot-like PNG of the French paragraph
    std::vector<HeldDecoder> heldDecoders; // those a test holds, let go in cleanup() at the latest

private slots:
    void initTestCase()
    {
        paragraph = tree.path("paragraph.png");
        QVERIFY(textPicture(frenchParagraph(), 32).save(paragraph));
    }

    void cleanup()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // However a test ended, the decoders it held go on.
        heldDecoders.clear();
    }

    void languages_data()
    {
        QTest::addColumn<QLocale>("user");
        QTest::addColumn<QList<QLocale::Language>>("supported");
        QTest::addColumn<QStringList>("requested");
        const QList<QLocale::Language> installed{QLocale::German, QLocale::English, QLocale::French,
                                                 QLocale::Japanese};
        QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << installed
                                 << QStringList{"fr_FR", "en_US"};
        QTest::newRow("French from Canada")
            << QLocale(QLocale::French, QLocale::Canada) << installed << QStringList{"fr_FR", "en_US"};
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Austria) << installed
                                << QStringList{"de_AT", "fr_FR", "en_US"};
        QTest::newRow("Japanese, English only installed")
            << QLocale(QLocale::Japanese, QLocale::Japan) << QList<QLocale::Language>{QLocale::English}
            << QStringList{"en_US"};
        QTest::newRow("nothing installed")
            << QLocale(QLocale::German, QLocale::Germany) << QList<QLocale::Language>{} << QStringList{};
    }
    void languages()
    {
        QFETCH(QLocale, user);
        QFETCH(QList<QLocale::Language>, supported);
        QFETCH(QStringList, requested);
        QLocale::setDefault(user);
        QStringList names;
        for (const QLocale& language : TextExtractor::recognitionLanguages(supported))
            names.append(language.name());
        QCOMPARE(names, requested);
    }

    void installedLanguagesAreFound()
    {
        const auto installed = TextRecognizer::installedLanguages();
        for (const auto language : {QLocale::French, QLocale::English, QLocale::German, QLocale::Spanish,
                                    QLocale::Italian, QLocale::Portuguese, QLocale::Japanese})
            QVERIFY2(installed.contains(language), qPrintable(QLocale::languageToString(language)));
    }

    void imageFilesAreRead_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("magickOptions");
        QTest::addColumn<int>("level");
        QTest::newRow("PNG, accurate") << "png" << QStringList() << int(Recognition::accurate);
        QTest::newRow("PNG, fast") << "png" << QStringList() << int(Recognition::fast);
        // Stored turned a quarter, with the EXIF orientation that sets it upright.
        QTest::newRow("JPEG turned by its orientation")
            << "jpg" << QStringList{"-rotate", "90", "-orient", "LeftBottom"} << int(Recognition::fast);
        QTest::newRow("HEIC") << "heic" << QStringList() << int(Recognition::fast);
    }
    void imageFilesAreRead()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, magickOptions);
        QFETCH(int, level);
        QString path = paragraph;
        if (format != QLatin1String("png")) {
            path = tree.path(QString::fromLatin1(QTest::currentDataTag()) + '.' + format);
            const QString failure = magick(QStringList{paragraph} + magickOptions + QStringList{path});
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        const QString text = TextExtractor(Recognition(level), 1000).imageText(path);
        QVERIFY2(wordsFound(frenchWords(), text) >= 0.8, qPrintable(text));
    }

    // However a picture holds its pixels, the engine is given the same gray page.
    void everyPixelFormatIsRead_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("palette") << int(QImage::Format_Indexed8);
        QTest::newRow("black and white") << int(QImage::Format_Mono);
        QTest::newRow("16-bit gray") << int(QImage::Format_Grayscale16);
        QTest::newRow("colour with alpha") << int(QImage::Format_ARGB32);
    }
    void everyPixelFormatIsRead()
    {
        QFETCH(int, format);
        const QImage picture =
            textPicture(frenchParagraph(), 32).convertToFormat(QImage::Format(format), Qt::ThresholdDither);
        QCOMPARE(picture.format(), QImage::Format(format));
        TextRecognizer recognizer(Recognition::fast, {QLocale(QLocale::French)});
        const QString text = recognizer.text(picture);
        QVERIFY2(wordsFound(frenchWords(), text) >= 0.8, qPrintable(text));
    }

    void japanese()
    {
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        const QString sentence = QStringLiteral("東京の天気は晴れです");
        const QString path = tree.path("japanese.png");
        QVERIFY(textPicture({sentence}, 48, QStringLiteral("Droid Sans Fallback")).save(path));
        const QString text = TextExtractor(Recognition::accurate, 1000).recognizedText(QImage(path));
        qsizetype found = 0;
        for (const QChar c : sentence)
            found += text.contains(c);
        QVERIFY2(found >= sentence.size() * 3 / 4, qPrintable(text));
    }

    // Two words are no words: the image is described instead, by the describer when there is one.
    void aSignIsDescribed()
    {
        const QString path = tree.path("sign.png");
        QVERIFY(textPicture({QStringLiteral("SORTIE OUEST")}, 64, QStringLiteral("DejaVu Sans")).save(path));
        TextExtractor extractor(Recognition::fast, 1000);
        QCOMPARE(extractor.imageText(path), QString());
        extractor.setDescriber(std::make_shared<FixedDescriber>());
        QCOMPARE(extractor.imageText(path), QStringLiteral("Image : panneau, rue"));
        // A paragraph is its text, whatever the describer says.
        QVERIFY(extractor.imageText(paragraph).contains(QStringLiteral("lettre")));
    }

    // A stop ends the reading of a dense page at once, whatever stage it is in, with no text and no
    // description; the engine then reads the next picture as before. The stop comes in the middle of
    // the stage, placed there by what the reading has done. The decoding: the page decodes too
    // quickly to be seen at work on, so the decoders kept from the picture read before, one of which
    // is given the page's request, are held where they are beforehand and answer nothing until the
    // reading has returned; the stop comes once the request waits whole in a held decoder's channel,
    // so that only a reading that gives its wait for the answer up returns. The recognition: once
    // the page's thread has spent a tenth of a second of processor time in the engine's layout
    // analysis, which looks at no stop and takes the dense page far longer than that: the reading
    // stops waiting for the page's thread, which is still at work when the reading has returned.
    void stopEndsTheReadingAtOnce_data()
    {
        QTest::addColumn<bool>("recognising"); // stopped in the recognition, else in the decoding
        QTest::newRow("decoding the picture") << false;
        QTest::newRow("recognising the page") << true;
    }
    void stopEndsTheReadingAtOnce()
    {
        QFETCH(bool, recognising);
        const QString page = tree.file("page.png", imageDataFile("imagemagick-dense-page.png"));
        TextExtractor extractor(Recognition::accurate, 1000, std::make_shared<FixedDescriber>());
        // The decoder the engine's first picture leaves idle stays for the page, however long that
        // takes.
        DecoderProcesses::setIdleTime(std::chrono::hours(1));
        const auto restore = qScopeGuard([] { DecoderProcesses::setIdleTime(DecoderProcesses::idleTime); });
        QVERIFY(extractor.imageText(paragraph).contains(QStringLiteral("lettre"))); // the engine loaded
        std::optional<DebugTrail> layout;
        if (recognising) {
            layout.emplace("quorvane.ocr.pages", QStringLiteral("layout analysis of the page"));
        } else {
            heldDecoders = HeldDecoder::holdIdle();
            QVERIFY(!heldDecoders.empty());
        }
        // Where the stop is to come, or, should the reading never come there, once it has had a
        // minute to: the test then ends, failed, instead of waiting for a held decoder for good.
        const QDeadlineTimer patience(std::chrono::minutes(1));
        bool inTheLayout = false;    // the stop came in the layout analysis
        std::optional<qint64> asked; // the held decoder given the page's request
        const auto reached = [&] {
            if (recognising) {
                inTheLayout = layout->isPast(std::chrono::milliseconds(100));
                return inTheLayout || patience.hasExpired();
            }
            for (const HeldDecoder& decoder : heldDecoders) {
                if (decoder.hasRequestWaiting()) {
                    asked = decoder.pid();
                    return true;
                }
            }
            return patience.hasExpired();
        };
        bool pageThreadAtWork = false;
        // A reading that missed the stop and waited for a held decoder's answer ends once they are
        // let go, late.
        const auto [text, late] = readStopped(
            reached,
            [&](std::stop_token stop) {
                extractor.setStop(std::move(stop));
                QString read = extractor.imageText(page);
                pageThreadAtWork = ChildProcess::hasThreadNamed(QCoreApplication::applicationPid(),
                                                                OCRReader::pageThreadName);
                return read;
            },
            [&] {
                for (HeldDecoder& decoder : heldDecoders)
                    decoder.release();
            });
        if (recognising) {
            QVERIFY2(inTheLayout, "the layout analysis was not seen");
            QVERIFY2(pageThreadAtWork, "the reading waited for the page's thread");
        } else {
            QVERIFY2(asked, "no held decoder was given the page");
        }
        // What runs between two looks at the stop (handing the picture to the engine) took up to half
        // a second in the instrumented build on a loaded machine, hence a bound of two.
        QVERIFY2(late >= 0 && late < 2000, qPrintable(QString::number(late)));
        QCOMPARE(text, QString());
        if (!recognising) {
            // The decoder given the page was ended by the reading as it gave the page up.
            const auto given =
                std::find_if(heldDecoders.cbegin(), heldDecoders.cend(),
                             [&](const HeldDecoder& decoder) { return decoder.pid() == *asked; });
            QVERIFY(given->isGone());
            heldDecoders.clear();
        }
        extractor.setStop({});
        QVERIFY(extractor.imageText(paragraph).contains(QStringLiteral("lettre")));
    }

    void withoutLanguageDataNothingIsRecognised()
    {
        qputenv("TESSDATA_PREFIX", QFile::encodeName(tree.folder("no languages")));
        const auto restore = qScopeGuard([] { qunsetenv("TESSDATA_PREFIX"); });
        TextRecognizer recognizer(Recognition::fast, TextExtractor::preferredRecognitionLanguages());
        QCOMPARE(recognizer.availability(), TextRecognizer::Availability::noLanguageData);
        QCOMPARE(recognizer.text(QImage(paragraph)), QString());
        QCOMPARE(TextExtractor(Recognition::fast, 1000).imageText(paragraph), QString());
    }

    void unreadableImagesGiveNoText()
    {
        QFile whole(paragraph);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray png = whole.readAll();
        const TextExtractor extractor(Recognition::fast, 1000);
        QCOMPARE(extractor.imageText(tree.file("cut.png", png.left(png.size() / 3))), QString());
        QCOMPARE(extractor.imageText(tree.file("noise.jpg", QByteArray(5000, '\x5a'))), QString());
        QCOMPARE(extractor.imageText(tree.file("empty.heic", {})), QString());
        QCOMPARE(extractor.imageText(tree.path("missing.png")), QString());
        QCOMPARE(extractor.recognizedText(QImage()), QString());
    }
};

QTEST_MAIN(TextRecognitionTest)
#include "tst_text_recognition.moc"
