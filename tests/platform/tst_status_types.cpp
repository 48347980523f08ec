/*
 * Checks a file status reader against real files in temporary trees and against hand-filled statx
 * records, and a type registry against a table of extensions and identifiers. The batch calls are
 * judged by the single call: a list of paths goes in once, then each path is asked about alone,
 * and the two answers must be equal at the same position. The registry tests use no files; they
 * question static functions whose answers are kept between calls, so the order and the thread of
 * the questions are varied on purpose. The test that sets the immutable attribute skips itself
 * where that is refused.
 */
#include "TempTree.h"
#include "platform/FileStatus.h"
#include "platform/TypeRegistry.h"

#include <QHash>
#include <QtTest>
#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Sets or clears the immutable attribute (chattr +i); false where the file system or the rights
// refuse it.
bool setImmutable(const QString& path, bool on)
{
    // The flags are read and changed through a descriptor, and read access is enough for that, so
    // the file's content is never opened for writing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The ioctl replaces the whole set of flags. They are read first and written back with one bit
    // changed, so that the file's other attributes survive.
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Setting a flag that is already set, or clearing one that is not, writes the same value
        // back and still counts as done.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // True means that both the read and the write of the flags succeeded; a file system without
    // such flags already fails at the read.
    return done;
}
} // namespace

using namespace quorvane::platform;
using quorvane::test::TempTree;

class StatusTypesTest : public QObject
{
    Q_OBJECT
private slots:
    void status()
    {
        // The tree comes first in each test, so it outlives whatever looks into it.
        TempTree tree;
        const QString file = tree.file("f", "12345");
        const QString link = tree.link("l", file);
        const LinuxFileStatusReader reader;
        const auto st = reader.status(file);
        QVERIFY(st);
        QVERIFY(st->isRegularFile());
        // "12345" is five bytes, so the size is that of the content and not of the blocks on disk.
        QCOMPARE(st->size, 5);
        QVERIFY(!st->locked);
        QVERIFY(!st->dataless);
        QVERIFY(st->creationDate().isValid());
        QVERIFY(reader.status(link)->isSymbolicLink()); // not followed
        QVERIFY(reader.status(tree.path())->isDirectory());
        // A missing path gives an empty optional, so a caller has to test the result before using
        // it.
        QVERIFY(!reader.status(tree.path("missing")));
        QVERIFY(!reader.isPackage(tree.path()));
        // The empty braces zero the structure. The keyword struct is needed because stat is also
        // the name of a function.
        struct stat plain
        {
        };
        // The system's own answer is the reference for inode and device. The pair identifies a
        // file, so a mistake in putting the device number together from its parts would show here.
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &plain), 0);
        QCOMPARE(st->inode, quint64(plain.st_ino));
        QCOMPARE(st->device, quint64(plain.st_dev));
    }

    // Where the file system keeps no birth time the modification time stands for it; the immutable
    // attribute counts only when the record says it was asked for.
    void fromStatxRecords()
    {
        // All fields start at zero, so what is not set below, the attribute mask included, reads
        // as not reported.
        struct statx record
        {
        };
        record.stx_mode = S_IFREG | 0644;
        // Seconds and nanoseconds: 500000000 ns is half a second, so the time in milliseconds is
        // 1714644900 * 1000 + 500 = 1714644900500, the value expected further down.
        record.stx_mtime = {1714644900, 500000000, 0};
        // The birth time differs from the modification time, so the date that comes back tells
        // which of the two was used.
        record.stx_btime = {1700000000, 0, 0};
        record.stx_mask = STATX_BASIC_STATS | STATX_BTIME;
        record.stx_attributes = STATX_ATTR_IMMUTABLE;
        FileStatus st = LinuxFileStatusReader::fromStatx(record);
        QCOMPARE(st.creationDate(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        QVERIFY(!st.locked); // attribute not in the mask: unknown, not locked
        // The attribute bit itself has been set all along. Adding it to the mask is the one
        // change, and it turns the answer to locked.
        record.stx_attributes_mask = STATX_ATTR_IMMUTABLE;
        QVERIFY(LinuxFileStatusReader::fromStatx(record).locked);

        // The birth time stays in the record but loses its bit in the mask. The reader has to go
        // by the mask, or it would still answer 1700000000.
        record.stx_mask = STATX_BASIC_STATS;
        st = LinuxFileStatusReader::fromStatx(record);
        QCOMPARE(st.creationDate(), QDateTime::fromMSecsSinceEpoch(1714644900500, Qt::UTC));
        QCOMPARE(st.creationDate(), st.modificationDate());
    }

    // Many statuses read in one pass answer what one status at a time does, whatever the paths:
    // folders taken in turn, links, missing items and folders, paths that cannot be read relative to
    // a folder (a trailing slash, dot components, relative paths, the root, an empty path), and a
    // folder asked about often enough to be listed, with existing and missing names mixed.
    void statusesInOneReading_data()
    {
        // The flag chooses which of the two batch calls gets the list. The paths and the expected
        // answers are the same for both, so the call for mostly missing paths may differ in how it
        // works but not in its results.
        QTest::addColumn<bool>("mostlyMissing");
        QTest::newRow("statuses") << false;
        QTest::newRow("statuses of mostly missing paths") << true;
    }
    void statusesInOneReading()
    {
        QFETCH(bool, mostlyMissing);
        TempTree tree;
        const QString a = tree.file("a/one", "1");
        const QString b = tree.file("b/two", "22");
        const QString link = tree.link("a/link", b);
        // A link to a folder, used in the middle of a path below: a/folderLink/two has to reach
        // b/two, although a link at the end of a path is not followed.
        tree.link("a/folderLink", tree.path("b"));
        // The checks at the end use positions in this list: 3 is the link, 4 the file behind the
        // folder link, 5 and 6 the items of a missing folder. These first entries fill 0 to 15, so
        // a new one must not be put among them without moving the numbers below. The path a stands
        // at both ends, so a repeated path must be answered twice.
        QStringList paths{a,
                          b,
                          tree.path("a/missing"),
                          link,
                          tree.path("a/folderLink/two"),
                          tree.path("gone/one"),
                          tree.path("gone/two"),
                          tree.path("a/"),
                          tree.path("a/."),
                          tree.path("a/.."),
                          tree.path("b//two"),
                          tree.path("a/one/inside"),
                          QStringLiteral("/"),
                          QStringLiteral("relative"),
                          QString(),
                          a};
        // Added after the first sixteen, so c/link is entry 16 and c/inner is entry 17.
        tree.link("c/link", tree.path("b"));
        tree.file("c/inner/x", "x");
        paths << tree.path("c/link") << tree.path("c/inner");
        // Entry 18 + i belongs to number i. Multiples of 3 are real files of i bytes, so their
        // sizes tell them apart, and number 0 is an empty file; the others are missing. The
        // accented names also have to survive the conversion between file names and QString.
        for (int i = 0; i < 40; ++i)
            paths << (i % 3 == 0 ? tree.file(QString("c/r\u00e9sum\u00e9 %1").arg(i), QByteArray(i, 'x'))
                                 : tree.path(QString("c/new %1").arg(i)));
        const LinuxFileStatusReader reader;
        const auto statuses = mostlyMissing ? reader.statusesOfMostlyMissing(paths) : reader.statuses(paths);
        QCOMPARE(statuses.size(), size_t(paths.size()));
        // Comparing optionals covers both cases: two missing items are equal, and a missing one
        // never equals a found one. The checks after the loop use fixed answers, since the
        // comparison alone would pass if both ways of reading were wrong alike.
        for (qsizetype i = 0; i < paths.size(); ++i)
            QVERIFY2(statuses[size_t(i)] == reader.status(paths.at(i)), qPrintable(paths.at(i)));
        QVERIFY(statuses[3]->isSymbolicLink());
        // The size of b/two, which holds "22": the folder link was followed on the way.
        QCOMPARE(statuses[4]->size, 2);
        QVERIFY(!statuses[5] && !statuses[6]);
        QVERIFY(statuses[16]->isSymbolicLink() && statuses[17]->isDirectory());
        // 39 is a multiple of 3, so entry 57 is a file of 39 bytes; number 1 is not, so entry 19
        // is missing.
        QCOMPARE(statuses[18 + 39]->size, 39);
        QVERIFY(!statuses[18 + 1]);
        QVERIFY(reader.statuses({}).empty());
        QVERIFY(reader.statusesOfMostlyMissing({}).empty());
    }

    // A long list is read in several runs side by side: each status still lands in its path's place,
    // across folders, missing items and the runs' edges.
    void manyStatusesInOrder()
    {
        TempTree tree;
        QStringList paths;
        // Number 1003 leaves 2 when divided by 7, so it is the file many/1/f1003 with 3 bytes;
        // 1004 leaves 3 and is the missing many/gone-1004. The files fill nine folders of up to a
        // thousand numbers, with gaps spread through the whole list, and neighbours differ in
        // size, so an answer that slips by one place is noticed.
        for (int i = 0; i < 9000; ++i)
            paths.append(i % 7 == 3 ? tree.path(QStringLiteral("many/gone-%1").arg(i))
                                    : tree.file(QStringLiteral("many/%1/f%2").arg(i / 1000).arg(i),
                                                QByteArray(i % 50, 'x')));
        const LinuxFileStatusReader reader;
        const auto statuses = reader.statuses(paths);
        QCOMPARE(statuses.size(), size_t(paths.size()));
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (statuses[size_t(i)] != reader.status(paths.at(i)))
                QFAIL(qPrintable(paths.at(i)));
    }

    // Type answers are kept for the process and per thread: they must not depend on which questions
    // came first, on the thread, nor merge extensions that differ only by their letter case where
    // the MIME database tells them apart.
    void typeAnswersKept()
    {
        // An extension without a type becomes the word none, so that it can be compared like a
        // MIME name.
        const auto mime = [](const QString& extension) {
            const auto type = TypeRegistry::dataTypeForExtension(extension);
            return type ? type->mimeName : QStringLiteral("none");
        };
        // The third question repeats the first: the answer kept for C must not have taken the
        // place of the one for c.
        QCOMPARE(mime("c"), QStringLiteral("text/x-csrc"));
        QCOMPARE(mime("C"), QStringLiteral("text/x-c++src"));
        QCOMPARE(mime("c"), QStringLiteral("text/x-csrc"));

        // Besides common types the list holds pairs that differ by case, an unknown extension, the
        // empty one and app, the last two having no type at all.
        const QStringList extensions{"jpg", "JPG", "png", "pdf", "c",    "C",
                                     "zzq", "",    "app", "cr2", "docx", "zip"};
        const QStringList identifiers{"public.image",
                                      "public.jpeg",
                                      "public.png",
                                      "com.adobe.pdf",
                                      "public.text",
                                      "public.archive",
                                      "public.camera-raw-image",
                                      "public.tiff",
                                      "public.composite-content",
                                      "public.data"};
        // One line per extension: its MIME type, then whether it conforms to each identifier.
        const auto answers = [&identifiers](const QStringList& asked) {
            // Keyed by the extension as written, so jpg and JPG keep separate lines. Two hashes
            // are equal whatever the order of insertion, which lets the reversed list be compared
            // with the forward one.
            QHash<QString, QString> lines;
            for (const QString& extension : asked) {
                const auto type = TypeRegistry::dataTypeForExtension(extension);
                QString line = type ? type->mimeName : QStringLiteral("none");
                // Without a type the conformance call is not made and the line gets a 0 for each
                // identifier.
                for (const QString& identifier : identifiers)
                    line += type && TypeRegistry::conforms(*type, identifier) ? " 1" : " 0";
                lines.insert(extension, line);
            }
            return lines;
        };
        const QHash<QString, QString> here = answers(extensions);
        QStringList reversed = extensions;
        std::reverse(reversed.begin(), reversed.end());
        // Other threads ask their first questions at the same time, in the reverse order.
        std::vector<QHash<QString, QString>> there(4);
        std::vector<std::thread> threads;
        // The vector already has its four elements and does not grow, so the references stay
        // valid. Each thread writes to its own element, while the extensions and the function are
        // shared for reading.
        for (auto& result : there)
            threads.emplace_back([&result, &answers, &reversed] { result = answers(reversed); });
        // Joining comes before the comparison, since a result may be read only once its thread has
        // finished, and destroying a thread that was not joined ends the process.
        for (std::thread& thread : threads)
            thread.join();
        for (const auto& result : there)
            QCOMPARE(result, here);
        // The MIME name has 13 characters, and the fourteenth is the space before the first 0 or
        // 1, so a longer name with the same beginning would not pass.
        QCOMPARE(here.value("C").left(14), QStringLiteral("text/x-c++src "));
        QVERIFY(TypeRegistry::conforms(*TypeRegistry::dataTypeForExtension("jpg"), "public.jpeg"));
        QVERIFY(!TypeRegistry::conforms(*TypeRegistry::dataTypeForExtension("png"), "public.jpeg"));
    }

    void lockedForReal()
    {
        TempTree tree;
        const QString file = tree.file("locked");
        if (!setImmutable(file, true))
            QSKIP("the immutable attribute cannot be set here (it needs CAP_LINUX_IMMUTABLE)");
        // The status is kept and the attribute cleared before anything is verified. A failed check
        // leaves the function at once, and a file that is still immutable could not be deleted
        // with the tree.
        const auto st = LinuxFileStatusReader().status(file);
        QVERIFY(setImmutable(file, false));
        QVERIFY(st && st->locked);
        // A second look after clearing must see the change, so the first answer may not be
        // remembered.
        QVERIFY(!LinuxFileStatusReader().status(file)->locked);
    }

    // The table from the design's type identifiers to MIME types.
    void conformance_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("conforms");
        // False rows matter as much as true ones: docx, ods and epub are ZIP containers but must
        // not count as archives, while jar does. An identifier that the registry does not know
        // gives false and not an error.
        const struct
        {
            const char* ext;
            const char* id;
            bool yes;
        } rows[] = {
            {"jpg", "public.image", true},
            {"JPG", "public.jpeg", true},
            {"png", "public.jpeg", false},
            {"heic", "public.heic", true},
            {"heic", "public.heif", true},
            {"cr2", "public.camera-raw-image", true},
            {"svg", "public.image", true},
            {"mp4", "public.movie", true},
            {"mov", "public.video", true},
            {"mp3", "public.audio", true},
            {"zip", "public.archive", true},
            {"gz", "public.archive", true},
            {"7z", "public.archive", true},
            {"iso", "public.disk-image", true},
            {"tgz", "public.archive", true},
            {"jar", "public.archive", true},
            {"docx", "public.archive", false},
            {"ods", "public.archive", false},
            {"epub", "public.archive", false},
            {"deb", "com.apple.installer-package-archive", true},
            {"rpm", "com.apple.installer-package-archive", true},
            {"pkg", "com.apple.installer-package-archive", true},
            {"snap", "com.apple.installer-package-archive", true},
            {"flatpak", "com.apple.installer-package-archive", true},
            {"flatpakref", "com.apple.installer-package-archive", true},
            {"AppImage", "com.apple.installer-package-archive", true},
            {"txt", "public.text", true},
            {"md", "public.text", true},
            {"pdf", "com.adobe.pdf", true},
            {"pdf", "public.composite-content", true},
            {"docx", "public.composite-content", true},
            {"odt", "public.composite-content", true},
            {"xlsx", "public.spreadsheet", true},
            {"ods", "public.spreadsheet", true},
            {"pptx", "public.presentation", true},
            {"pdf", "public.image", false},
            {"gif", "com.compuserve.gif", true},
            {"webp", "org.webmproject.webp", true},
            {"tiff", "public.tiff", true},
            {"csv", "public.text", true},
            {"zzq", "public.data", true},
            {"zzq", "public.image", false},
            {"jpg", "public.unknown-thing", false},
        };
        // The name joins both columns, as in "pdf public.image", because extensions such as pdf
        // and docx occur in several rows.
        for (const auto& row : rows)
            QTest::newRow(QByteArray(row.ext) + " " + row.id)
                << QString(row.ext) << QString(row.id) << row.yes;
    }
    void conformance()
    {
        QFETCH(QString, extension);
        QFETCH(QString, identifier);
        QFETCH(bool, conforms);
        const auto type = TypeRegistry::dataTypeForExtension(extension);
        // Conformance takes the type itself, so a type must exist for each row, even for zzq.
        QVERIFY(type);
        QCOMPARE(TypeRegistry::conforms(*type, identifier), conforms);
    }

    void declaredTypes()
    {
        // Three cases are kept apart: a declared type, a dynamic one made for an unknown extension
        // such as zzq, and no type at all, as for app and the empty extension.
        QVERIFY(TypeRegistry::declaresDataType("pdf"));
        QVERIFY(TypeRegistry::declaresDataType("gz"));
        QVERIFY(!TypeRegistry::declaresDataType("zzq"));
        QVERIFY(TypeRegistry::dataTypeForExtension("zzq")->dynamic);
        QVERIFY(!TypeRegistry::dataTypeForExtension("app"));
        // Manual-page sections are versions and dates among a user's files.
        QVERIFY(!TypeRegistry::declaresDataType("2"));
        QVERIFY(TypeRegistry::dataTypeForExtension("2024")->dynamic);
        QVERIFY(!TypeRegistry::dataTypeForExtension(""));
        QVERIFY(TypeRegistry::knowsIdentifier("com.apple.installer-package-archive"));
        // The extension is taken from the file name and its case does not matter. A name that is
        // nothing but a dot and letters has no extension, so .jpg is no image.
        QVERIFY(TypeRegistry::fileNameConforms("Photo.JPEG", "public.image"));
        QVERIFY(!TypeRegistry::fileNameConforms(".jpg", "public.image"));
    }
};

// Runs with a core application, so no display is needed.
QTEST_GUILESS_MAIN(StatusTypesTest)
#include "tst_status_types.moc"
