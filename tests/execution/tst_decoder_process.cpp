#include "ChildProcess.h"
#include "HeldDecoder.h"
#include "ImageFiles.h"
#include "ProcessMemory.h"
#include "TempTree.h"
#include "TiffDirectory.h"
#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "execution/images/DecoderProcess.h"
#include "execution/images/DecoderProcesses.h"
#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageConversion.h"
#include "execution/images/SharedPixels.h"
#include "platform/OwnMemoryLimit.h"
#include "platform/RegularFile.h"

#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QtTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace quorvane;
using test::TempTree;

Q_DECLARE_METATYPE(PictureAnswer::Failure)
Q_DECLARE_METATYPE(FailureReason)

namespace {

// The decoder processes this one started that still run.
QList<qint64> decoderProcesses()
{
    return test::ChildProcess::runningNamed(DecoderProcess::programName);
}

platform::UniformType typeOf(const QString& extension)
{
    return imageOutputType("/x/result." + extension);
}

PictureRequest decodeRequest(const QString& name, std::optional<int> side = std::nullopt)
{
    PictureRequest request;
    request.name = name;
    request.maxPixelSide = side;
    request.mostBytes = qint64(1) << 30;
    return request;
}

// The numbers of this process's descriptors open on an event (eventfd(2)).
QSet<int> eventDescriptors()
{
    QSet<int> found;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        std::array<char, 64> target{};
        const QByteArray link = "/proc/self/fd/" + entry.toLatin1();
        const ssize_t length = ::readlink(link.constData(), target.data(), target.size() - 1);
        if (length > 0 && QByteArray(target.data(), length).contains("eventfd"))
            found.insert(entry.toInt());
    }
    return found;
}

// Whether the thread `thread` of this process waits in poll(2).
bool waitsInPoll(pid_t thread)
{
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    // The call's number first, or "running".
    bool isNumber = false;
    const int number = call.readAll().split(' ').constFirst().trimmed().toInt(&isNumber);
    return isNumber && (number == SYS_poll || number == SYS_ppoll);
}

} // namespace

class DecoderProcessTest : public QObject
{
    Q_OBJECT

    TempTree tree;

    // A source alone in a fresh folder, converted beside itself.
    struct Run
    {
        TempTree tree;
        QString source;
        QString temporary;
        Run(const QString& name, const QByteArray& data)
            : source(tree.file(name, data))
            , temporary(tree.path(QStringLiteral(".quorvane-7.partial")))
        {
        }
        QStringList entries() const
        {
            return QDir(tree.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        }
    };

private slots:
    // The pixels come back from the decoder process as the decoder made them: their format, palette,
    // colour space and resolution with them, every row where it was.
    void picturesComeBackAsDecoded_data()
    {
        QTest::addColumn<QImage>("original");
        QTest::addColumn<QByteArray>("format");
        QImage palette = test::quadrants(301, 203).convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("palette PNG, odd width") << palette << QByteArray("png");
        QImage deep = test::quadrants(640, 480, QImage::Format_RGBA64);
        deep.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("16-bit RGBA PNG in Display P3") << deep << QByteArray("png");
        QImage grey = test::grainyPicture(333, 111).convertToFormat(QImage::Format_Grayscale8);
        grey.setDotsPerMeterX(11811);
        grey.setDotsPerMeterY(5906);
        QTest::newRow("grey PNG of 300 × 150 dpi") << grey << QByteArray("png");
        QImage custom = test::quadrants(200, 100);
        custom.setColorSpace(QColorSpace(QColorSpace::Primaries::AdobeRgb, 1.8f));
        QTest::newRow("TIFF in a colour space of its own") << custom << QByteArray("tiff");
    }
    void picturesComeBackAsDecoded()
    {
        QFETCH(QImage, original);
        QFETCH(QByteArray, format);
        const QString path =
            tree.file("original." + format, test::encodedImage(original, format.constData()));
        QImageReader reader(path);
        const QImage expected = reader.read();
        QVERIFY(!expected.isNull());
        const auto decoded = readImageFile(path, 4000);
        QVERIFY(decoded);
        QCOMPARE(decoded->format(), expected.format());
        QCOMPARE(decoded->colorTable(), expected.colorTable());
        QCOMPARE(decoded->colorSpace(), expected.colorSpace());
        QCOMPARE(decoded->dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(decoded->dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(*decoded, expected);
        // Written over as any picture: the copy is this process's own.
        QImage changed = *decoded;
        changed.fill(0);
        QCOMPARE(*decoded, expected);
    }

    // The kernel holds the process to its allowance whatever the decoder allocates, beyond what its
    // header declares: the picture is refused, this process lives, and the next request gets a new
    // process that decodes it.
    void allowanceHoldsWhatTheHeaderAllows()
    {
        // 144 MB decoded, past 16 MB and what the process holds beyond its allowance.
        const QString large = tree.file("large.png", test::encodedImage(test::quadrants(6000, 6000), "png"));
        const QString small = tree.file("small.png", test::encodedImage(test::quadrants(64, 64), "png"));
        DecoderProcess process(qint64(16) << 20);
        const platform::RegularFile opened = platform::RegularFile::open(large);
        const PictureAnswer refused = process.ask(opened.fd(), decodeRequest("large.png"));
        QVERIFY(!refused.picture);
        QVERIFY(refused.failure == PictureAnswer::Failure::unreadable ||
                refused.failure == PictureAnswer::Failure::decoderEnded);
        const platform::RegularFile next = platform::RegularFile::open(small);
        const PictureAnswer decoded = process.ask(next.fd(), decodeRequest("small.png"));
        QCOMPARE(decoded.failure, PictureAnswer::Failure::none);
        QVERIFY(decoded.picture);
        QCOMPARE(decoded.picture->image.size(), QSize(64, 64));
        QCOMPARE(decoded.declared, std::optional<QSize>(QSize(64, 64)));
    }

    // A caller that gives up kills the process with its work at once, whatever the decoder is doing:
    // the decoder is held where it is once it is at work on an 80-megapixel lossless WebP, so that it
    // answers nothing and cannot have answered before the stop. The answer is that the caller
    // stopped, within a second of the stop, and the process is gone.
    void stopKillsTheDecoder()
    {
        const QString panorama = tree.file("panorama.webp", test::imageDataFile("cwebp-gradient-10000.webp"));
        DecoderProcess process(qint64(384) << 20);
        const platform::RegularFile opened = platform::RegularFile::open(panorama);
        const QList<qint64> idle = decoderProcesses(); // kept by the reads before
        std::stop_source stop;
        auto asked = std::async(std::launch::async, [&] {
            return process.ask(opened.fd(), decodeRequest("panorama.webp", 896), stop.get_token());
        });
        std::optional<test::HeldDecoder> decoder = test::HeldDecoder::hold(panorama);
        QVERIFY2(decoder, "no decoder was seen at work on the picture");
        const bool ended =
            decoder->stopAndLetGo([&stop] { stop.request_stop(); }, asked, std::chrono::seconds(1));
        const PictureAnswer answer = asked.get();
        QVERIFY2(ended, "still under way a second after the stop");
        QCOMPARE(answer.failure, PictureAnswer::Failure::stopped);
        QVERIFY(decoder->isGone());
        QCOMPARE(decoderProcesses(), idle);
    }

    // A process that died while it waited (killed from outside) is not given the next picture.
    void idleProcessGoneIsReplaced()
    {
        const QString path = tree.file("photo.jpg", test::encodedImage(test::quadrants(640, 480), "jpeg"));
        QVERIFY(readImageFile(path, 100));
        const QList<qint64> idle = decoderProcesses();
        QVERIFY(!idle.isEmpty());
        for (const qint64 pid : idle)
            ::kill(pid_t(pid), SIGKILL);
        QTRY_COMPARE(decoderProcesses(), QList<qint64>());
        const platform::RegularFile opened = platform::RegularFile::open(path);
        QVERIFY(opened.isOpen());
        PictureRequest request = decodeRequest(QStringLiteral("photo.jpg"), 100);
        request.mostBytes = DecodingAllowance::whenLookedAt;
        const PictureAnswer again =
            DecoderProcesses::ask(opened.fd(), request, DecodingAllowance::whenLookedAt);
        QVERIFY2(again.picture, qPrintable(QStringLiteral("failure %1").arg(int(again.failure))));
        QCOMPARE(again.picture->image.size(), QSize(100, 75));
    }

    // Crafted pictures whose decoders take far more than their headers tell, each in a way of its own:
    // text chunks that libpng and Qt's reader inflate with the header, a prefix code group for each
    // block of a lossless WebP, libtiff's whole strip, precincts of one sample declared where the
    // header's count stops (a tile-part of length 0), a palette mapped from a component larger than
    // the one counted, OpenJPEG's parameters for each of 65,535 tiles, a coded HEIF picture larger than
    // the one its header declares. Each decode is held to its allowance by
    // the kernel, in a process of its own: the picture is refused with the failure of an unreadable
    // one, and this process, which only maps the pixels that come back, lives and grows by little
    // (100 MB leave room for what the sanitizers keep, where the decoders themselves take from 0.5
    // to 7 GB). A read looked at is given 60 s, however slow its decoder, then stopped.
    void craftedPicturesHeldByTheDecoderProcess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("side"); // 0: converted whole, else read reduced to be looked at
        // Past the allowance of a conversion (2 GiB).
        QTest::newRow("PNG of 60 zTXt chunks of 7.9 MB, converted")
            << "notes.png" << test::pngWithTextChunks(60) << 0;
        QTest::newRow("CMYK TIFF of 20000² in one Deflate strip, converted")
            << "affiche.tif" << test::cmykTiffInOneStrip(QSize(20000, 20000)) << 0;
        QTest::newRow("JPEG 2000 of 2200², 1×1 precincts after a tile-part of length 0, converted")
            << "scan.j2k" << test::jpeg2000LateCodingCodestream(QSize(2200, 2200)) << 0;
        QTest::newRow("JP2 of 11000², palette of 4 channels from a full-size component, converted")
            << "scan.jp2" << test::subsampledPaletteJp2File(QSize(11000, 11000), 4) << 0;
        QTest::newRow("JPEG 2000 of 65,535 tiles of 30 components, converted")
            << "scan.j2k" << test::jpeg2000ManyTilesCodestream(65535, 30) << 0;
        const QByteArray heif = test::imageDataFile("libheif-flat-444-7000x5000.heic");
        const QByteArray lyingHeif = test::withDeclaredHeifSize(heif, QSize(64, 64));
        QTest::newRow("HEIF of 7000×5000 declaring 64×64, converted") << "photo.heic" << lyingHeif << 0;
        // Past the allowance of a picture looked at (384 MiB).
        QTest::newRow("PNG of 30 zTXt chunks of 7.9 MB, looked at")
            << "notes.png" << test::pngWithTextChunks(30) << 4000;
        QTest::newRow("lossless WebP of 1024², 65,536 prefix code groups, looked at")
            << "photo.webp" << test::huffmanGroupsWebp(1024) << 4000;
        QTest::newRow("JPEG 2000 of 1000², 1×1 precincts after a tile-part of length 0, looked at")
            << "scan.j2k" << test::jpeg2000LateCodingCodestream(QSize(1000, 1000)) << 4000;
        QTest::newRow("JP2 of 5000², palette of 4 channels from a full-size component, looked at")
            << "scan.jp2" << test::subsampledPaletteJp2File(QSize(5000, 5000), 4) << 4000;
        QTest::newRow("JPEG 2000 of 65,535 tiles of 10 components, looked at")
            << "scan.j2k" << test::jpeg2000ManyTilesCodestream(65535, 10) << 4000;
        QTest::newRow("HEIF of 7000×5000 declaring 64×64, looked at") << "photo.heic" << lyingHeif << 4000;
    }
    void craftedPicturesHeldByTheDecoderProcess()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, side);
        Run run(name, data);
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY(test::ProcessMemory::resetPeak(pid));
        const qint64 before = test::ProcessMemory::of(pid, "VmRSS");
        std::optional<FailureReason> failure;
        std::optional<QImage> seen;
        bool stopped = false;
        if (side == 0) {
            try {
                convertImageFile(run.source, run.temporary, typeOf("png"), std::nullopt);
            } catch (const FileFailure& thrown) {
                failure = thrown.reason;
            }
        } else {
            std::stop_source stop;
            auto read = std::async(std::launch::async,
                                   [&] { return readImageFile(run.source, side, stop.get_token()); });
            if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                stop.request_stop();
                stopped = true;
            }
            seen = read.get();
        }
        const qint64 grown = test::ProcessMemory::of(pid) - before;
        QVERIFY2(!stopped, "still decoding after 60 s");
        if (side == 0)
            QCOMPARE(failure, FailureReason::other(FailureReason::imageUnreadable));
        else
            QCOMPARE(seen, std::nullopt);
        QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QString::number(grown)));
        QCOMPARE(run.entries(), QStringList{name});
    }

    // A medium-format camera's raw file of 151 megapixels converts whole within a conversion's
    // allowance: LibRaw holds the sensor's data, the picture it develops and the one it returns (about
    // 13 bytes a pixel) in the decoder process alone.
    void mediumFormatRawConverts()
    {
        const QImage stored = test::quadrants(15000, 10000, QImage::Format_RGB888);
        Run run("CF000151.DNG", test::dngFile(stored, qRgb(128, 128, 128), 1));
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY(test::ProcessMemory::resetPeak(pid));
        QVERIFY_THROWS_NO_EXCEPTION(convertImageFile(run.source, run.temporary, typeOf("jpg"), std::nullopt));
        QImageReader written(run.temporary);
        QCOMPARE(written.size(), QSize(15000, 10000));
        written.setScaledSize(QSize(1500, 1000));
        const QImage seen = written.read();
        const QImage expected = stored.scaled(1500, 1000);
        for (const QPoint at : {QPoint(375, 250), QPoint(1125, 250), QPoint(375, 750), QPoint(1125, 750)}) {
            const QRgb a = seen.pixel(at), b = expected.pixel(at);
            QVERIFY2(std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
                         std::abs(qBlue(a) - qBlue(b)) < 48,
                     qPrintable(QStringLiteral("%1 for %2").arg(a, 0, 16).arg(b, 0, 16)));
        }
    }

    // Pictures held in memory (a document's preview) are decoded there as well.
    void pictureInMemory()
    {
        const auto decoded = readImageData(test::encodedImage(test::quadrants(800, 600), "jpeg"),
                                           QStringLiteral("preview.jpg"), 400);
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), QSize(400, 300));
        QCOMPARE(readImageData("not a picture", QStringLiteral("preview.jpg"), 400), std::nullopt);
    }

    // The pixels a decoder fills in the shared memory files count against the process's data limit,
    // which counts no shared mapping of its own: while they exist, what the rest of the process may
    // take is lowered by their size, as many as are made, and one is refused past the limit. Once
    // the picture's file is taken the others' part comes back, and once they are gone the limit is
    // what it was. The file goes to the other process sealed at its size (its writes sealed there,
    // once its pages are unmapped), and only when it holds an image made here.
    void sharedPixelsCountAgainstTheDataLimit()
    {
        rlimit unlimited{};
        QCOMPARE(::getrlimit(RLIMIT_DATA, &unlimited), 0);
        const qint64 held = platform::OwnMemoryLimit::ownSize("VmData");
        QVERIFY(held > 0);
        constexpr qint64 mebibyte = qint64(1) << 20;
        rlimit limited = unlimited;
        limited.rlim_cur = rlim_t(held + 64 * mebibyte);
        QCOMPARE(::setrlimit(RLIMIT_DATA, &limited), 0);
        const auto privateMappingFits = [](qint64 bytes) {
            void* address = ::mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (address == MAP_FAILED)
                return false;
            ::munmap(address, std::size_t(bytes));
            return true;
        };
        bool fitsBeside = true;
        bool fitsBesideBoth = true;
        bool secondMade = false;
        bool thirdRefused = false;
        bool otherRefused = false;
        bool fitsOnceTaken = false;
        bool fitsAfter = false;
        int file = -1;
        {
            SharedPixels shared;
            QImage picture = shared.image(QSize(4096, 2048), QImage::Format_RGB32); // 32 MiB
            if (!picture.isNull()) {
                fitsBeside = privateMappingFits(48 * mebibyte);
                QImage second = shared.image(QSize(2048, 2048), QImage::Format_RGB32); // 16 MiB
                secondMade = !second.isNull();
                fitsBesideBoth = privateMappingFits(24 * mebibyte);
                thirdRefused = shared.image(QSize(4096, 2048), QImage::Format_RGB32).isNull();
                picture.fill(0xff336699);
                otherRefused = shared.take(picture.copy(0, 0, 16, 16)) < 0;
                second = QImage();
                file = shared.take(picture);
                fitsOnceTaken = privateMappingFits(24 * mebibyte);
            }
        }
        fitsAfter = privateMappingFits(48 * mebibyte);
        QCOMPARE(::setrlimit(RLIMIT_DATA, &unlimited), 0);
        QVERIFY(file >= 0);
        const int seals = ::fcntl(file, F_GET_SEALS);
        struct stat status = {};
        QCOMPARE(::fstat(file, &status), 0);
        quint32 pixel = 0;
        QCOMPARE(::pread(file, &pixel, sizeof pixel, 4096 * 4 * 2047), ssize_t(sizeof pixel));
        const bool writesSealable = ::fcntl(file, F_ADD_SEALS, F_SEAL_WRITE) == 0;
        ::close(file);
        QVERIFY(!fitsBeside);
        QVERIFY(secondMade);
        QVERIFY(!fitsBesideBoth);
        QVERIFY(thirdRefused);
        QVERIFY(otherRefused);
        QVERIFY(fitsOnceTaken);
        QVERIFY(fitsAfter);
        QCOMPARE(status.st_size, 4096 * 2048 * 4);
        QCOMPARE(seals & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE), F_SEAL_SHRINK | F_SEAL_GROW);
        QVERIFY(writesSealable);
        QCOMPARE(pixel, quint32(0xff336699));
    }

    // A stop that comes once a wait that watched it is over writes nowhere: the descriptor of that
    // wait's event may be taken by another file as soon as it closes, and that file must receive
    // nothing. Each picture is asked with the stop's token of a decoder held idle, so that the
    // request waits whole in its channel and the asking thread waits in poll(2) for the answer: the
    // sending is over, and the one event open is the receiving's. The first is let go and answered,
    // its event closes, and a file of this test takes its number; the stop comes while the second
    // answer is awaited, ends that wait, and the file has received nothing.
    void lateStopWritesNowhere()
    {
        const QString path = tree.file("late.png", test::encodedImage(test::quadrants(64, 64), "png"));
        const platform::RegularFile opened = platform::RegularFile::open(path);
        QVERIFY(opened.isOpen());
        const PictureRequest request = decodeRequest(QStringLiteral("late.png"));
        DecoderProcess process(DecodingAllowance::whenConverted);
        QVERIFY(process.ask(opened.fd(), request).picture); // started, then idle
        const QSet<int> before = eventDescriptors();
        std::stop_source stop;
        // Asks for the picture on a thread of its own, of the decoders held idle: once the request
        // waits whole and that thread waits in poll(2) for the answer, `meanwhile` is given the answer
        // to come, then the decoders are let go. Whether that moment came, and the answer.
        const auto askWhileHeld = [&](const std::function<void(std::future<PictureAnswer>&)>& meanwhile) {
            std::vector<test::HeldDecoder> held = test::HeldDecoder::holdIdle();
            std::atomic<pid_t> asking = 0;
            std::future<PictureAnswer> asked = std::async(std::launch::async, [&] {
                asking = ::gettid();
                return process.ask(opened.fd(), request, stop.get_token());
            });
            // The request whole first: a poll seen after it is the receiving's.
            const auto awaited = [&] {
                const bool whole =
                    std::any_of(held.cbegin(), held.cend(),
                                [](const test::HeldDecoder& decoder) { return decoder.hasRequestWaiting(); });
                return whole && asking != 0 && waitsInPoll(asking);
            };
            const QDeadlineTimer deadline(60000);
            bool seen = false;
            while (!(seen = awaited()) && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (seen)
                meanwhile(asked);
            for (test::HeldDecoder& decoder : held)
                decoder.release();
            return std::make_pair(seen, asked.get());
        };

        QSet<int> receiving;
        const auto [firstAwaited, first] =
            askWhileHeld([&](std::future<PictureAnswer>&) { receiving = eventDescriptors() - before; });
        QVERIFY2(firstAwaited, "the first request never waited whole for a held decoder");
        QVERIFY(first.picture);
        QCOMPARE(receiving.size(), 1);
        const int closed = *receiving.begin();
        const QString victimPath = tree.path() + QStringLiteral("/victim");
        const int made =
            ::open(QFile::encodeName(victimPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(made >= 0);
        // Opened as the lowest number free, or put there.
        const bool taken = made == closed || (::fcntl(closed, F_GETFD) < 0 && ::dup2(made, closed) == closed);
        if (made != closed)
            ::close(made);
        QVERIFY(taken);
        const auto victim = qScopeGuard([closed] { ::close(closed); });

        bool ended = false;
        const auto [secondAwaited, second] = askWhileHeld([&](std::future<PictureAnswer>& asked) {
            stop.request_stop();
            ended = asked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        });
        QVERIFY2(secondAwaited, "the second request never waited whole for a held decoder");
        QVERIFY2(ended, "still under way 10 s after the stop");
        QCOMPARE(QFileInfo(victimPath).size(), 0);
        QVERIFY(!second.picture);
        QCOMPARE(second.failure, PictureAnswer::Failure::stopped);
    }

    // An idle decoder process ends after its idle time, rather than stay beside the program.
    void idleDecoderEnds()
    {
        DecoderProcesses::setIdleTime(std::chrono::milliseconds(300));
        const QString path = tree.file("idle.jpg", test::encodedImage(test::quadrants(640, 480), "jpeg"));
        QVERIFY(readImageFile(path, 100));
        QTRY_COMPARE_WITH_TIMEOUT(decoderProcesses(), QList<qint64>(), 10000);
        DecoderProcesses::setIdleTime(DecoderProcesses::idleTime);
        // And the next picture starts one anew.
        QVERIFY(readImageFile(path, 100));
    }
};

QTEST_GUILESS_MAIN(DecoderProcessTest)
#include "tst_decoder_process.moc"
