#include "ExtractionFixtures.h"
#include "MediaFixtures.h"
#include "TempTree.h"
#include "intelligence/extraction/MediaDescriber.h"
#include "intelligence/extraction/MediaText.h"
#include "intelligence/extraction/TextExtractor.h"
#include "intelligence/extraction/TextRecognizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPainter>
#include <QUrl>
#include <QtTest>
#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QString title = QStringLiteral("Vacances en Bretagne");

// Describes an image by its recognised text, and hears the same sentence in every file.
class ReadingDescriber : public MediaDescriber
{
public:
    std::optional<QString> describe(const QImage& image) const override
    {
        const QString text = TextExtractor(TextExtractor::Recognition::fast, 1000).recognizedText(image);
        return MediaText::imagePrefix + text.simplified();
    }
    std::optional<QString> transcribe(const Path&) const override
    {
        return QStringLiteral("on arrive à Brest");
    }
};

// The title, large, on a white frame of the clip's size.
QImage titleFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(Qt::white);
    const QImage words =
        textPicture({title}, std::min(height / 8, width / 14), QStringLiteral("DejaVu Sans"));
    QPainter(&frame).drawImage((width - words.width()) / 2, (height - words.height()) / 2, words);
    return frame;
}

QString recognised(const QImage& image)
{
    return TextExtractor(TextExtractor::Recognition::fast, 1000).recognizedText(image);
}

} // namespace

class MediaTextTest : public QObject
{
    Q_OBJECT

    TempTree tree;

private slots:
    // The title shows only in the frames around the chosen time; the others are a gradient.
    void theFrameIsTakenHalfwayOrAtOneSecond_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("firstTitled");
        QTest::addColumn<int>("lastTitled");
        QTest::newRow("1.5 s: at 0.75 s") << 45 << 21 << 24;
        QTest::newRow("4 s: at 1 s") << 120 << 29 << 32;
    }
    void theFrameIsTakenHalfwayOrAtOneSecond()
    {
        QFETCH(int, frames);
        QFETCH(int, firstTitled);
        QFETCH(int, lastTitled);
        Clip clip;
        clip.width = 640;
        clip.height = 360;
        clip.frames = frames;
        clip.sound = Clip::Sound::none;
        clip.picture = [=](int index) {
            return index >= firstTitled && index <= lastTitled ? titleFrame(640, 360) : QImage();
        };
        const QString path = tree.path(QString::fromLatin1(QTest::currentDataTag()) + ".mp4");
        writeClip(path, clip);
        const auto frame = MediaText::frame(path);
        QVERIFY(frame);
        QCOMPARE(frame->size(), QSize(640, 360));
        QVERIFY2(wordsFound(wordsOf(title), recognised(*frame)) >= 0.6, qPrintable(recognised(*frame)));
    }

    void theFrameIsUprightAndAtMost896Pixels()
    {
        Clip clip;
        clip.width = 1280;
        clip.height = 720;
        clip.frames = 10;
        clip.clockwiseTurn = 90;
        clip.sound = Clip::Sound::none;
        clip.muxer = "mov";
        // Stored turned a quarter the other way, as a phone held upright records it.
        clip.picture = [](int) { return titleFrame(720, 1280).transformed(QTransform().rotate(-90)); };
        const QString path = tree.path("portrait.mov");
        writeClip(path, clip);
        const auto frame = MediaText::frame(path);
        QVERIFY(frame);
        QCOMPARE(frame->size(), QSize(504, 896));
        QVERIFY2(wordsFound(wordsOf(title), recognised(*frame)) >= 0.6, qPrintable(recognised(*frame)));
    }

    void videoText()
    {
        Clip clip;
        clip.frames = 15;
        clip.width = 640;
        clip.height = 360;
        clip.picture = [](int) { return titleFrame(640, 360); };
        const QString path = tree.path("titled.mp4");
        writeClip(path, clip);
        TextExtractor extractor(TextExtractor::Recognition::fast, 1000);
        // No engine describes images or sound here: without a describer there is nothing to say.
        QCOMPARE(MediaText::labelsAvailability(), MediaText::Availability::noEngine);
        QCOMPARE(MediaText::transcriptAvailability(), MediaText::Availability::noEngine);
        QCOMPARE(extractor.videoText(path), QString());
        extractor.setDescriber(std::make_shared<ReadingDescriber>());
        const QString text = extractor.videoText(path);
        QVERIFY2(text.startsWith(MediaText::videoPrefix), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(". on arrive à Brest")), qPrintable(text));
        QVERIFY2(wordsFound(wordsOf(title), text) >= 0.6, qPrintable(text));

        // Sound only: the transcript alone.
        Clip sound;
        sound.video = false;
        sound.muxer = "ipod";
        const QString audio = tree.path("sound.m4a");
        writeClip(audio, sound);
        QVERIFY(!MediaText::frame(audio));
        QCOMPARE(extractor.videoText(audio), QStringLiteral("on arrive à Brest"));
    }

    void unreadableVideosGiveNoFrame()
    {
        Clip clip;
        clip.frames = 30;
        const QString whole = tree.path("whole.mp4");
        writeClip(whole, clip);
        QFile file(whole);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The index at the end is missing: nothing can be found in the file.
        QVERIFY(!MediaText::frame(tree.file("cut.mp4", bytes.left(bytes.size() / 2))));
        QByteArray scrambled = bytes;
        for (qsizetype i = 2000; i < scrambled.size(); i += 7)
            scrambled[i] = char(scrambled[i] ^ 0x5a);
        MediaText::frame(tree.file("scrambled.mp4", scrambled)); // whatever it gives, it ends
        QVERIFY(!MediaText::frame(tree.file("empty.mp4", {})));
        QVERIFY(!MediaText::frame(tree.path("missing.mp4")));
        QVERIFY(!MediaText::frame(tree.special(TempTree::Special::namedPipe, "pipe.mp4")));
    }

    void cachedThumbnails()
    {
        const QString cache = tree.folder("cache");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });
        const QString photo = tree.file("photos/île d'été.jpg", "not read");
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(photo).constData(), &status), 0);
        const QByteArray uri = QUrl::fromLocalFile(photo).toEncoded();
        const QString name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
        const auto write = [&](const QString& size, qint64 modified, const QColor& colour) {
            QImage thumbnail(size == QLatin1String("large") ? 256 : 128, 96, QImage::Format_RGB32);
            thumbnail.fill(colour);
            thumbnail.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
            thumbnail.setText(QStringLiteral("Thumb::MTime"), QString::number(modified));
            QDir().mkpath(cache + "/thumbnails/" + size);
            QVERIFY(thumbnail.save(cache + "/thumbnails/" + size + '/' + name));
        };
        QVERIFY(!MediaText::cachedThumbnail(photo));
        write(QStringLiteral("normal"), status.st_mtime, Qt::blue);
        QCOMPARE(MediaText::cachedThumbnail(photo)->width(), 128);
        // The larger one comes first; one made before the file last changed is stale.
        write(QStringLiteral("large"), status.st_mtime - 60, Qt::red);
        QCOMPARE(MediaText::cachedThumbnail(photo)->width(), 128);
        write(QStringLiteral("large"), status.st_mtime, Qt::red);
        QCOMPARE(MediaText::cachedThumbnail(photo)->width(), 256);
        QVERIFY(!MediaText::cachedThumbnail(tree.file("other.jpg")));
    }

    void languageMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("matches");
        const QString french = QStringLiteral(
            "Nous sommes arrivés à la maison vers huit heures du soir, après une longue journée de route "
            "sous la pluie, et les enfants dormaient déjà dans la voiture.");
        const QString english = QStringLiteral(
            "We arrived at the house around eight in the evening, after a long day on the road in the "
            "rain, and the children were already asleep in the car.");
        const QLocale fr(QLocale::French, QLocale::France);
        QTest::newRow("French in French") << french << fr << true;
        QTest::newRow("French in Canadian French")
            << french << QLocale(QLocale::French, QLocale::Canada) << true;
        QTest::newRow("English in French") << english << fr << false;
        QTest::newRow("English in English")
            << english << QLocale(QLocale::English, QLocale::UnitedKingdom) << true;
        QTest::newRow("Japanese") << QStringLiteral("今日はとても良い天気ですね。公園に散歩に行きましょう。")
                                  << QLocale(QLocale::Japanese, QLocale::Japan) << true;
        QTest::newRow("too short to be reliable") << QStringLiteral("Bonjour") << fr << false;
        QTest::newRow("empty") << QString() << fr << false;
        QTest::newRow("a locale without language") << french << QLocale::c() << false;
    }
    void languageMatches()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(bool, matches);
        QCOMPARE(MediaText::languageMatches(text, locale), matches);
    }
};

QTEST_MAIN(MediaTextTest)
#include "tst_media_text.moc"
