/*
 * Checks video conversion end to end: most tests write a small clip into a temporary folder,
 * convert it, then probe the result for codec, size, packet digests and leftover files. A first
 * group covers the pure arithmetic of size, rates and rotation without touching a file. A pixel
 * limit passed to convertVideoFile asks for a reduced re-encode, while std::nullopt asks for the
 * streams to be copied where the container allows it. Failure cases compare the reported reason
 * and then the folder's contents, so a half-written output counts as an error too. Each file-based
 * test owns its folder, so the tests share no files and need no particular order.
 */
#include "MediaFixtures.h"
#include "StepChecks.h"
#include "TempTree.h"
#include "execution/FileFailure.h"
#include "execution/video/MediaEngine.h"
#include "execution/video/VideoConversion.h"
#include "execution/video/VideoFacts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace quorvane;
using test::Clip;
using test::entries;
using test::failureOf;
using test::TempTree;

namespace {

// Thresholds rather than exact red, because lossy coding and the colour conversion back to RGB
// shift values: (235, 20, 15) still counts, while white fails on green and blue.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

// The expected reason when the source exists but yields no usable output, as opposed to a missing
// source, an occupied destination or an absent engine.
const FailureReason exportFailed = FailureReason::other(FailureReason::videoExportFailed);

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name.
class VideoConversionTest : public QObject
{
    Q_OBJECT
private slots:
    // The rows pin three rules: the longer side is brought down to the limit, a smaller picture is
    // not enlarged, and both sides end up even, since H.264 with halved chroma needs even
    // dimensions. For 3840x2160 and a limit of 1280 the factor is 1/3, giving 1280x720.
    void reducedSizes_data()
    {
        QTest::addColumn<QSizeF>("displayed");
        QTest::addColumn<int>("maxPixelSide");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape 1080p") << QSizeF(1920, 1080) << 1280 << QSize(1280, 720);
        QTest::newRow("portrait 1080p") << QSizeF(1080, 1920) << 1280 << QSize(720, 1280);
        QTest::newRow("already small enough") << QSizeF(1280, 720) << 1280 << QSize(1280, 720);
        QTest::newRow("odd side made even") << QSizeF(853, 480) << 1280 << QSize(854, 480);
        // Evening must go upwards here, since rounding 1 down would give an empty 0x0 picture.
        QTest::newRow("one pixel") << QSizeF(1, 1) << 1280 << QSize(2, 2);
        QTest::newRow("4K") << QSizeF(3840, 2160) << 1280 << QSize(1280, 720);
    }
    void reducedSizes()
    {
        QFETCH(QSizeF, displayed);
        QFETCH(int, maxPixelSide);
        QFETCH(QSize, expected);
        QCOMPARE(reducedVideoSize(displayed, maxPixelSide), expected);
    }

    // The bit rates agree with 60 percent of the source, capped at 2,000,000: 3,000,000 gives
    // 1,800,000, while 8,000,000 would give 4,800,000 and is capped. A rate of 0 gets the cap.
    // Frame rates go to the nearest whole number, with 30 used for 0 and at least 1 for a tiny
    // positive rate that would otherwise round to 0.
    void reductionRates()
    {
        QCOMPARE(reducedBitRate(8'000'000), 2'000'000LL);
        QCOMPARE(reducedBitRate(3'000'000), 1'800'000LL);
        QCOMPARE(reducedBitRate(0), 2'000'000LL);
        QCOMPARE(reducedFrameRate(29.97f), 30);
        QCOMPARE(reducedFrameRate(23.976f), 24);
        QCOMPARE(reducedFrameRate(0), 30);
        QCOMPARE(reducedFrameRate(0.2f), 1);
    }

    void quarterTurns()
    {
        const AffineTransform clockwise{0, 1, -1, 0, 1080, 0};
        // The sides swap and stay positive despite the -1 in the matrix, and the offset of 1080
        // does not add to the size.
        QCOMPARE(clockwise.appliedTo(QSizeF(1920, 1080)), QSizeF(1080, 1920));
        QCOMPARE((AffineTransform{0.0001, 0.9999, -0.9999, 0.0001, 0, 0}.nearestQuarterTurn()),
                 (AffineTransform{0, 1, -1, 0, 0, 0}));
        // A mirror image is kept as it is, not mistaken for an unturned picture.
        QCOMPARE((AffineTransform{-1, 0, 0, 1, 0, 0}.nearestQuarterTurn()),
                 (AffineTransform{-1, 0, 0, 1, 0, 0}));
        // A turn of about 37 degrees is near no quarter turn, so the identity comes back. Rounding
        // each entry alone would give {1, 1, -1, 1}, which is no rotation at all.
        QCOMPARE((AffineTransform{0.8, 0.6, -0.6, 0.8, 0, 0}.nearestQuarterTurn()), AffineTransform());
    }

    void facts()
    {
        TempTree tree;
        const QString clip = tree.path("clip.mp4");
        test::writeClip(clip, Clip{.clockwiseTurn = 90, .bitRate = 400'000});
        const auto facts = loadVideoFacts(clip);
        QVERIFY(facts);
        QCOMPARE(facts->videoStream, 0);
        QCOMPARE(facts->audioStream, std::optional<int>(1));
        QCOMPARE(facts->naturalSize, QSizeF(320, 180));
        // Compared through nearestQuarterTurn so that small rounding in the stored matrix does not
        // matter. The natural size stays 320x180 as stored; only displayedSize applies the turn.
        QCOMPARE(facts->transform.nearestQuarterTurn(), (AffineTransform{0, 1, -1, 0, 0, 0}));
        QCOMPARE(displayedSize(*facts), QSizeF(180, 320));
        QVERIFY(facts->bitRate > 0);
        QCOMPARE(qRound(facts->frameRate), 30);
        // Microseconds: 30 frames at 30 per second last 1,000,000. The 100,000 of slack is there
        // because audio packets do not end exactly with the last picture.
        QVERIFY(qAbs(facts->duration.count() - 1'000'000) < 100'000);
        QVERIFY(facts->audioIsAAC);

        const QString sound = tree.path("sound.m4a");
        // A sound file is valid media but has no video stream, so it yields no facts, just like
        // the noise below.
        test::writeClip(sound, Clip{.muxer = "ipod", .video = false});
        QVERIFY(!loadVideoFacts(sound));
        QVERIFY(!loadVideoFacts(tree.file("noise.mp4", QByteArray(5000, '\x42'))));
    }

    // Landscape, scaled down: H.264 High in MPEG-4 with the index first, BT.709, AAC copied.
    void reduceLandscape()
    {
        TempTree tree;
        const QString source = tree.path("clip.mp4");
        test::writeClip(source, Clip{.width = 640, .height = 360});
        const QString out = tree.path(".quorvane-1.partial");
        // The temporary name says nothing about the format, so the container has to come from the
        // "mp4" argument. The empty last argument means there is no stop check.
        convertVideoFile(source, out, "mp4", 320, {});
        const auto result = test::probeMedia(out);
        const auto original = test::probeMedia(source);
        QVERIFY(result && original);
        QCOMPARE(result->streams.size(), 2);
        const auto* video = result->first("video");
        QVERIFY(video);
        QCOMPARE(video->codec, QString("h264"));
        QCOMPARE(QSize(video->width, video->height), QSize(320, 180));
        QCOMPARE(video->profile, 100); // High
        QCOMPARE(video->colorPrimaries, QString("bt709"));
        QCOMPARE(video->colorTransfer, QString("bt709"));
        QCOMPARE(video->colorMatrix, QString("bt709"));
        QCOMPARE(qRound(video->frameRate), 30);
        // One packet for each of the 30 source frames, so none was dropped or repeated.
        QCOMPARE(video->packets, 30);
        // With the index ahead of the media data, a player can start before it has the whole file.
        QVERIFY(result->indexBeforeData);
        const auto* audio = result->first("audio");
        QVERIFY(audio);
        QCOMPARE(audio->packetsDigest, original->first("audio")->packetsDigest); // copied, not re-encoded
        QCOMPARE(audio->sampleRate, 44100);
    }

    // A portrait recording stored turned comes out upright, without a display matrix.
    void reducePortrait()
    {
        TempTree tree;
        const QString source = tree.path("portrait.mov");
        test::writeClip(source, Clip{.muxer = "mov", .clockwiseTurn = 90, .sound = Clip::Sound::none});
        const QString out = tree.path(".quorvane-1.partial");
        convertVideoFile(source, out, "mp4", 1280, {});
        const auto result = test::probeMedia(out);
        QVERIFY(result);
        QCOMPARE(result->streams.size(), 1); // no sound in, no sound out
        const auto* video = result->first("video");
        // The stored 320x180 becomes 180x320 once turned, and the limit of 1280 does not enlarge
        // it.
        QCOMPARE(QSize(video->width, video->height), QSize(180, 320));
        // The pixels are already turned, so a matrix left in place would make players turn them a
        // second time.
        QVERIFY(!video->hasDisplayMatrix);
        const QImage frame = test::firstVideoFrame(out);
        frame.save(test::testOutputFolder() + "/video-portrait.png");
        // The stored top-left corner is shown top-right after a clockwise turn.
        QVERIFY(isRed(frame.pixel(frame.width() - 10, 10)));
        // The red must be confined to its corner; a frame that was red all over would pass the
        // check above. Sampling 10 pixels in from the edges avoids blur at the border.
        QVERIFY(!isRed(frame.pixel(10, 10)));
        QVERIFY(!isRed(frame.pixel(frame.width() - 10, frame.height() - 10)));
    }

    void reduceReencodesOtherSound()
    {
        TempTree tree;
        const QString source = tree.path("pcm.mov");
        test::writeClip(source, Clip{.muxer = "mov", .sound = Clip::Sound::pcm});
        const QString out = tree.path(".quorvane-1.partial");
        convertVideoFile(source, out, "mp4", 1280, {});
        const auto result = test::probeMedia(out);
        QVERIFY(result);
        const auto* audio = result->first("audio");
        QVERIFY(audio);
        QCOMPARE(audio->codec, QString("aac"));
        QCOMPARE(audio->sampleRate, 48000);
        QCOMPARE(audio->channels, 2);
        // The tolerance leaves room for the padding an AAC encoder adds around the sound.
        QVERIFY(qAbs(result->seconds - 1.0) < 0.1);
    }

    void reduceFailures()
    {
        TempTree tree;
        const QString sound = tree.path("sound.mp4");
        test::writeClip(sound, Clip{.video = false});
        // The file is readable, but a reduced video needs a picture stream and this one has only
        // sound.
        QCOMPARE(failureOf([&] { convertVideoFile(sound, tree.path(".t1"), "mp4", 1280, {}); }),
                 exportFailed);
        const QString noise = tree.file("noise.mp4", QByteArray(20000, '\x17'));
        QCOMPARE(failureOf([&] { convertVideoFile(noise, tree.path(".t2"), "mp4", 1280, {}); }),
                 exportFailed);
        QCOMPARE(
            failureOf([&] { convertVideoFile(tree.path("gone.mp4"), tree.path(".t3"), "mp4", 1280, {}); }),
            FailureReason(FailureReason::Kind::sourceMissing));
        // Only the two sources remain, so none of the three attempts left its temporary file
        // behind.
        QCOMPARE(entries(tree.path()), (QStringList{"noise.mp4", "sound.mp4"}));
    }

    // Without FFmpeg's plug-in every conversion fails as one this build cannot do, writes nothing,
    // and the log says why, once.
    void unavailableEngine()
    {
        TempTree tree;
        const QString source = tree.path("clip.mp4");
        test::writeClip(source, Clip{});
        const QString absent = QStringLiteral("quorvane_plugin_nowhere");
        // Registered before the call that warns. Qt Test also fails the test if this message does
        // not arrive, so the log entry itself is being checked.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("No media file can be read or written: libquorvane_plugin_nowhere.so"));
        const media::MediaEngine* engine = media::MediaEngine::fromPlugin(absent);
        QVERIFY(!engine);
        // Must come after the first load, whose warning is expected; from here on a repeat of it
        // fails the test.
        QTest::failOnWarning(QRegularExpression("quorvane_plugin_nowhere")); // said once only
        QVERIFY(!media::MediaEngine::fromPlugin(absent));
        const FailureReason noExporter = FailureReason::other(FailureReason::noVideoExporter);
        // The null engine is passed in explicitly to reach each route: a reduced encode, a plain
        // copy into either container, and sound alone.
        for (const auto& [extension, side] : {std::pair{"mp4", std::optional<int>(320)},
                                              {"mp4", std::nullopt},
                                              {"mov", std::nullopt},
                                              {"m4a", std::nullopt}})
            QCOMPARE(
                failureOf([&] { convertVideoFile(engine, source, tree.path(".t"), extension, side, {}); }),
                noExporter);
        QCOMPARE(failureOf([&] { compressVideo(engine, source, tree.path(".t"), 320, {}); }), noExporter);
        QCOMPARE(entries(tree.path()), QStringList{"clip.mp4"});
        // The real engine is found beside the program.
        QVERIFY(media::MediaEngine::ffmpeg());
    }

    // Passthrough: the streams are copied byte for byte into the other container.
    void exportCopiesStreams_data()
    {
        QTest::addColumn<QString>("muxer");
        QTest::addColumn<QString>("extension");
        QTest::newRow("MP4 to MOV") << "mp4"
                                    << "mov";
        QTest::newRow("Matroska to MP4") << "matroska"
                                         << "mp4";
    }
    // Equal packet digests show that the coded data was carried over, which a re-encode at similar
    // quality would not achieve.
    void exportCopiesStreams()
    {
        QFETCH(QString, muxer);
        QFETCH(QString, extension);
        TempTree tree;
        const QString source = tree.path("clip." + muxer);
        // Kept in a named variable so that the bytes behind the raw pointer in Clip stay alive
        // while the clip is written.
        const QByteArray muxerName = muxer.toLatin1();
        test::writeClip(source, Clip{.muxer = muxerName.constData(), .clockwiseTurn = 270});
        const QString out = tree.path(".quorvane-1.partial");
        convertVideoFile(source, out, extension, std::nullopt, {});
        const auto result = test::probeMedia(out);
        const auto original = test::probeMedia(source);
        QVERIFY(result && original);
        QCOMPARE(result->streams.size(), 2);
        for (const QString type : {"video", "audio"})
            QCOMPARE(result->first(type)->packetsDigest, original->first(type)->packetsDigest);
        // Still shown upright (Matroska has no display matrix to carry).
        QCOMPARE(result->first("video")->hasDisplayMatrix, original->first("video")->hasDisplayMatrix);
    }

    // MP4 does not take PCM sound: the video is still copied, the sound becomes AAC.
    void exportFallsBackToEncoding()
    {
        // Copying or encoding is decided for each stream separately, so one unsuitable sound track
        // does not cost the video its quality.
        TempTree tree;
        const QString source = tree.path("pcm.mov");
        test::writeClip(source, Clip{.muxer = "mov", .sound = Clip::Sound::pcm});
        const QString out = tree.path(".quorvane-1.partial");
        convertVideoFile(source, out, "mp4", std::nullopt, {});
        const auto result = test::probeMedia(out);
        const auto original = test::probeMedia(source);
        QVERIFY(result && original);
        QCOMPARE(result->first("video")->packetsDigest, original->first("video")->packetsDigest);
        QCOMPARE(result->first("audio")->codec, QString("aac"));
        QVERIFY(result->indexBeforeData);
    }

    // With "m4a" the picture is left out. AAC is copied unchanged, PCM is encoded to AAC, and a
    // source without sound fails because nothing would be left to write.
    void soundOnly()
    {
        TempTree tree;
        const QString aac = tree.path("clip.mp4");
        test::writeClip(aac, Clip{});
        convertVideoFile(aac, tree.path(".quorvane-1.partial"), "m4a", std::nullopt, {});
        auto result = test::probeMedia(tree.path(".quorvane-1.partial"));
        QVERIFY(result);
        QCOMPARE(result->streams.size(), 1);
        QCOMPARE(result->streams[0].packetsDigest, test::probeMedia(aac)->first("audio")->packetsDigest);

        const QString pcm = tree.path("pcm.mov");
        test::writeClip(pcm, Clip{.muxer = "mov", .sound = Clip::Sound::pcm});
        convertVideoFile(pcm, tree.path(".quorvane-2.partial"), "m4a", std::nullopt, {});
        result = test::probeMedia(tree.path(".quorvane-2.partial"));
        QVERIFY(result);
        QCOMPARE(result->streams.size(), 1);
        QCOMPARE(result->streams[0].codec, QString("aac"));
        QCOMPARE(result->streams[0].sampleRate, 48000);

        const QString silent = tree.path("silent.mp4");
        test::writeClip(silent, Clip{.sound = Clip::Sound::none});
        QCOMPARE(failureOf([&] {
                     convertVideoFile(silent, tree.path(".quorvane-3.partial"), "m4a", std::nullopt, {});
                 }),
                 exportFailed);
        QVERIFY(!QFileInfo::exists(tree.path(".quorvane-3.partial")));
    }

    void damagedSources()
    {
        TempTree tree;
        const QString source = tree.path("clip.mp4");
        test::writeClip(source, Clip{});
        QFile whole(source);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = tree.file("cut.mp4", bytes.left(bytes.size() / 2));
        const QString noise = tree.file("noise.mov", QByteArray(20000, '\x17'));
        for (const QString& damaged : {cut, noise}) {
            // Each attempt reuses the same temporary name, so a file left by one would make the
            // next fail with destinationExists, which is not among the accepted reasons.
            for (const QString extension : {"mp4", "mov", "m4a"}) {
                const auto reason = failureOf(
                    [&] { convertVideoFile(damaged, tree.path(".t"), extension, std::nullopt, {}); });
                // Either reason will do, since how far reading gets depends on what the damage
                // destroyed. The message names the file and extension, as the loop covers six
                // combinations.
                QVERIFY2(reason == FailureReason::other(FailureReason::noVideoExporter) ||
                             reason == exportFailed,
                         qPrintable(damaged + " " + extension));
            }
        }
        QCOMPARE(failureOf([&] {
                     convertVideoFile(tree.path("gone.mov"), tree.path(".t"), "mp4", std::nullopt, {});
                 }),
                 FailureReason(FailureReason::Kind::sourceMissing));
        QCOMPARE(entries(tree.path()), (QStringList{"clip.mp4", "cut.mp4", "noise.mov"}));
    }

    void somethingAlreadyAtTheTemporary()
    {
        TempTree tree;
        const QString source = tree.path("clip.mp4");
        test::writeClip(source, Clip{});
        const QString taken = tree.file(".quorvane-1.partial", "keep me");
        // Both routes are tried, copying without a limit and encoding with one, because each must
        // refuse an occupied path.
        for (const std::optional<int> maxPixelSide : {std::optional<int>(), std::optional<int>(1280)}) {
            QCOMPARE(failureOf([&] { convertVideoFile(source, taken, "mp4", maxPixelSide, {}); }),
                     FailureReason(FailureReason::Kind::destinationExists));
        }
        // The right failure reason is not enough: clean-up after a failed conversion could still
        // have emptied or deleted a file that was not its own.
        QFile file(taken);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }

    // The stop check is asked at 100 ms intervals while the encoders work; a stop removes the
    // half-written file.
    void stopMidway()
    {
        TempTree tree;
        const QString source = tree.path("long.mp4");
        // At 240 frames the encoding should outlast the first interval; a clip that finished
        // sooner would end without the stop check being asked.
        test::writeClip(source, Clip{.width = 640, .height = 360, .frames = 240});
        const QString out = tree.path(".quorvane-1.partial");
        QElapsedTimer clock;
        clock.start();
        QList<qint64> askedAt;
        bool startedWhenStopped = false;
        const auto reason = failureOf([&] {
            convertVideoFile(source, out, "mp4", 640, [&] {
                askedAt.append(clock.elapsed());
                // Noted at the moment of stopping, because afterwards a removed file looks the
                // same as one that was not created.
                startedWhenStopped = QFileInfo::exists(out);
                return true;
            });
        });
        QCOMPARE(reason, FailureReason(FailureReason::Kind::stopped));
        // A single entry shows that the first true answer is final and the check is not asked
        // again.
        QCOMPARE(askedAt.size(), 1);
        // Only a lower bound, so a slow machine does not fail the test. The clock starts before
        // the conversion, so set-up time counts towards it.
        QVERIFY(askedAt.first() >= 100);
        QVERIFY(startedWhenStopped);
        QCOMPARE(entries(tree.path()), QStringList{"long.mp4"});
    }
};

// Runs on QCoreApplication, so no display is needed; QImage works without one. The generated moc
// file has to be included below because the Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_GUILESS_MAIN(VideoConversionTest)
#include "tst_video_conversion.moc"
