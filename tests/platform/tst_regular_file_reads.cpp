#include "TempTree.h"
#include "Watchdog.h"
#include "platform/RegularFileReads.h"

#include <QDir>
#include <QtTest>
#include <fcntl.h>
#include <vector>

using namespace quorvane;
using platform::RegularFileReads;
using test::TempTree;
using Special = TempTree::Special;
using Way = RegularFileReads::Way;

Q_DECLARE_METATYPE(RegularFileReads::Way)

class RegularFileReadsTest : public QObject
{
    Q_OBJECT

private slots:
    // Batches mixing files and every item that must not be read: both ways give the same answers
    // as RegularFile and a plain read, and leave no descriptor open.
    void readsRegularFilesOnly_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<int>("flags");
        QTest::newRow("batched") << Way::batched << 0;
        QTest::newRow("batched, links not followed") << Way::batched << O_NOFOLLOW;
        QTest::newRow("one by one") << Way::oneByOne << 0;
        QTest::newRow("one by one, links not followed") << Way::oneByOne << O_NOFOLLOW;
    }
    void readsRegularFilesOnly()
    {
        QFETCH(Way, way);
        QFETCH(int, flags);
        RegularFileReads reader(flags, way);
        if (way == Way::batched && !reader.isBatched())
            QSKIP("the kernel offers no io_uring here");
        QCOMPARE(reader.isBatched(), way == Way::batched);

        TempTree tree;
        const QByteArray text("%PDF-1.4 twenty bytes");
        const QString file = tree.file("real.pdf", text);
        tree.file("empty", "");
        tree.link("link", file);
        tree.folder("folder");
        tree.special(Special::namedPipe, "pipe");
        tree.special(Special::socket, "socket");
        tree.special(Special::device, "device");
        // A file whose content is no longer in memory: a ring refuses to wait for the disk on a
        // non-blocking descriptor, the read is then finished waiting.
        const QByteArray evictedText = QByteArray("far from memory ").repeated(1024);
        {
            QFile evicted(tree.file("evicted", evictedText));
            QVERIFY(evicted.open(QIODevice::ReadOnly));
            QCOMPARE(::fdatasync(evicted.handle()), 0);
            QCOMPARE(::posix_fadvise(evicted.handle(), 0, 0, POSIX_FADV_DONTNEED), 0);
        }
        const QByteArray folder = QFile::encodeName(tree.path(""));
        const int folderFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folderFd >= 0);

        struct Case
        {
            const char* name;
            std::int64_t offset;
            size_t length;
            QByteArray expected; // null when refused
        };
        const bool follow = !(flags & O_NOFOLLOW);
        const std::vector<Case> cases{
            {"real.pdf", 0, 64, text},    // ends before the length
            {"real.pdf", 9, 6, "twenty"}, // from an offset, up to the length
            {"real.pdf", 30, 8, ""},      // past its end
            {"empty", 0, 16, ""},
            {"link", 0, 8, follow ? text.left(8) : QByteArray()},
            {"folder", 0, 16, {}},
            {"missing", 0, 16, {}},
            {"pipe", 0, 16, {}},
            {"socket", 0, 16, {}},
            {"device", 0, 16, {}},     // a link to /dev/zero, read without end
            {"real.pdf", 0, 3, "%PD"}, // the same file twice in one batch
            {"evicted", 0, 16384, evictedText},
        };
        QVERIFY(cases.size() > RegularFileReads::mostAtOnce); // more than one batch
        std::vector<std::vector<char>> buffers;
        std::vector<RegularFileReads::Read> reads;
        for (const Case& c : cases) {
            buffers.emplace_back(c.length);
            reads.push_back({folderFd, c.name, c.offset, c.length, buffers.back().data()});
        }
        const qsizetype descriptors = QDir("/proc/self/fd").count();
        {
            const test::Watchdog watchdog(std::chrono::seconds(5), "reading a batch of items");
            reader.read(reads);
        }
        QCOMPARE(QDir("/proc/self/fd").count(), descriptors);
        ::close(folderFd);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            const RegularFileReads::Read& read = reads[i];
            if (c.expected.isNull()) {
                QVERIFY2(read.count == -1, c.name);
                continue;
            }
            QVERIFY2(read.count == c.expected.size(), c.name);
            QCOMPARE(QByteArray(read.buffer, qsizetype(read.count)), c.expected);
            const QByteArray name(c.name);
            QCOMPARE(read.sizeAtOpening, name == "empty"     ? 0
                                         : name == "evicted" ? evictedText.size()
                                                             : text.size());
        }
    }
};

QTEST_GUILESS_MAIN(RegularFileReadsTest)
#include "tst_regular_file_reads.moc"
