#include "TempTree.h"
#include "ZipWriter.h"
#include "execution/FileFailure.h"
#include "execution/spreadsheets/ZipArchive.h"

#include <QRandomGenerator>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quorvane;
using test::TempTree;
using test::ZipWriter;

namespace {

QByteArray compressible(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; bytes.size() < size; ++i)
        bytes.append(QByteArray::number(i)).append(i % 7 ? " cellule;" : "\n");
    bytes.truncate(size);
    return bytes;
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(5);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

ZipArchive::Entry only(const ZipArchive& archive)
{
    if (archive.entries().size() != 1)
        qFatal("expected one entry");
    return archive.entries().first();
}

// An end record alone: an archive without entries.
QByteArray endRecord(quint16 count = 0, quint32 centralOffset = 0, quint16 commentLength = 0)
{
    QByteArray record("PK\x05\x06", 4);
    record.append(QByteArray(4, '\0'));
    record.append(char(count & 0xFF)).append(char(count >> 8));
    record.append(char(count & 0xFF)).append(char(count >> 8));
    record.append(QByteArray(4, '\0'));
    for (int shift = 0; shift < 32; shift += 8)
        record.append(char((centralOffset >> shift) & 0xFF));
    record.append(char(commentLength & 0xFF)).append(char(commentLength >> 8));
    return record;
}

} // namespace

class ZipTest : public QObject
{
    Q_OBJECT
private slots:
    void contents_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("content");
        for (const int method : {0, 8}) {
            const char* kind = method ? "deflated" : "stored";
            QTest::addRow("%s empty", kind) << method << QByteArray();
            QTest::addRow("%s small", kind) << method << QByteArray("bonjour\n");
            QTest::addRow("%s 3 MB text", kind) << method << compressible(3 << 20);
            QTest::addRow("%s 300 kB noise", kind) << method << noise(300'000);
        }
    }
    void contents()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, content);
        ZipWriter::Entry entry;
        entry.name = "dossier/fichier.txt";
        entry.content = content;
        entry.method = quint16(method);
        const ZipArchive archive(ZipWriter().add(entry).archive());
        const ZipArchive::Entry listed = only(archive);
        QCOMPARE(listed.name, QString("dossier/fichier.txt"));
        QCOMPARE(listed.method, quint16(method));
        QVERIFY(!listed.isEncrypted);
        QCOMPARE(archive.contents(listed, content.size() + 1), content);
        // A limit of exactly the content's size returns it whole, and checks it.
        QCOMPARE(archive.contents(listed, content.size()), content);
    }

    void limits()
    {
        const QByteArray ten("0123456789");
        const QByteArray big = compressible(1 << 20);
        const ZipArchive archive(ZipWriter().stored("s", ten).deflated("d", big).archive());
        const ZipArchive::Entry stored = archive.entries().at(0);
        const ZipArchive::Entry deflated = archive.entries().at(1);
        QCOMPARE(archive.contents(stored, 4), QByteArray("0123"));
        QCOMPARE(archive.contents(stored, 0), QByteArray());
        QCOMPARE(archive.contents(stored, -5), QByteArray());
        QCOMPARE(archive.contents(deflated, 1000), big.first(1000));
        QCOMPARE(archive.contents(deflated, big.size() - 1), big.first(big.size() - 1));
        QCOMPARE(archive.contents(deflated, 0), QByteArray());
    }

    // A small entry that inflates far past the limit is cut there, quickly and without the memory of
    // its whole content, even when its recorded size lies.
    void inflationBomb()
    {
        ZipWriter::Entry bomb;
        bomb.name = "bomb";
        bomb.content = QByteArray(100 << 20, 'A');
        bomb.data = ZipWriter::rawDeflate(bomb.content, 9);
        QVERIFY(bomb.data->size() < 300'000);
        bomb.content = "tiny"; // the recorded sizes say 4 bytes
        const ZipArchive archive(ZipWriter().add(bomb).archive());
        const QByteArray cut = archive.contents(only(archive), 1 << 20);
        QCOMPARE(cut.size(), 1 << 20);
        QVERIFY(cut.count('A') == cut.size());
    }

    void emptyArchive()
    {
        QVERIFY(ZipArchive(endRecord()).entries().isEmpty());
        QVERIFY(ZipArchive(ZipWriter().archive("un commentaire")).entries().isEmpty());
    }

    void endRecordSearch()
    {
        const QByteArray archive = ZipWriter().stored("a", "x").archive();
        QCOMPARE(ZipArchive(archive + QByteArray(65535, 'c')).entries().size(), 1);
        // One byte further from the end than a comment can reach: not found.
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, ZipArchive(archive + QByteArray(65536, 'c')));
        // An end signature inside the comment sits higher and wins: this one lists no entry.
        QVERIFY(ZipArchive(archive + QByteArray(100, 'c') + endRecord()).entries().isEmpty());
    }

    void names()
    {
        const ZipArchive archive(ZipWriter()
                                     .stored("caf\xc3\xa9.txt", "1")
                                     .stored("bad\xff\xfe.txt", "2")
                                     .stored("../../etc/passwd", "3")
                                     .stored("same", "4")
                                     .stored("same", "5")
                                     .archive());
        QStringList names;
        for (const ZipArchive::Entry& entry : archive.entries())
            names.append(entry.name);
        QCOMPARE(names.at(0), QStringLiteral(u"café.txt"));
        QVERIFY(names.at(1).startsWith(u"bad\uFFFD"));
        QVERIFY(names.at(1).endsWith(u"\uFFFD.txt"));
        // A name that climbs out of a folder is only a name: nothing is ever extracted to the disk.
        QCOMPARE(names.at(2), QString("../../etc/passwd"));
        QCOMPARE(archive.contents(archive.entries().at(2), 10), QByteArray("3"));
        QCOMPARE(names.mid(3), (QStringList{"same", "same"}));
        QCOMPARE(archive.contents(archive.entries().at(4), 10), QByteArray("5"));
    }

    void localExtraFieldDiffers()
    {
        ZipWriter::Entry entry;
        entry.name = "x.xml";
        entry.content = "<a/>";
        entry.localExtra = QByteArray(37, '\x01');
        entry.centralExtra = QByteArray(4, '\x02');
        const ZipArchive archive(ZipWriter().add(entry).archive());
        QCOMPARE(archive.contents(only(archive), 100), QByteArray("<a/>"));
    }

    void unreadableEntries_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<qint64>("limit");
        auto entry = [](int method, const QByteArray& content) {
            ZipWriter::Entry e;
            e.name = "e";
            e.content = content;
            e.method = quint16(method);
            return e;
        };
        ZipWriter::Entry encrypted = entry(8, "secret");
        encrypted.encrypted = true;
        QTest::newRow("encrypted, data intact") << ZipWriter().add(encrypted).archive() << qint64(100);
        QTest::newRow("bzip2") << ZipWriter().add(entry(12, "bz")).archive() << qint64(100);

        const QByteArray text = compressible(50'000);
        ZipWriter::Entry corrupt = entry(8, text);
        corrupt.data = ZipWriter::rawDeflate(text);
        (*corrupt.data)[corrupt.data->size() / 2] = char(~(*corrupt.data)[corrupt.data->size() / 2]);
        (*corrupt.data)[3] = char(0xFF);
        QTest::newRow("corrupt deflate stream") << ZipWriter().add(corrupt).archive() << qint64(1 << 20);
        ZipWriter::Entry junk = entry(8, "abc");
        junk.data = QByteArray("\xff\xff\xff\xff", 4);
        QTest::newRow("deflate stream of junk") << ZipWriter().add(junk).archive() << qint64(100);
        ZipWriter::Entry truncated = entry(8, text);
        truncated.data = ZipWriter::rawDeflate(text).first(1000);
        QTest::newRow("deflate stream cut short") << ZipWriter().add(truncated).archive() << qint64(1 << 20);

        ZipWriter::Entry wrongStored = entry(0, "contenu");
        wrongStored.crc = 12345;
        QTest::newRow("stored, checksum mismatch") << ZipWriter().add(wrongStored).archive() << qint64(100);
        ZipWriter::Entry wrongDeflated = entry(8, text);
        wrongDeflated.crc = ZipWriter::crc32(text) ^ 1;
        QTest::newRow("deflated, checksum mismatch")
            << ZipWriter().add(wrongDeflated).archive() << qint64(1 << 20);
        QTest::newRow("deflated at the limit, checksum mismatch")
            << ZipWriter().add(wrongDeflated).archive() << qint64(text.size());
        ZipWriter::Entry emptyWithChecksum = entry(8, "");
        emptyWithChecksum.data = QByteArray();
        emptyWithChecksum.crc = 7;
        QTest::newRow("empty stream, checksum of content")
            << ZipWriter().add(emptyWithChecksum).archive() << qint64(100);

        QByteArray badLocal = ZipWriter().stored("e", "x").archive();
        badLocal[0] = 'Q';
        QTest::newRow("local header signature") << badLocal << qint64(100);
        ZipWriter::Entry overlong = entry(0, "abc");
        overlong.data = "abc";
        QByteArray pastEnd = ZipWriter().add(overlong).archive();
        pastEnd[18] = char(0x7f); // compressed size in the local header is not read
        const qsizetype central = pastEnd.indexOf("PK\x01\x02");
        pastEnd[central + 20] = char(0xff); // compressed size in the central record
        pastEnd[central + 21] = char(0xff);
        QTest::newRow("data past the end") << pastEnd << qint64(100);
        QByteArray headerPastEnd = ZipWriter().stored("e", "x").archive();
        const qsizetype record = headerPastEnd.indexOf("PK\x01\x02");
        headerPastEnd[record + 42] = char(0xf0);
        headerPastEnd[record + 45] = char(0x7f);
        QTest::newRow("local header past the end") << headerPastEnd << qint64(100);
    }
    void unreadableEntries()
    {
        QFETCH(QByteArray, archive);
        QFETCH(qint64, limit);
        const ZipArchive zip(archive);
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, zip.contents(only(zip), limit));
    }

    // A result cut at the limit is a prefix whose checksum cannot be known; a stored entry read whole
    // is checked.
    void checksumOfCutResults()
    {
        ZipWriter::Entry entry;
        entry.name = "e";
        entry.content = "0123456789";
        entry.method = 0;
        entry.crc = 1;
        const ZipArchive archive(ZipWriter().add(entry).archive());
        QCOMPARE(archive.contents(only(archive), 4), QByteArray("0123"));
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, archive.contents(only(archive), 10));
    }

    void malformedDirectories_data()
    {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray good =
            ZipWriter().stored("a.txt", "alpha").deflated("b.txt", compressible(5000)).archive();
        const qsizetype central = good.indexOf("PK\x01\x02");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("21 bytes") << endRecord().first(21);
        QTest::newRow("no end record") << QByteArray(1000, 'z');
        QByteArray badSignature = good;
        badSignature[central + 1] = 'X';
        QTest::newRow("central signature") << badSignature;
        QByteArray farOffset = good;
        farOffset[farOffset.size() - 5] = char(0x40);
        QTest::newRow("central offset past the end") << farOffset;
        QByteArray moreEntries = good;
        moreEntries[moreEntries.size() - 12] = char(9);
        QTest::newRow("more entries than records") << moreEntries;
        QByteArray longName = good;
        longName[central + 28] = char(0xff);
        longName[central + 29] = char(0xff);
        QTest::newRow("name past the end") << longName;
        QTest::newRow("not an archive") << QByteArray("PK\x03\x04 this is not a zip file at all, really");
    }
    void malformedDirectories()
    {
        QFETCH(QByteArray, archive);
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, ZipArchive{archive});
    }

    // Every truncation of an archive is refused or read without a crash; those that keep the
    // directory still check what they hand out.
    void truncations()
    {
        const QByteArray text = compressible(3000);
        const QByteArray good = ZipWriter().stored("a", "stored bytes").deflated("b", text).archive("note");
        for (qsizetype length = 0; length < good.size(); ++length) {
            try {
                const ZipArchive archive(good.first(length));
                for (const ZipArchive::Entry& entry : archive.entries()) {
                    try {
                        const QByteArray bytes = archive.contents(entry, 1 << 20);
                        QVERIFY(bytes == "stored bytes" || bytes == text);
                    } catch (const ZipArchive::Unreadable&) {
                    }
                }
            } catch (const ZipArchive::Unreadable&) {
            }
        }
        // Cut from the front, every offset is wrong.
        for (qsizetype cut = 1; cut < 200; ++cut) {
            try {
                const ZipArchive archive(good.sliced(cut));
                for (const ZipArchive::Entry& entry : archive.entries())
                    QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, archive.contents(entry, 1 << 20));
            } catch (const ZipArchive::Unreadable&) {
            }
        }
    }

    void files()
    {
        TempTree tree;
        const QString path = ZipWriter().deflated("x", "contenu").write(tree.path("a.zip"));
        const ZipArchive archive = ZipArchive::fromFile(path);
        QCOMPARE(archive.contents(only(archive), 100), QByteArray("contenu"));
        QCOMPARE(archive.size(), QFileInfo(path).size());

        try {
            ZipArchive::fromFile(tree.path("absent.zip"));
            QFAIL("a missing file was read");
        } catch (const FileFailure& failure) {
            QCOMPARE(failure.reason, FailureReason(FailureReason::Kind::sourceMissing));
        }
        try {
            ZipArchive::fromFile(tree.folder("dossier.zip"));
            QFAIL("a folder was read");
        } catch (const FileFailure& failure) {
            QCOMPARE(failure.reason, FailureReason::other(EISDIR));
        }
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, ZipArchive::fromFile(tree.file("vide.zip", "")));
        // A named pipe with a workbook's name is refused at once instead of waiting for a writer.
        const QString pipe = tree.path("classeur.xlsx");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, ZipArchive::fromFile(pipe));
    }

    // An archive read from its file gives what the same bytes give in memory, also through a long
    // comment and a directory larger than one read of the file.
    void fileAgreesWithMemory()
    {
        TempTree tree;
        ZipWriter writer;
        for (int i = 0; i < 4000; ++i)
            writer.stored("dossier/" + QByteArray(60, 'n') + QByteArray::number(i), QByteArray::number(i));
        writer.deflated("texte", compressible(3 << 20)).stored("bruit", noise(700'000));
        const QByteArray bytes = writer.archive(QByteArray(60'000, 'c'));
        const ZipArchive inMemory(bytes);
        const ZipArchive onDisk = ZipArchive::fromFile(tree.file("a.zip", bytes));
        QCOMPARE(onDisk.entries(), inMemory.entries());
        QCOMPARE(onDisk.size(), bytes.size());
        for (const qsizetype i : {qsizetype(0), qsizetype(3999), qsizetype(4000), qsizetype(4001)}) {
            const ZipArchive::Entry& entry = onDisk.entries().at(i);
            QCOMPARE(onDisk.contents(entry, 10 << 20), inMemory.contents(entry, 10 << 20));
            QCOMPARE(onDisk.contents(entry, 1000), inMemory.contents(entry, 1000));
        }
        // The archive keeps reading the file it opened when another takes its name.
        QVERIFY(QFile::remove(tree.path("a.zip")));
        tree.file("a.zip", "autre chose");
        QCOMPARE(onDisk.contents(onDisk.entries().at(4000), 10 << 20), compressible(3 << 20));
    }

    // A small archive is read whole when opened: what happens to the file afterwards changes
    // nothing of what its entries give.
    void smallArchiveIsReadWhenOpened()
    {
        TempTree tree;
        const QByteArray content = compressible(20000);
        const QString path =
            tree.file("a.zip", ZipWriter().deflated("b", content).stored("c", "fin").archive());
        const ZipArchive archive = ZipArchive::fromFile(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(10));
        file.close();
        QCOMPARE(archive.contents(archive.entries().at(0), 1 << 20), content);
        QCOMPARE(archive.contents(archive.entries().at(1), 1 << 20), QByteArray("fin"));
    }

    // A file cut or changed while its entries are read gives Unreadable, never other content.
    void fileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("cut inside the entry being read") << "cut" << qint64(10 << 20);
        QTest::newRow("cut before the entry is opened") << "cut first" << qint64(10 << 20);
        QTest::newRow("bytes changed, read whole") << "bytes" << qint64(10 << 20);
        QTest::newRow("bytes changed past a cut result") << "bytes" << qint64(1000);
        QTest::newRow("grown") << "grown" << qint64(1000);
    }
    void fileChangedWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(qint64, limit);
        TempTree tree;
        const QByteArray content = noise(2 << 20);
        const QString path =
            tree.file("a.zip", ZipWriter().deflated("b", content).stored("c", "fin").archive());
        const ZipArchive archive = ZipArchive::fromFile(path);
        const ZipArchive::Entry entry = archive.entries().first();
        const auto alter = [&] {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (change.startsWith("cut")) {
                QVERIFY(file.resize(entry.compressedSize / 2));
            } else if (change == "bytes") {
                QVERIFY(file.seek(entry.compressedSize * 3 / 4));
                const QByteArray original = file.peek(16);
                QVERIFY(file.write(QByteArray(16, 'x')) == 16 && original != QByteArray(16, 'x'));
            } else {
                QVERIFY(file.seek(file.size()));
                file.write("plus");
            }
            file.close();
            // A clock too coarse to see the change must not hide it.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        };
        if (change == "cut first") {
            alter();
            QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, archive.contents(entry, limit));
            return;
        }
        ZipArchive::EntryReader reader(archive, entry);
        QByteArray first(4096, Qt::Uninitialized);
        first.resize(reader.read(first.data(), first.size()));
        QVERIFY(content.startsWith(first));
        alter();
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, archive.contents(entry, limit));
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, [&] {
            QByteArray rest(1 << 20, Qt::Uninitialized);
            while (reader.read(rest.data(), rest.size()) > 0) {
            }
        }());
    }
};

QTEST_GUILESS_MAIN(ZipTest)
#include "tst_zip.moc"
