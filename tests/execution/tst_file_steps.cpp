#include "ExecutionFixtures.h"
#include "OptionalPrinting.h"
#include "StepChecks.h"
#include "TempTree.h"
#include "TmpfsMount.h"
#include "WithoutAdminRights.h"
#include "execution/FileSteps.h"
#include "execution/Journal.h"
#include "platform/FileTree.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace quorvane;
using test::contents;
using test::entries;
using test::failureOf;
using test::TempTree;
using test::TmpfsMount;
using test::WithoutAdminRights;

namespace quorvane {
char* toString(const std::optional<FailureReason>& reason)
{
    return reason ? toString(*reason) : qstrdup("no failure");
}
} // namespace quorvane

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool exists(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(encoded(path).constData(), &st) == 0;
}

std::uint64_t inode(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(encoded(path).constData(), &st) == 0 ? st.st_ino : 0;
}

void setMode(const QString& path, mode_t mode)
{
    QVERIFY(::chmod(encoded(path).constData(), mode) == 0);
}

// A Trash that moves nothing and never says where things went.
class SilentTrash final : public platform::Trash
{
public:
    std::optional<QString> moveToTrash(const QString&, std::error_code& error) const override
    {
        error.clear();
        return std::nullopt;
    }
};

} // namespace

class FileStepsTest : public QObject
{
    Q_OBJECT

    TempTree m_data; // XDG_DATA_HOME for every test: the home Trash lives here

private slots:
    void initTestCase() { qputenv("XDG_DATA_HOME", m_data.path("share").toUtf8()); }

    void reasonsFromErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<FailureReason>("reason");
        QTest::newRow("EPERM") << EPERM << FailureReason(FailureReason::Kind::notPermitted);
        QTest::newRow("EACCES") << EACCES << FailureReason(FailureReason::Kind::notPermitted);
        QTest::newRow("ENOENT") << ENOENT << FailureReason(FailureReason::Kind::sourceMissing);
        QTest::newRow("EEXIST") << EEXIST << FailureReason(FailureReason::Kind::destinationExists);
        QTest::newRow("ENOSPC") << ENOSPC << FailureReason::other(ENOSPC);
        QTest::newRow("EXDEV") << EXDEV << FailureReason::other(EXDEV);
    }
    void reasonsFromErrors()
    {
        QFETCH(int, code);
        QFETCH(FailureReason, reason);
        QCOMPARE(FailureReason::fromErrno(code), reason);
        QCOMPARE(FailureReason::fromError(std::error_code(code, std::generic_category())), reason);
        QCOMPARE(FailureReason::fromError(std::error_code(code, std::system_category())), reason);
        // What std::filesystem reports maps the same way.
        std::error_code fromLibrary;
        if (code == ENOENT) {
            std::filesystem::rename("/nonexistent/quorvane/a", "/nonexistent/quorvane/b", fromLibrary);
            QCOMPARE(FailureReason::fromError(fromLibrary), reason);
        }
        // Codes of other categories are not errno values.
        const auto foreign = std::make_error_code(std::future_errc::broken_promise);
        QCOMPARE(FailureReason::fromError(foreign), FailureReason::other(foreign.value()));
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("annulation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("executor") << "/a/b/c.txt" << qint64(42) << false << "/a/b/.quorvane-42.partial";
        QTest::newRow("undo") << "/a/b/c.txt" << qint64(42) << true << "/a/b/.quorvane-annulation-42.partial";
        QTest::newRow("no id yet") << "/a/b/c.txt" << qint64(-1) << false << "/a/b/.quorvane-0.partial";
        QTest::newRow("top folder") << "/c.txt" << qint64(7) << false << "/.quorvane-7.partial";
    }
    void temporaryNames()
    {
        QFETCH(QString, path);
        QFETCH(qint64, id);
        QFETCH(bool, annulation);
        QFETCH(QString, expected);
        Step step;
        if (id >= 0)
            step.id = id;
        QCOMPARE(temporaryPath(path, step, annulation), expected);
    }

    void removingATemporaryTakesItsCompanions()
    {
        TempTree tree;
        tree.file("t/.quorvane-42.partial/inner/page-1.png");
        tree.link("t/.quorvane-42.partial/inner/link", "/etc");
        tree.file("t/.quorvane-42.partial.tmp");
        tree.folder("t/.quorvane-42.partial.d/x");
        tree.file("t/.quorvane-420.partial");
        tree.file("t/.quorvane-42.partialx");
        tree.file("t/photo.jpg");
        // A companion whose name is not UTF-8.
        const QByteArray raw = encoded(tree.path("t")) + "/.quorvane-42.partial.\xff";
        QVERIFY(::close(::open(raw.constData(), O_CREAT | O_WRONLY, 0600)) == 0);

        removeTemporary(tree.path("t/.quorvane-42.partial"));
        QCOMPARE(entries(tree.path("t")),
                 (QStringList{".quorvane-42.partialx", ".quorvane-420.partial", "photo.jpg"}));
        QVERIFY(exists("/etc")); // links below are removed, never followed

        // Nothing there: nothing happens, nothing is reported.
        removeTemporary(tree.path("t/.quorvane-9.partial"));
        removeTemporary(tree.path("missing/.quorvane-9.partial"));
    }

    void moveOnOneFileSystem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link") << "link";
        QTest::newRow("dangling link") << "dangling";
    }
    void moveOnOneFileSystem()
    {
        QFETCH(QString, kind);
        TempTree tree;
        QString from = tree.path("a/item");
        if (kind == "file")
            tree.file("a/item", "contenu");
        else if (kind == "folder")
            tree.file("a/item/inside.txt", "contenu");
        else
            tree.link("a/item", kind == "link" ? tree.path("a") : tree.path("nowhere"));
        tree.folder("b");
        const auto before = inode(from);
        QVERIFY(!failureOf([&] { moveItem(from, tree.path("b/item"), tree.path("b/.quorvane-1.partial")); }));
        QVERIFY(!exists(from));
        QCOMPARE(inode(tree.path("b/item")), before);
        QCOMPARE(entries(tree.path("b")), QStringList{"item"});
    }

    void moveNeverReplaces_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("by a file") << "file";
        QTest::newRow("by an empty folder") << "folder";
        QTest::newRow("by a dangling link") << "dangling";
    }
    void moveNeverReplaces()
    {
        QFETCH(QString, taken);
        TempTree tree;
        const QString from = tree.file("a/item", "mine");
        const QString to = tree.path("b/item");
        if (taken == "file")
            tree.file("b/item", "theirs");
        else if (taken == "folder")
            tree.folder("b/item");
        else
            tree.link("b/item", tree.path("nowhere"));
        const auto target = inode(to);
        QCOMPARE(failureOf([&] { moveItem(from, to, tree.path("b/.quorvane-1.partial")); }),
                 FailureReason(FailureReason::Kind::destinationExists));
        QCOMPARE(contents(from), QByteArray("mine"));
        QCOMPARE(inode(to), target);
        QCOMPARE(entries(tree.path("b")), QStringList{"item"});
    }

    void moveFailures()
    {
        TempTree tree;
        tree.folder("b");
        // The source vanished.
        QCOMPARE(failureOf([&] {
                     moveItem(tree.path("a/gone"), tree.path("b/gone"), tree.path("b/.quorvane-1.partial"));
                 }),
                 FailureReason(FailureReason::Kind::sourceMissing));

        // Out of and into a read-only folder.
        const QString locked = tree.file("ro/item", "x");
        tree.file("a/other", "y");
        tree.folder("ro-target");
        setMode(tree.path("ro"), 0555);
        setMode(tree.path("ro-target"), 0555);
        {
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            QCOMPARE(
                failureOf([&] { moveItem(locked, tree.path("b/item"), tree.path("b/.quorvane-2.partial")); }),
                FailureReason(FailureReason::Kind::notPermitted));
            QCOMPARE(failureOf([&] {
                         moveItem(tree.path("a/other"), tree.path("ro-target/other"),
                                  tree.path("ro-target/.quorvane-3.partial"));
                     }),
                     FailureReason(FailureReason::Kind::notPermitted));
        }
        setMode(tree.path("ro"), 0755);
        QVERIFY(exists(locked));
        QVERIFY(exists(tree.path("a/other")));
        QVERIFY(entries(tree.path("b")).isEmpty());
    }

    // The path for file systems that refuse RENAME_NOREPLACE.
    void renameByLink()
    {
        TempTree tree;
        const QString file = tree.file("a/file", "data");
        const auto fileInode = inode(file);
        tree.link("a/link", tree.path("nowhere"));
        tree.folder("a/folder");
        tree.file("b/taken", "theirs");
        QCOMPARE(platform::renameByLink(file, tree.path("b/file")), std::error_code());
        QCOMPARE(inode(tree.path("b/file")), fileInode);
        QVERIFY(!exists(file));
        QCOMPARE(platform::renameByLink(tree.path("a/link"), tree.path("b/link")), std::error_code());
        QVERIFY(QFileInfo(tree.path("b/link")).isSymLink());
        QCOMPARE(platform::renameByLink(tree.path("b/file"), tree.path("b/taken")), std::errc::file_exists);
        QCOMPARE(contents(tree.path("b/taken")), QByteArray("theirs"));
        QVERIFY(exists(tree.path("b/file")));
        QCOMPARE(platform::renameByLink(tree.path("a/folder"), tree.path("b/folder")),
                 std::errc::is_a_directory);
        QVERIFY(exists(tree.path("a/folder")));

        // A source that cannot be unlinked stays where it was, with no second name left behind.
        const QString locked = tree.file("ro/file", "x");
        setMode(tree.path("ro"), 0555);
        {
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            QCOMPARE(platform::renameByLink(locked, tree.path("b/locked")), std::errc::permission_denied);
        }
        setMode(tree.path("ro"), 0755);
        QVERIFY(exists(locked));
        QVERIFY(!exists(tree.path("b/locked")));
    }

    void moveAcrossFileSystems_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << "file";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link") << "link";
    }
    void moveAcrossFileSystems()
    {
        QFETCH(QString, kind);
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        TempTree tree;
        const QString from = tree.path("item");
        const QString to = volume.path("item");
        const QString temporary = volume.path(".quorvane-5.partial");
        const QByteArray big(3 << 20, 'q');
        if (kind == "file") {
            tree.file("item", big);
            setMode(from, 0640);
        } else if (kind == "folder") {
            tree.file("item/doc.txt", "texte");
            tree.file("item/sub/deep.bin", big);
            tree.folder("item/empty");
            tree.link("item/sub/link", "../doc.txt");
            tree.file("item/readonly/kept.txt", "gardé");
            setMode(tree.path("item/readonly"), 0555);
        } else {
            tree.link("item", "target/that/does/not/exist");
        }
        const QString attributeHolder = kind == "folder" ? tree.path("item/doc.txt") : from;
        const bool attributes = kind != "link" && ::setxattr(encoded(attributeHolder).constData(),
                                                             "user.xdg.origin.url", "https://x", 9, 0) == 0;
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 123456789}};
        if (kind != "folder")
            QVERIFY(::utimensat(AT_FDCWD, encoded(from).constData(), old, AT_SYMLINK_NOFOLLOW) == 0);

        QList<FaultPoint> points;
        moveItem(from, to, temporary, [&](FaultPoint point) {
            points.append(point);
            if (point == FaultPoint::afterCopy) {
                QVERIFY(exists(temporary));
                QVERIFY(!exists(to));
            } else {
                QVERIFY(!exists(temporary));
                QVERIFY(exists(to));
                QVERIFY(exists(from));
            }
        });
        QList<FaultPoint> expected{FaultPoint::afterCopy, FaultPoint::afterCrossVolumeRename};
        if (kind == "folder") // one for each of its four entries
            expected << QList<FaultPoint>(4, FaultPoint::sourcePartlyRemoved);
        QCOMPARE(points, expected);
        QVERIFY(!exists(from));
        QCOMPARE(entries(volume.path()), QStringList{"item"});

        struct stat st
        {
        };
        QVERIFY(::lstat(encoded(to).constData(), &st) == 0);
        if (kind == "file") {
            QCOMPARE(contents(to), big);
            QCOMPARE(st.st_mode & 07777, mode_t(0640));
            QCOMPARE(st.st_mtim.tv_sec, old[1].tv_sec);
            QCOMPARE(st.st_mtim.tv_nsec, old[1].tv_nsec);
        } else if (kind == "folder") {
            QCOMPARE(contents(volume.path("item/doc.txt")), QByteArray("texte"));
            QCOMPARE(contents(volume.path("item/sub/deep.bin")), big);
            QCOMPARE(QFileInfo(volume.path("item/sub/link")).symLinkTarget(), volume.path("item/doc.txt"));
            QVERIFY(QFileInfo(volume.path("item/empty")).isDir());
            QCOMPARE(contents(volume.path("item/readonly/kept.txt")), QByteArray("gardé"));
            QVERIFY(::lstat(encoded(volume.path("item/readonly")).constData(), &st) == 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0555));
        } else {
            QVERIFY(S_ISLNK(st.st_mode));
            QCOMPARE(QFile::symLinkTarget(to), QDir::cleanPath(volume.path("target/that/does/not/exist")));
            QCOMPARE(st.st_mtim.tv_sec, old[1].tv_sec);
        }
        if (attributes) {
            char value[16] = {};
            const QString copied = kind == "folder" ? volume.path("item/doc.txt") : to;
            QCOMPARE(::getxattr(encoded(copied).constData(), "user.xdg.origin.url", value, sizeof value),
                     ssize_t(9));
            QCOMPARE(QByteArray(value), QByteArray("https://x"));
        }
    }

    void crossVolumeFailuresLeaveNoTemporary()
    {
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        TempTree tree;
        const QString from = tree.file("item", "mine");
        const QString to = volume.path("item");
        const QString temporary = volume.path(".quorvane-6.partial");

        // The name is taken while the copy is made.
        QCOMPARE(failureOf([&] {
                     moveItem(from, to, temporary, [&](FaultPoint point) {
                         if (point == FaultPoint::afterCopy)
                             QFile(to).open(QIODevice::WriteOnly | QIODevice::NewOnly);
                     });
                 }),
                 FailureReason(FailureReason::Kind::destinationExists));
        QCOMPARE(contents(from), QByteArray("mine"));
        QCOMPARE(entries(volume.path()), QStringList{"item"});
        QCOMPARE(contents(to), QByteArray());

        // The name was taken before: nothing is copied at all.
        bool copied = false;
        QCOMPARE(failureOf([&] { moveItem(from, to, temporary, [&](FaultPoint) { copied = true; }); }),
                 FailureReason(FailureReason::Kind::destinationExists));
        QVERIFY(!copied);
        QCOMPARE(entries(volume.path()), QStringList{"item"});

        // A folder whose copy holds a read-only folder: the copy is ours and goes all the same, also
        // for a user whom the read-only folder binds.
        tree.file("album/locked/photo.jpg", "jpeg");
        setMode(tree.path("album/locked"), 0555);
        const QString album = volume.path("album");
        {
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            QCOMPARE(failureOf([&] {
                         moveItem(tree.path("album"), album, temporary, [&](FaultPoint point) {
                             if (point == FaultPoint::afterCopy)
                                 QVERIFY(QDir().mkdir(album));
                         });
                     }),
                     FailureReason(FailureReason::Kind::destinationExists));
            QCOMPARE(entries(volume.path()), (QStringList{"album", "item"}));
            // What a crash left (a copy, a companion) goes the same way at the next start.
            QVERIFY(!platform::copyTree(tree.path("album"), temporary));
            QVERIFY(!platform::copyTree(tree.path("album"), temporary + ".d"));
            QVERIFY(QDir().mkpath(temporary + ".d/sealed/inner"));
            setMode(temporary + ".d/sealed", 0);
            removeTemporary(temporary);
            QCOMPARE(entries(volume.path()), (QStringList{"album", "item"}));
        }
        setMode(tree.path("album/locked"), 0755);
        QCOMPARE(contents(tree.path("album/locked/photo.jpg")), QByteArray("jpeg"));
    }

    void fullDiskLeavesNoTemporary()
    {
        TmpfsMount volume(QStringLiteral("64k"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        TempTree tree;
        const QByteArray data(1 << 20, 'z');
        const QString from = tree.file("big.bin", data);
        QCOMPARE(
            failureOf([&] { moveItem(from, volume.path("big.bin"), volume.path(".quorvane-7.partial")); }),
            FailureReason::other(ENOSPC));
        QCOMPARE(contents(from), data);
        QVERIFY(entries(volume.path()).isEmpty());

        // A folder that fills the disk half-way through is removed whole.
        tree.file("tree/a.bin", QByteArray(40 << 10, 'a'));
        tree.file("tree/b.bin", QByteArray(40 << 10, 'b'));
        QCOMPARE(failureOf([&] {
                     moveItem(tree.path("tree"), volume.path("tree"), volume.path(".quorvane-8.partial"));
                 }),
                 FailureReason::other(ENOSPC));
        QVERIFY(entries(volume.path()).isEmpty());
        QCOMPARE(entries(tree.path("tree")), (QStringList{"a.bin", "b.bin"}));
    }

    void sourceLeftBehind()
    {
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        TempTree tree;
        // The source's folder is read-only: the copy arrives but the original cannot go.
        const QString locked = tree.file("ro/item", "data");
        setMode(tree.path("ro"), 0555);
        {
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            QCOMPARE(
                failureOf([&] { moveItem(locked, volume.path("item"), volume.path(".quorvane-9.partial")); }),
                FailureReason(FailureReason::Kind::sourceLeftBehind));
        }
        setMode(tree.path("ro"), 0755);
        QCOMPARE(contents(locked), QByteArray("data"));
        QCOMPARE(contents(volume.path("item")), QByteArray("data"));
        QCOMPARE(entries(volume.path()), QStringList{"item"});

        // The source is written to while it is copied: its newer content is kept at its old place. So
        // is a file deep in a folder, whose writing changes nothing of the folder's own status.
        tree.file("busy.txt", "v1");
        tree.file("album/inside/deep.txt", "v1");
        const QList<std::pair<QString, QString>> written{{"busy.txt", "busy.txt"},
                                                         {"album", "album/inside/deep.txt"}};
        for (const auto& [item, file] : written) {
            QCOMPARE(failureOf([&] {
                         moveItem(tree.path(item), volume.path(item), volume.path(".quorvane-10.partial"),
                                  [&](FaultPoint point) {
                                      if (point == FaultPoint::afterCopy) {
                                          QFile busy(tree.path(file));
                                          QVERIFY(busy.open(QIODevice::Append));
                                          busy.write(" v2");
                                      }
                                  });
                     }),
                     FailureReason(FailureReason::Kind::sourceLeftBehind));
            QCOMPARE(contents(tree.path(file)), QByteArray("v1 v2"));
            QCOMPARE(contents(volume.path(file)), QByteArray("v1"));
        }
    }

    void trashRecordsWhereTheItemWent()
    {
        TempTree tree;
        const QString name = QString::fromUtf8("\u00e9t\u00e9 100%.txt");
        const QString first = tree.file("a/" + name, "premier");
        const QString second = tree.file("b/" + name, "second");
        const QString trash = m_data.path("share/Trash");

        Step step;
        step.kind = Step::Kind::trash;
        QVERIFY(!failureOf([&] { moveToTrash(step, first); }));
        QCOMPARE(step.destination, trash + "/files/" + name);
        QVERIFY(!exists(first));
        QCOMPARE(contents(*step.destination), QByteArray("premier"));
        const QString info = QString::fromUtf8(contents(trash + "/info/" + name + ".trashinfo"));
        const QString encodedPath = QString::fromLatin1(QUrl::toPercentEncoding(first, "/"));
        QVERIFY2(info.startsWith("[Trash Info]\nPath=" + encodedPath + "\nDeletionDate="), qPrintable(info));
        QVERIFY(encodedPath.contains("%C3%A9t%C3%A9%20100%25.txt"));
        QVERIFY(QRegularExpression("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")
                    .match(info)
                    .hasMatch());
        QCOMPARE(platform::FreedesktopTrash::infoPath(*step.destination),
                 trash + "/info/" + name + ".trashinfo");

        // The same name again gets a counter, with its own info file.
        Step again;
        QVERIFY(!failureOf([&] { moveToTrash(again, second); }));
        const QString numbered = QString::fromUtf8("\u00e9t\u00e9 100%.2.txt");
        QCOMPARE(again.destination, trash + "/files/" + numbered);
        QCOMPARE(contents(*again.destination), QByteArray("second"));
        QVERIFY(contents(trash + "/info/" + numbered + ".trashinfo")
                    .contains(QUrl::toPercentEncoding(second, "/")));

        // Links go themselves, dangling or not, and folders go whole.
        const QString dangling = tree.link("dangling", tree.path("nowhere"));
        const QString folder = tree.file("folder/inside.txt", "x");
        Step link;
        Step whole;
        QVERIFY(!failureOf([&] { moveToTrash(link, dangling); }));
        QVERIFY(!failureOf([&] { moveToTrash(whole, tree.path("folder")); }));
        QVERIFY(QFileInfo(*link.destination).isSymLink());
        QCOMPARE(contents(*whole.destination + "/inside.txt"), QByteArray("x"));
        QVERIFY(!exists(folder));

        // A name too long for its info file's name is shortened before its extension.
        const QString longName = QString(125, QChar(0x00e9)) + ".txt"; // 254 bytes
        const QString longItem = tree.file(longName, "long");
        Step shortened;
        QVERIFY(!failureOf([&] { moveToTrash(shortened, longItem); }));
        QVERIFY(shortened.destination->endsWith(".txt"));
        QCOMPARE(contents(*shortened.destination), QByteArray("long"));
        const QString longInfo = platform::FreedesktopTrash::infoPath(*shortened.destination);
        QVERIFY(QFile::encodeName(QFileInfo(longInfo).fileName()).size() <= NAME_MAX);
        QVERIFY(contents(longInfo).contains(QUrl::toPercentEncoding(longItem, "/")));
    }

    void trashFailuresLeaveNoTrace()
    {
        TempTree tree;
        const QString trash = m_data.path("share/Trash");
        const QStringList infoBefore = entries(trash + "/info");
        Step step;
        QCOMPARE(failureOf([&] { moveToTrash(step, tree.path("gone.txt")); }),
                 FailureReason(FailureReason::Kind::sourceMissing));
        QCOMPARE(step.destination, std::nullopt);

        const QString locked = tree.file("ro/item.txt", "x");
        setMode(tree.path("ro"), 0555);
        {
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            QCOMPARE(failureOf([&] { moveToTrash(step, locked); }),
                     FailureReason(FailureReason::Kind::notPermitted));
        }
        setMode(tree.path("ro"), 0755);
        QVERIFY(exists(locked));
        QCOMPARE(step.destination, std::nullopt);
        QCOMPARE(entries(trash + "/info"), infoBefore);
    }

    // Qt 6.4 trashes into "./files" when the data folder does not exist yet; ours makes the folder.
    void trashMakesAMissingDataFolder()
    {
        TempTree tree;
        qputenv("XDG_DATA_HOME", tree.path("new/share").toUtf8());
        const QString item = tree.file("item.txt", "x");
        Step step;
        const auto failure = failureOf([&] { moveToTrash(step, item); });
        qputenv("XDG_DATA_HOME", m_data.path("share").toUtf8());
        QVERIFY(!failure);
        QCOMPARE(step.destination, tree.path("new/share/Trash/files/item.txt"));
        QVERIFY(exists(tree.path("new/share/Trash/info/item.txt.trashinfo")));
    }

    void trashOnAnotherFileSystem_data()
    {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("trash");
        QTest::newRow("no shared Trash") << "none"
                                         << ".Trash-%1";
        QTest::newRow("shared Trash") << "sticky"
                                      << ".Trash/%1";
        QTest::newRow("shared Trash without sticky bit") << "plain"
                                                         << ".Trash-%1";
    }
    void trashOnAnotherFileSystem()
    {
        QFETCH(QString, shared);
        QFETCH(QString, trash);
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        if (shared != "none") {
            QVERIFY(QDir().mkdir(volume.path(".Trash")));
            setMode(volume.path(".Trash"), shared == "sticky" ? 01777 : 0777);
        }
        QVERIFY(QDir().mkpath(volume.path("photos")));
        QFile file(volume.path("photos/a b.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        Step step;
        QVERIFY(!failureOf([&] { moveToTrash(step, volume.path("photos/a b.jpg")); }));
        const QString folder = volume.path(trash.arg(::getuid()));
        QCOMPARE(step.destination, folder + "/files/a b.jpg");
        QVERIFY(exists(*step.destination));
        // The path is relative to the top of the file system.
        QVERIFY(contents(folder + "/info/a b.jpg.trashinfo").contains("\nPath=photos/a%20b.jpg\n"));
        struct stat st
        {
        };
        QVERIFY(::lstat(encoded(folder).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }

    void trashThatDoesNotTellWhere()
    {
        SilentTrash silent;
        platform::Trash::install(&silent);
        Step step;
        step.destination = QStringLiteral("/stale");
        const auto failure = failureOf([&] { moveToTrash(step, "/anything"); });
        platform::Trash::install(nullptr);
        QVERIFY(!failure);
        QCOMPARE(step.destination, std::nullopt);
    }

    void missingFoldersAreJournalled()
    {
        TempTree tree;
        Journal journal(tree.path("journal.sqlite"));
        const auto run = journal.insertRun(std::nullopt);
        tree.folder("home/Documents");

        QStringList log;
        createMissingFolders(tree.path("home/Documents/A/B/file.txt"), run, journal, [&](FaultPoint point) {
            const Step last = journal.steps(run).constLast();
            const bool made = exists(last.source);
            log.append(QStringLiteral("%1 %2 %3 %4")
                           .arg(point == FaultPoint::beforeOperation ? "before" : "after",
                                QFileInfo(last.source).fileName(), Step::name(last.state),
                                made ? "made" : "absent"));
        });
        // Each row is written as started before the folder is made, then becomes done.
        QCOMPARE(log, (QStringList{"before A started absent", "after A started made",
                                   "before B started absent", "after B started made"}));
        const QList<Step> steps = journal.steps(run);
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps[0].source, tree.path("home/Documents/A"));
        QCOMPARE(steps[1].source, tree.path("home/Documents/A/B"));
        for (const Step& step : steps) {
            QCOMPARE(step.kind, Step::Kind::createDirectory);
            QCOMPARE(step.state, Step::State::done);
            QCOMPARE(step.destination, std::nullopt);
            QCOMPARE(step.fileID, std::nullopt);
        }

        // Nothing missing: nothing written.
        createMissingFolders(tree.path("home/Documents/A/B/other.txt"), run, journal);
        QCOMPARE(journal.steps(run).size(), 2);
    }

    void missingFolderFailures()
    {
        TempTree tree;
        Journal journal(tree.path("journal.sqlite"));
        const auto run = journal.insertRun(std::nullopt);

        // A read-only parent: the first folder fails, the next is not attempted.
        tree.folder("ro");
        setMode(tree.path("ro"), 0555);
        std::optional<FailureReason> failure;
        {
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            failure = failureOf([&] { createMissingFolders(tree.path("ro/A/B/file"), run, journal); });
        }
        setMode(tree.path("ro"), 0755);
        QCOMPARE(failure, FailureReason(FailureReason::Kind::notPermitted));
        QList<Step> steps = journal.steps(run);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps[0].source, tree.path("ro/A"));
        QCOMPARE(steps[0].state, Step::State::failed);

        // A dangling link counts as existing; the folder below it cannot be made.
        tree.link("dangling", tree.path("nowhere"));
        QCOMPARE(failureOf([&] { createMissingFolders(tree.path("dangling/sub/file"), run, journal); }),
                 FailureReason(FailureReason::Kind::sourceMissing));
        steps = journal.steps(run);
        QCOMPARE(steps.size(), 2);
        QCOMPARE(steps[1].source, tree.path("dangling/sub"));
        QCOMPARE(steps[1].state, Step::State::failed);

        // A journal failure is passed on as it is, before the disk is touched.
        try {
            createMissingFolders(tree.path("new/file"), run + 100, journal);
            QFAIL("the journal's failure was not passed on");
        } catch (const JournalError& error) {
            QCOMPARE(error.reason, JournalError::Reason::statementFailed);
        }
        QVERIFY(!exists(tree.path("new")));
    }
};

QTEST_GUILESS_MAIN(FileStepsTest)
#include "tst_file_steps.moc"
