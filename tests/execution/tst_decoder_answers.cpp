#include "ChildProcess.h"
#include "ProcessMemory.h"
#include "execution/images/DecoderProcess.h"
#include "execution/images/DecoderProcesses.h"
#include "execution/images/DecodingAllowance.h"
#include "platform/PluginLibrary.h"
#include "platform/RegularFile.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace quorvane;
using test::ProcessMemory;

Q_DECLARE_METATYPE(PictureAnswer::Failure)

// What this process believes of a decoder process, which runs the decoders that hostile files attack:
// only what it asked for. A fake decoder program, alone in the folder where the decoder is looked for,
// answers as its "mode" file tells.
class DecoderAnswersTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString fake() const { return m_folder.filePath(QStringLiteral("quorvane-decode-pictures")); }

    void tell(const QByteArray& mode)
    {
        QFile file(m_folder.filePath(QStringLiteral("mode")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(mode) == mode.size());
    }

    // A new file each time: a start that failed is tried again at once once the program is replaced.
    void placeFake()
    {
        QFile::remove(fake());
        QVERIFY(QFile::copy(QStringLiteral(QUORVANE_FAKE_DECODER), fake()));
        QVERIFY(QFile::setPermissions(fake(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    PictureAnswer ask(std::optional<int> side, qint64 allowance, bool wantMetadata = false,
                      PictureRequest::Kind kind = PictureRequest::Kind::decode)
    {
        const platform::RegularFile opened =
            platform::RegularFile::open(m_folder.filePath(QStringLiteral("mode")));
        PictureRequest request;
        request.kind = kind;
        request.name = QStringLiteral("photo.png");
        request.maxPixelSide = side;
        request.wantMetadata = wantMetadata;
        request.mostBytes = allowance;
        return DecoderProcesses::ask(opened.fd(), request, allowance);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        platform::PluginLibrary::addFolder(m_folder.path());
        placeFake();
    }

    // A picture larger than the side asked or than the allowance, pixels in a file that is larger or
    // shorter than they are, not sealed against writes, or of no format there is, metadata not asked
    // for or past its bound (the process that writes the copy parses it), a colour table said to hold
    // more colours than there are: refused, the decoder ended, and this process has neither mapped nor
    // reserved what it was told (a sparse file of gigabytes costs the decoder nothing and this process
    // all of it once its pages are taken).
    void answersBeyondTheRequestRefused_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("side"); // 0: none asked
        QTest::addColumn<bool>("metadata");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as asked") << QByteArray("64x48 -1 1 4") << 0 << false << true;
        QTest::newRow("within the side asked") << QByteArray("1600x1200 -1 1 4") << 1600 << false << true;
        QTest::newRow("larger than the side asked")
            << QByteArray("3200x2400 -1 1 4") << 1600 << false << false;
        QTest::newRow("past the allowance and the side")
            << QByteArray("16384x49152 -1 1 4") << 1600 << false << false;
        QTest::newRow("past the allowance") << QByteArray("16384x8192 -1 1 4") << 0 << false << false;
        QTest::newRow("sparse file of 4 GiB") << QByteArray("64x48 4294967296 1 4") << 0 << false << false;
        QTest::newRow("file shorter than its pixels")
            << QByteArray("640x480 4096 1 4") << 0 << false << false;
        QTest::newRow("not sealed against writes") << QByteArray("640x480 -1 0 4") << 0 << false << false;
        QTest::newRow("no format there is") << QByteArray("64x48 -1 1 0") << 0 << false << false;
        const QByteArray bounds = QByteArray("exif=%1 xmp=%2 iptc=%3")
                                      .replace("%1", QByteArray::number(ImageMetadata::mostExifBytes))
                                      .replace("%2", QByteArray::number(ImageMetadata::mostXmpBytes))
                                      .replace("%3", QByteArray::number(ImageMetadata::mostIptcBytes));
        QTest::newRow("metadata at its bounds") << "64x48 -1 1 4 " + bounds << 0 << true << true;
        QTest::newRow("metadata not asked for")
            << QByteArray("64x48 -1 1 4 exif=4096") << 0 << false << false;
        for (const auto& [part, most] :
             {std::pair("exif", ImageMetadata::mostExifBytes), std::pair("xmp", ImageMetadata::mostXmpBytes),
              std::pair("iptc", ImageMetadata::mostIptcBytes)}) {
            QTest::addRow("%s a byte past its bound", part)
                << "64x48 -1 1 4 " + QByteArray(part) + '=' + QByteArray::number(most + 1) << 0 << true
                << false;
        }
        QTest::newRow("EXIF of 40 MiB") << QByteArray("64x48 -1 1 4 exif=41943040") << 0 << true << false;
        QTest::newRow("colour table of 2³² - 1 colours")
            << QByteArray("64x48 -1 1 3 colours=4294967295") << 0 << false << false;
    }

    void answersBeyondTheRequestRefused()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, side);
        QFETCH(bool, metadata);
        QFETCH(bool, accepted);
        tell(mode);
        QVERIFY(ProcessMemory::resetPeak(::getpid()));
        const qint64 before = ProcessMemory::of(::getpid(), "VmHWM");
        const qint64 reservedBefore = ProcessMemory::of(::getpid(), "VmPeak");
        const PictureAnswer answer =
            ask(side > 0 ? std::optional(side) : std::nullopt, DecodingAllowance::whenLookedAt, metadata);
        const qint64 grown = ProcessMemory::of(::getpid(), "VmHWM") - before;
        const qint64 reserved = ProcessMemory::of(::getpid(), "VmPeak") - reservedBefore;
        if (accepted) {
            QVERIFY2(answer.picture, qPrintable(QStringLiteral("failure %1").arg(int(answer.failure))));
            const QList<QByteArray> size = mode.split(' ').value(0).split('x');
            QCOMPARE(answer.picture->image.size(), QSize(size.value(0).toInt(), size.value(1).toInt()));
            if (metadata) {
                QCOMPARE(answer.picture->metadata.exif.size(), ImageMetadata::mostExifBytes);
                QCOMPARE(answer.picture->metadata.xmp.size(), ImageMetadata::mostXmpBytes);
                QCOMPARE(answer.picture->metadata.iptc.size(), ImageMetadata::mostIptcBytes);
            }
            return;
        }
        QVERIFY(!answer.picture);
        QCOMPARE(answer.failure, PictureAnswer::Failure::decoderEnded);
        QVERIFY2(grown < (qint64(64) << 20), qPrintable(QString::number(grown)));
        QVERIFY2(reserved < (qint64(1) << 30), qPrintable(QString::number(reserved)));
    }

    // A decoder that takes a request for a picture's declared size and never answers (stopped, or
    // working a heavy file) holds its caller no longer than a declared size may take, and is ended.
    void declaredSizeEndsAtItsDeadline()
    {
        placeFake();
        tell("silent");
        const QList<qint64> running = test::ChildProcess::runningNamed("quorvane-decode");
        QElapsedTimer waited;
        waited.start();
        const PictureAnswer answer =
            ask(std::nullopt, DecodingAllowance::whenLookedAt, false, PictureRequest::Kind::declare);
        const qint64 elapsed = waited.elapsed();
        QCOMPARE(answer.failure, PictureAnswer::Failure::timedOut);
        QCOMPARE(answer.declared, std::nullopt);
        const qint64 limit = DecoderProcess::declareLimit.count();
        QVERIFY2(elapsed >= limit - 100 && elapsed < limit + 3000, qPrintable(QString::number(elapsed)));
        QCOMPARE(test::ChildProcess::runningNamed("quorvane-decode"), running);
    }

    // A decoder that is missing, ends at its start or never becomes ready: the caller is told there is
    // no decoder (not that its file is unreadable), why is logged, and the requests that follow are
    // told at once rather than each waiting for a start that has just failed.
    void startFailuresAreToldAtOnce_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("ends at its start") << QByteArray("crash");
        QTest::newRow("never ready") << QByteArray("hang");
    }

    void startFailuresAreToldAtOnce()
    {
        QFETCH(QByteArray, mode);
        tell(mode);
        if (mode.isEmpty())
            QVERIFY(QFile::remove(fake()));
        else
            placeFake();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("picture decoder could not be started")));
        QCOMPARE(ask(std::nullopt, DecodingAllowance::whenLookedAt).failure,
                 PictureAnswer::Failure::noDecoder);
        QElapsedTimer again;
        again.start();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ask(std::nullopt, DecodingAllowance::whenLookedAt).failure,
                     PictureAnswer::Failure::noDecoder);
        QVERIFY2(again.elapsed() < 1000, qPrintable(QString::number(again.elapsed())));
    }
};

QTEST_GUILESS_MAIN(DecoderAnswersTest)
#include "tst_decoder_answers.moc"
