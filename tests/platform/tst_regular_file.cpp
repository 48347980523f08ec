#include "TempTree.h"
#include "Watchdog.h"
#include "platform/RegularFile.h"

#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvane;
using platform::FileOpenError;
using platform::RegularFile;
using test::TempTree;
using Special = TempTree::Special;

Q_DECLARE_METATYPE(std::error_code)

class RegularFileTest : public QObject
{
    Q_OBJECT

private slots:
    void opensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("flags");
        QTest::addColumn<std::error_code>("error");
        const std::error_code none;
        const auto errnoCode = [](int value) { return std::error_code(value, std::generic_category()); };
        QTest::newRow("file") << "real.pdf" << 0 << none;
        QTest::newRow("link to a file") << "link" << 0 << none;
        QTest::newRow("link, not followed") << "link" << O_NOFOLLOW << errnoCode(ELOOP);
        QTest::newRow("folder") << "folder" << 0 << errnoCode(EISDIR);
        QTest::newRow("missing") << "missing" << 0 << errnoCode(ENOENT);
        const std::error_code notRegular = FileOpenError::notRegularFile;
        QTest::newRow("named pipe") << "pipe" << 0 << notRegular;
        QTest::newRow("link to a device") << "device" << 0 << notRegular;
        // open(2) itself refuses a socket.
        QTest::newRow("socket") << "socket" << 0 << errnoCode(ENXIO);
        // Kept non-blocking: the same items are refused, the file reads the same.
        QTest::newRow("file, kept non-blocking") << "real.pdf" << O_NONBLOCK << none;
        QTest::newRow("named pipe, kept non-blocking") << "pipe" << O_NONBLOCK << notRegular;
        QTest::newRow("link to a device, kept non-blocking") << "device" << O_NONBLOCK << notRegular;
    }
    void opensOnlyRegularFiles()
    {
        QFETCH(QString, item);
        QFETCH(int, flags);
        QFETCH(std::error_code, error);
        TempTree tree;
        const QString file = tree.file("real.pdf", "%PDF-1.4 twenty bytes");
        tree.link("link", file);
        tree.folder("folder");
        tree.special(Special::namedPipe, "pipe");
        tree.special(Special::socket, "socket");
        tree.special(Special::device, "device");

        const test::Watchdog watchdog(std::chrono::seconds(5), "opening a regular file");
        const RegularFile opened = RegularFile::open(tree.path(item), flags);
        QCOMPARE(opened.error(), error);
        QCOMPARE(opened.isOpen(), !error);
        QCOMPARE(opened.isNotRegular(), error == FileOpenError::notRegularFile);
        if (error)
            return;
        QCOMPARE(opened.size(), 21);
        // Reads block as usual once the file is known, unless the caller asked otherwise; children
        // never inherit it.
        QCOMPARE(::fcntl(opened.fd(), F_GETFL) & O_NONBLOCK, flags & O_NONBLOCK);
        QCOMPARE(::fcntl(opened.fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        // The path handed to libraries reaches the file that was checked, whatever now has its name.
        QVERIFY(QFile::remove(file));
        tree.special(Special::namedPipe, "real.pdf");
        QFile again(opened.procPath());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("%PDF-1.4 twenty bytes"));
    }

    void descriptorHasOneOwner()
    {
        TempTree tree;
        RegularFile opened = RegularFile::open(tree.file("a.txt"));
        const int fd = opened.fd();
        platform::FileDescriptor moved = std::move(opened.descriptor());
        QVERIFY(!opened.descriptor().isValid());
        QCOMPARE(moved.get(), fd);
        platform::FileDescriptor other;
        other = std::move(moved);
        QCOMPARE(other.get(), fd);
        QVERIFY(!other.close());
        QCOMPARE(::fcntl(fd, F_GETFD), -1); // closed once, by its last owner
        QCOMPARE(other.close(), std::error_code(EBADF, std::generic_category()));
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "tst_regular_file.moc"
