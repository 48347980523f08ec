#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/DuplicateFinder.h"
#include "core/Paths.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QtTest>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvane;
using test::FakeFileStatusReader;
using test::TempTree;

using Groups = QList<DuplicateFinder::Group>;

namespace {

const DuplicateFinder::IsCancelled never = [] { return false; };

// The search written the plain way: every candidate of a shared size hashed whole, one file after
// the other. The finder's shortcuts must give exactly these groups.
Groups plainGroups(const QList<Path>& files)
{
    struct Candidate
    {
        Path file;
        int position;
        double created;
    };
    QSet<QPair<quint64, quint64>> seen;
    std::map<qint64, QList<Candidate>> bySize;
    for (int i = 0; i < files.size(); ++i) {
        const auto st = fileStat(files[i]);
        if (!st || !st->isRegularFile() || st->size < 1 || st->dataless)
            continue;
        const QPair<quint64, quint64> identity{st->device, st->inode};
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        bySize[st->size].append({files[i], i, double(st->birthSeconds) + double(st->birthNanoseconds) / 1e9});
    }
    QList<QList<Candidate>> found;
    for (const auto& [size, members] : bySize) {
        if (members.size() < 2)
            continue;
        std::map<QByteArray, QList<Candidate>> byDigest;
        QList<QByteArray> order;
        for (const Candidate& c : members) {
            const auto digest = DuplicateFinder::digest(c.file, never);
            if (digest)
                byDigest[*digest].append(c);
        }
        for (const auto& [digest, group] : byDigest)
            if (group.size() >= 2)
                found.append(group);
    }
    const auto length = [](const QString& text) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int count = 0;
        while (finder.toNextBoundary() > 0)
            ++count;
        return count;
    };
    Groups result;
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const auto first = [](const QList<Candidate>& g) {
            int p = INT_MAX;
            for (const Candidate& c : g)
                p = std::min(p, c.position);
            return p;
        };
        return first(a) < first(b);
    });
    for (QList<Candidate>& group : found) {
        std::stable_sort(group.begin(), group.end(), [&](const Candidate& a, const Candidate& b) {
            const QString x = lastComponent(a.file).normalized(QString::NormalizationForm_C);
            const QString y = lastComponent(b.file).normalized(QString::NormalizationForm_C);
            return std::make_tuple(a.created, length(x), x.toUcs4()) <
                   std::make_tuple(b.created, length(y), y.toUcs4());
        });
        DuplicateFinder::Group files;
        for (const Candidate& c : group)
            files.append(c.file);
        result.append(files);
    }
    return result;
}

QByteArray pattern(qsizetype size, quint32 seed)
{
    QList<quint32> words((size + 3) / 4);
    QRandomGenerator(seed).fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), size);
}

platform::FileStatus regularStatus(qint64 size)
{
    platform::FileStatus st;
    st.mode = S_IFREG | 0644;
    st.size = size;
    st.device = 1;
    st.inode = quint64(size) * 7919u + 13u;
    return st;
}

} // namespace

class DuplicatesTest : public QObject
{
    Q_OBJECT
private slots:
    void digests()
    {
        TempTree tree;
        QCOMPARE(DuplicateFinder::digest(tree.file("abc", "abc"), never)->toHex(),
                 QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QCOMPARE(DuplicateFinder::digest(tree.file("empty", ""), never)->toHex(),
                 QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        const QByteArray big = pattern(3 * DuplicateFinder::chunkSize + 1, 7);
        const QString bigFile = tree.file("big", big);
        QCOMPARE(*DuplicateFinder::digest(bigFile, never),
                 QCryptographicHash::hash(big, QCryptographicHash::Sha256));
        // Through a link, as a file handle opens it.
        QCOMPARE(DuplicateFinder::digest(tree.link("to-big", bigFile), never),
                 DuplicateFinder::digest(bigFile, never));

        QVERIFY(!DuplicateFinder::digest(tree.path("missing"), never));
        QVERIFY(!DuplicateFinder::digest(tree.folder("folder"), never)); // opens, but cannot be read
        // Neither a named pipe without a writer nor an endless device holds the search up.
        const QString pipe = tree.path("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(!DuplicateFinder::digest(pipe, never));
        QVERIFY(!DuplicateFinder::digest("/dev/zero", never));

        // Asked before the first read and after each of the four chunks.
        int asked = 0;
        QVERIFY(DuplicateFinder::digest(bigFile, [&] { return ++asked > 5; }));
        QCOMPARE(asked, 5);
        asked = 0;
        QVERIFY(!DuplicateFinder::digest(bigFile, [&] { return ++asked == 3; }));
        QVERIFY(!DuplicateFinder::digest(bigFile, [] { return true; }));
    }

    void candidates()
    {
        TempTree tree;
        FakeFileStatusReader fake;
        const QString a = tree.file("a.txt", "same");
        const QString hardLink = tree.path("hard.txt");
        QCOMPARE(::link(QFile::encodeName(a).constData(), QFile::encodeName(hardLink).constData()), 0);
        // One file selected twice, or reached through a hard link: one candidate.
        QCOMPARE(DuplicateFinder::groups({a, a}, never), Groups{});
        QCOMPARE(DuplicateFinder::groups({a, hardLink}, never), Groups{});
        // Empty files never form a group.
        QCOMPARE(
            DuplicateFinder::groups({tree.file("e1", ""), tree.file("e2", ""), tree.file("e3", "")}, never),
            Groups{});
        // A link to an identical file is not a candidate; neither is a cloud-only file.
        QCOMPARE(DuplicateFinder::groups({a, tree.link("link.txt", a)}, never), Groups{});
        const QString cloud = tree.file("cloud.txt", "same");
        fake.dataless.insert(cloud);
        QCOMPARE(DuplicateFinder::groups({a, cloud}, never), Groups{});
        // Equal size, contents that differ at the start or at the very end.
        const QByteArray body = pattern(50000, 1);
        QByteArray lastDiffers = body;
        lastDiffers[body.size() - 1] = char(body.back() ^ 1);
        QByteArray firstDiffers = body;
        firstDiffers[0] = char(body[0] ^ 1);
        QCOMPARE(
            DuplicateFinder::groups(
                {tree.file("x", body), tree.file("y", lastDiffers), tree.file("z", firstDiffers)}, never),
            Groups{});
        // The hard link still counts once within a real group, the first occurrence staying.
        const QString b = tree.file("b.txt", "same");
        fake.birthSeconds.insert(a, 100);
        fake.birthSeconds.insert(b, 100);
        QCOMPARE(DuplicateFinder::groups({hardLink, b, a}, never), (Groups{{b, hardLink}}));
    }

    void keeperOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("births");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("shortest, then name")
            << QStringList{"a copy.txt", "a.txt", "b.txt"} << QList<int>{5, 5, 5}
            << QStringList{"a.txt", "b.txt", "a copy.txt"};
        QTest::newRow("born first wins") << QStringList{"a.txt", "zzz long name.txt"} << QList<int>{9, 3}
                                         << QStringList{"zzz long name.txt", "a.txt"};
        QTest::newRow("case-sensitive")
            << QStringList{"a.txt", "B.txt"} << QList<int>{1, 1} << QStringList{"B.txt", "a.txt"};
        // One user-perceived character, written as two code points.
        QTest::newRow("graphemes") << QStringList{"ab.txt", QString("e\u0301.txt")} << QList<int>{1, 1}
                                   << QStringList{QString("e\u0301.txt"), "ab.txt"};
        // Code points, not UTF-16 units: U+FF21 comes before U+1F600.
        QTest::newRow("code points") << QStringList{QString("\U0001F600.txt"), QString("\uFF21.txt")}
                                     << QList<int>{1, 1}
                                     << QStringList{QString("\uFF21.txt"), QString("\U0001F600.txt")};
        // Canonically equivalent names tie and keep the selection order.
        QTest::newRow("equivalent names keep order")
            << QStringList{"x/" + QString("\u00e9.txt"), "y/" + QString("e\u0301.txt")} << QList<int>{1, 1}
            << QStringList{"x/" + QString("\u00e9.txt"), "y/" + QString("e\u0301.txt")};
    }
    void keeperOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, births);
        QFETCH(QStringList, expected);
        TempTree tree;
        FakeFileStatusReader fake;
        QList<Path> files;
        for (int i = 0; i < names.size(); ++i) {
            files.append(tree.file(names[i], "identical"));
            fake.birthSeconds.insert(files.last(), births[i]);
        }
        DuplicateFinder::Group want;
        for (const QString& name : expected)
            want.append(tree.path(name));
        QCOMPARE(DuplicateFinder::groups(files, never), Groups{want});
    }

    // Both ways of reading files: io_uring batches, and file by file where it is not to be had.
    void groupOrderAndUnreadableMembers_data()
    {
        QTest::addColumn<bool>("inBatches");
        QTest::newRow("in batches") << true;
        QTest::newRow("file by file") << false;
    }
    void groupOrderAndUnreadableMembers()
    {
        QFETCH(bool, inBatches);
        const DuplicateFinder::Tuning tuning{0, 4096, 16384, inBatches};
        const auto groups = [&](const QList<Path>& files) {
            return DuplicateFinder::groups(files, never, tuning);
        };
        TempTree tree;
        FakeFileStatusReader fake;
        const QString x1 = tree.file("x1", "xxxx"), y1 = tree.file("y1", "yy");
        const QString x2 = tree.file("x2", "xxxx"), y2 = tree.file("y2", "yy");
        for (const QString& f : {x1, x2, y1, y2})
            fake.birthSeconds.insert(f, 1);
        // The y size is met first in a map, the x group still comes first.
        QCOMPARE(groups({x1, y1, x2, y2}), (Groups{{x1, x2}, {y1, y2}}));
        QCOMPARE(groups({y2, x1, y1, x2}), (Groups{{y1, y2}, {x1, x2}}));

        // A member that looks like a file of the right size but cannot be opened, or opens and
        // cannot be read, is left out; a group brought down to one member disappears.
        const QString gone = tree.path("gone");
        const QString folder = tree.folder("folder");
        fake.replaced.insert(gone, regularStatus(4));
        fake.replaced.insert(folder, regularStatus(2));
        QCOMPARE(groups({x1, gone, x2, y1, folder}), (Groups{{x1, x2}}));
        const QString x3 = tree.file("x3", "xxxx");
        fake.birthSeconds.insert(x3, 1);
        QCOMPARE(groups({gone, x3, x1}), (Groups{{x1, x3}}));
        // A regular file replaced by a named pipe after its status was read is left out too.
        const QString pipe = tree.path("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        fake.replaced.insert(pipe, regularStatus(4));
        QCOMPARE(groups({x1, pipe, x2}), (Groups{{x1, x2}}));
    }

    void cancellation_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("before anything, one thread") << 1 << 1;
        QTest::newRow("while hashing, one thread") << 1 << 12;
        QTest::newRow("before anything, four threads") << 4 << 1;
        QTest::newRow("while hashing, four threads") << 4 << 5;
    }
    void cancellation()
    {
        QFETCH(int, threads);
        QFETCH(int, cancelAt);
        TempTree tree;
        const QByteArray big = pattern(4 * DuplicateFinder::chunkSize, 3);
        const QList<Path> files{tree.file("a", big), tree.file("b", big), tree.file("c", "cc"),
                                tree.file("d", "cc")};
        QCOMPARE(DuplicateFinder::groups(files, never, {threads, 4096}).size(), 2);
        int asked = 0;
        QCOMPARE(DuplicateFinder::groups(files, [&] { return ++asked >= cancelAt; }, {threads, 4096}),
                 Groups{});
        // Nothing to read: the search ends without asking.
        asked = 0;
        QCOMPARE(DuplicateFinder::groups({files[0], files[2]}, [&] { return ++asked > 0; }), Groups{});
        QCOMPARE(asked, 0);
    }

    // The first-block comparison and the parallel reading give exactly the plain search's groups,
    // over a tree with twins, near-twins that differ at the first or last byte or in the middle,
    // links, empty files and repeated selections.
    void shortcutsGiveThePlainGroups_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("firstBlock");
        QTest::addColumn<int>("wholeBelow");
        QTest::addColumn<bool>("inBatches");
        QTest::newRow("one thread, one byte") << 1 << 1 << 0 << true;
        QTest::newRow("one thread, a page") << 1 << 4096 << 0 << true;
        QTest::newRow("four threads, a page") << 4 << 4096 << 0 << true;
        QTest::newRow("eight threads, a chunk") << 8 << int(DuplicateFinder::chunkSize) << 0 << true;
        // Small files read whole at once, larger ones block by block.
        QTest::newRow("one thread, one byte, small files whole") << 1 << 1 << 4097 << true;
        QTest::newRow("four threads, a page, small files whole") << 4 << 4096 << 65536 << true;
        // File by file, as where the kernel offers no io_uring.
        QTest::newRow("one thread, a page, file by file") << 1 << 4096 << 0 << false;
        QTest::newRow("four threads, a page, small files whole, file by file") << 4 << 4096 << 65536 << false;
    }
    void shortcutsGiveThePlainGroups()
    {
        QFETCH(int, threads);
        QFETCH(int, firstBlock);
        QFETCH(int, wholeBelow);
        QFETCH(bool, inBatches);
        if (!m_mixed)
            m_mixed = std::make_unique<MixedTree>();
        FakeFileStatusReader fake;
        fake.birthSeconds = m_mixed->births;
        const Groups expected = plainGroups(m_mixed->files);
        QVERIFY(expected.size() >= 10);
        QCOMPARE(DuplicateFinder::groups(m_mixed->files, never, {threads, firstBlock, wholeBelow, inBatches}),
                 expected);
    }

    // Files are opened relative to their folders, each opened once for the search, and past the
    // number of folders held open at once by their whole paths: the groups are the same.
    void manyFolders()
    {
        TempTree tree;
        QList<Path> files;
        for (int i = 0; i < 300; ++i) {
            const QByteArray content = QByteArray::number(1000000 + i);
            files.append(tree.file(QString("d%1/a").arg(i), content));
            files.append(tree.file(QString("d%1/copie de a").arg(i), content));
        }
        const Groups expected = plainGroups(files);
        QCOMPARE(expected.size(), 300);
        QCOMPARE(DuplicateFinder::groups(files, never), expected);
    }

private:
    struct MixedTree
    {
        TempTree tree;
        QList<Path> files;
        QHash<QString, qint64> births;

        MixedTree()
        {
            QRandomGenerator generator(42);
            const QList<qsizetype> sizes{1,    2,    100,   4095,
                                         4096, 4097, 20000, qsizetype(DuplicateFinder::chunkSize) + 3};
            int n = 0;
            for (qsizetype size : sizes) {
                const QByteArray base = pattern(size, quint32(size));
                for (int variant = 0; variant < 4; ++variant) {
                    QByteArray content = base;
                    if (variant == 1)
                        content[0] = char(content[0] ^ 0x55);
                    if (variant == 2)
                        content[size - 1] = char(content[size - 1] ^ 0x55);
                    if (variant == 3)
                        content[size / 2] = char(content[size / 2] ^ 0x55);
                    const int copies = 1 + int(generator.bounded(3));
                    for (int c = 0; c < copies; ++c) {
                        const QString file = tree.file(QString("d%1/f%2.bin").arg(n % 5).arg(n), content);
                        births.insert(file, generator.bounded(3));
                        files.append(file);
                        ++n;
                    }
                }
            }
            const QString hardLink = tree.path("hard.bin");
            if (::link(QFile::encodeName(files[3]).constData(), QFile::encodeName(hardLink).constData()) != 0)
                qFatal("cannot make a hard link");
            files.append({hardLink, tree.link("soft.bin", files[5]), tree.file("empty1", ""),
                          tree.file("empty2", ""), files[7], tree.folder("sub")});
            for (qsizetype i = files.size() - 1; i > 0; --i)
                files.swapItemsAt(i, qsizetype(generator.bounded(quint32(i + 1))));
        }
    };
    std::unique_ptr<MixedTree> m_mixed;
};

QTEST_GUILESS_MAIN(DuplicatesTest)
#include "tst_duplicates.moc"
