#include "ChildProcess.h"
#include "ImageFiles.h"
#include "ProcessMemory.h"
#include "TempTree.h"
#include "TiffDirectory.h"
#include "execution/images/DecoderProcess.h"
#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageConversion.h"

#include <QHash>
#include <QImageReader>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace quorvane;
using test::TempTree;

namespace {

// What a decoder process holds: its own resident pages (anonymous and of files; the pages it shares
// are its memory files') and the memory files it holds open, mapped or not. -1 when gone.
qint64 wholeMemory(qint64 pid)
{
    const qint64 anonymous = test::ProcessMemory::of(pid, "RssAnon");
    const qint64 files = test::ProcessMemory::of(pid, "RssFile");
    const qint64 memoryFiles = test::ProcessMemory::memoryFiles(pid);
    return anonymous < 0 || files < 0 || memoryFiles < 0 ? -1 : anonymous + files + memoryFiles;
}

// The most any decoder process of this one grew by, sampled every millisecond while it lives,
// counted from what each held when the watch began (or when it was first seen), and the most threads
// one ran.
class MemoryWatch
{
public:
    MemoryWatch()
        : m_thread([this] {
            while (!m_done.load()) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    ~MemoryWatch() { finish(); }

    qint64 finish()
    {
        m_done.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return m_most;
    }

    // Once finished.
    qint64 mostThreads() const { return m_mostThreads; }

private:
    void sample()
    {
        for (const qint64 pid : test::ChildProcess::runningNamed(DecoderProcess::programName)) {
            const qint64 now = wholeMemory(pid);
            if (now < 0)
                continue;
            if (!m_start.contains(pid))
                m_start.insert(pid, now);
            m_most = std::max(m_most, now - m_start.value(pid));
            m_mostThreads = std::max(m_mostThreads, test::ProcessMemory::number(pid, "Threads"));
        }
    }

    std::atomic<bool> m_done{false};
    QHash<qint64, qint64> m_start;
    qint64 m_most = 0;
    qint64 m_mostThreads = 0;
    std::thread m_thread;
};

// A JPEG file whose EXIF block (an APP1 segment after the start of image) records the orientation.
QByteArray jpegWithOrientation(const QImage& image, int orientation)
{
    const QByteArray jpeg = test::encodedImage(image, "jpeg", 90);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + test::exifBlock(orientation, false);
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF)).append(exif);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

platform::UniformType jpegOutput()
{
    return imageOutputType("/x/result.jpg");
}

} // namespace

class DecoderMemoryTest : public QObject
{
    Q_OBJECT

    // The picture converted (side 0, whole, or reduced to `side` when converted is true) or read to
    // be looked at; its size as it came back, or an empty size when it was refused. `grown`: the most
    // the decoder process grew by meanwhile; `threads`: the most threads it ran. A small picture of
    // the same kind (`first`) is decoded before, so that the decoder process runs with its libraries
    // loaded when the watch begins.
    static QSize decode(const QString& name, const QByteArray& first, const QByteArray& data, int side,
                        bool converted, qint64& grown, qint64* threads = nullptr)
    {
        TempTree tree;
        const auto once = [&](const QByteArray& bytes) {
            const QString source = tree.file(name, bytes);
            const QString temporary = tree.path(QStringLiteral(".quorvane-1.partial"));
            QFile::remove(temporary);
            if (!converted) {
                const auto seen = readImageFile(source, side);
                return seen ? seen->size() : QSize();
            }
            try {
                convertImageFile(source, temporary, jpegOutput(),
                                 side > 0 ? std::optional(side) : std::nullopt);
            } catch (...) {
                return QSize();
            }
            return QImageReader(temporary).size();
        };
        once(first);
        MemoryWatch watch;
        const QSize size = once(data);
        grown = watch.finish();
        if (threads)
            *threads = watch.mostThreads();
        return size;
    }

private slots:
    // The decoders see 64 processors, however many the machine has: as the libraries count them
    // (the processors a process or thread may run on, the processors online), shown by a library
    // preloaded into the decoder process. OpenMP's threads ask for stacks of a gibibyte: OpenMP and
    // OpenJPEG read them from the environment the decoder process is started with.
    void initTestCase()
    {
        qputenv("QUORVANE_SHOWN_PROCESSORS", "64");
        qputenv("LD_PRELOAD", QUORVANE_SHOWN_PROCESSORS_LIBRARY);
        // The sanitizer's runtime then comes second among the libraries of an instrumented decoder.
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        qputenv("OMP_NUM_THREADS", "64");
        qputenv("OPJ_NUM_THREADS", "64");
        qputenv("OMP_STACKSIZE", "1G");
    }

    // Whatever a decoder makes fits in the one allowance of its process: the picture it returns is
    // made in the memory file that goes back, counted against the process's limit, never on its heap
    // and then copied into a file that no limit counts. A display window of 16000² over 2×2 pixels
    // comes out whole, the picture is reduced into its file, and turned upright into
    // another while the one decoded is held, never beside a third copy.
    void wholeMemoryWithinTheAllowance_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("side");       // 0: whole
        QTest::addColumn<bool>("converted"); // else looked at (384 MiB)
        QTest::addColumn<QSize>("expected");
        const QByteArray exr = test::sparseExrFile(64);
        QTest::newRow("OpenEXR, display window of 16000² over 2×2 pixels, converted")
            << "render.exr" << exr << test::sparseExrFile(16000) << 0 << true << QSize(16000, 16000);
        QTest::newRow("OpenEXR, display window of 10000² reduced to 8000, looked at")
            << "render.exr" << exr << test::sparseExrFile(10000) << 8000 << false << QSize(8000, 8000);
        QTest::newRow("JPEG of 15000×14000 turned by its orientation, converted")
            << "IMG_0001.jpg" << jpegWithOrientation(test::quadrants(64, 48), 6)
            << jpegWithOrientation(test::quadrants(15000, 14000), 6) << 0 << true << QSize(14000, 15000);
    }
    void wholeMemoryWithinTheAllowance()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, data);
        QFETCH(int, side);
        QFETCH(bool, converted);
        QFETCH(QSize, expected);
        qint64 grown = 0;
        QCOMPARE(decode(name, first, data, side, converted, grown), expected);
        const qint64 allowance =
            (converted ? DecodingAllowance::whenConverted : DecodingAllowance::whenLookedAt) +
            DecoderProcess::dataMargin;
        qInfo("the decoder process grew by %lld MiB", grown >> 20);
        QVERIFY2(grown <= allowance, qPrintable(QStringLiteral("%1 MiB").arg(grown >> 20)));
    }

    // An honest picture is accepted whatever the processors the machine shows: the threads the
    // decoders start, whose stacks the process's limit counts, are bounded. A medium-format raw file
    // of 151 megapixels converted, a 24-megapixel one read to be looked at (384 MiB), and a
    // 48-megapixel AVIF photograph looked at as the text extractor reads it (dav1d starts a thread for
    // each processor it sees).
    void picturesWhateverTheProcessors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("side"); // 0: converted, else looked at
        QTest::addColumn<QSize>("expected");
        const QByteArray raw =
            test::dngFile(test::quadrants(64, 48, QImage::Format_RGB888), qRgb(128, 128, 128), 1);
        QTest::newRow("151 MP raw, converted")
            << "IMG_0001.DNG" << raw
            << test::dngFile(test::quadrants(15000, 10000, QImage::Format_RGB888), qRgb(128, 128, 128), 1)
            << 0 << QSize(15000, 10000);
        QTest::newRow("24 MP raw, looked at")
            << "IMG_0001.DNG" << raw
            << test::dngFile(test::quadrants(6000, 4000, QImage::Format_RGB888), qRgb(128, 128, 128), 1)
            << 1600 << QSize(1600, 1067);
        QTest::newRow("48 MP AVIF, looked at")
            << "photo.avif" << test::imageDataFile("imagemagick-quadrants.avif")
            << test::imageDataFile("imagemagick-gradient-8000x6000.avif") << 4000 << QSize(4000, 3000);
    }
    void picturesWhateverTheProcessors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, data);
        QFETCH(int, side);
        QFETCH(QSize, expected);
        qint64 grown = 0;
        qint64 threads = 0;
        QCOMPARE(decode(name, first, data, side, side == 0, grown, &threads), expected);
        const qint64 allowance =
            (side == 0 ? DecodingAllowance::whenConverted : DecodingAllowance::whenLookedAt) +
            DecoderProcess::dataMargin;
        qInfo("the decoder process grew by %lld MiB and ran %lld threads", grown >> 20, threads);
        QVERIFY2(grown <= allowance, qPrintable(QStringLiteral("%1 MiB").arg(grown >> 20)));
        QVERIFY2(threads <= DecoderThreads::mostInProcess, qPrintable(QString::number(threads)));
    }
};

QTEST_GUILESS_MAIN(DecoderMemoryTest)
#include "tst_decoder_memory.moc"
