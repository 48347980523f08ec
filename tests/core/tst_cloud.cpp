/*
 * Checks which cloud folder a path belongs to, under what service name, and when a file operation
 * has to download its source first. A temporary tree plays the home folder: HOME points at it from
 * before the first test until the last one is done. Download tests use ordinary local files that a
 * fake status reader declares cloud-only, while the table of roots passes its own home folder as
 * an argument.
 */
#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/CloudDownload.h"
#include "core/CloudRoot.h"

#include <QtTest>

using namespace quorvane;
using test::FakeFileStatusReader;
using test::TempTree;

using OptionalText = std::optional<QString>;
// Lets QTest::addColumn and QFETCH carry an optional text, so that a row can say "no service name"
// apart from an empty one.
Q_DECLARE_METATYPE(OptionalText)

class CloudTest : public QObject
{
    Q_OBJECT

    TempTree tree;
    QString home;
    // Kept as the raw bytes the environment gave, so that restoring HOME involves no text
    // conversion.
    QByteArray savedHome;

    // A cloud-only file of 1234 bytes.
    QString cloudFile(FakeFileStatusReader& fake, const QString& relative)
    {
        const QString path = tree.file("home/" + relative, QByteArray(1234, 'x'));
        // The file exists with all its bytes; this entry alone makes it count as cloud-only, and
        // the path must be the exact one given to the operation.
        fake.dataless.insert(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        home = tree.folder("home");
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.toUtf8());
        // A failure here stops the whole class, since the expected roots in downloads() hold only
        // if homePath() follows HOME.
        QCOMPARE(homePath(), home);
    }
    void cleanupTestCase() { qputenv("HOME", savedHome); }

    void roots_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<OptionalText>("service");
        const OptionalText none;
        QTest::newRow("mobile documents") << "/home/ana/Library/Mobile Documents/com~apple~CloudDocs/a.txt"
                                          << "/home/ana/Library/Mobile Documents" << none;
        QTest::newRow("dropbox") << "/home/ana/Library/CloudStorage/Dropbox/Projets/plan.pdf"
                                 << "/home/ana/Library/CloudStorage/Dropbox" << OptionalText("Dropbox");
        // The folder name is provider, hyphen, account. The root keeps the whole folder name, the
        // service drops the account and is spelled with a space.
        QTest::newRow("google drive")
            << "/home/ana/Library/CloudStorage/GoogleDrive-ana@example.org/Mon Drive/a"
            << "/home/ana/Library/CloudStorage/GoogleDrive-ana@example.org" << OptionalText("Google Drive");
        QTest::newRow("onedrive") << "/home/ana/Library/CloudStorage/OneDrive-Perso/x"
                                  << "/home/ana/Library/CloudStorage/OneDrive-Perso"
                                  << OptionalText("OneDrive");
        QTest::newRow("box") << "/home/ana/Library/CloudStorage/Box-Box/x"
                             << "/home/ana/Library/CloudStorage/Box-Box" << OptionalText("Box");
        QTest::newRow("unnamed provider") << "/home/ana/Library/CloudStorage/pCloud/x"
                                          << "/home/ana/Library/CloudStorage/pCloud" << none;
        // With nothing after CloudStorage there is no provider folder, so the general rule
        // applies: the first folder under home, here Library.
        QTest::newRow("cloud storage itself") << "/home/ana/Library/CloudStorage/"
                                              << "/home/ana/Library" << none;
        // No Linux folder is named after a Mac service: the desktop is a root of its own, unnamed.
        QTest::newRow("desktop") << "/home/ana/Desktop/Factures/f.pdf"
                                 << "/home/ana/Desktop" << none;
        QTest::newRow("home itself") << "/home/ana"
                                     << "/home/ana" << none;
        // "/home/anabel" starts with the text "/home/ana", so home must be matched by whole
        // components and not as a plain prefix.
        QTest::newRow("neighbour of home") << "/home/anabel/x/y"
                                           << "/home/anabel" << none;
        // Outside home the root is the first two components, or fewer when the path is shorter, as
        // in the two rows below.
        QTest::newRow("removable medium") << "/media/ana/Archives/2023/x"
                                          << "/media/ana" << none;
        QTest::newRow("one component") << "/srv"
                                       << "/srv" << none;
        QTest::newRow("root") << "/"
                              << "/" << none;
        // Here the path spells é as e plus a combining accent, while the home folder and the
        // expected root use the single character. Comparing them code unit by code unit would miss
        // the match.
        const QString decomposed = QString("/home/Jose\u0301/Library/CloudStorage/Dropbox/x");
        QTest::newRow("canonical equivalence")
            << decomposed << QString("/home/Jos\u00e9/Library/CloudStorage/Dropbox")
            << OptionalText("Dropbox");
    }
    void roots()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(OptionalText, service);
        const QString homeFolder =
            path.contains(QString("Jose\u0301")) ? QString("/home/Jos\u00e9") : "/home/ana";
        QCOMPARE(cloudRoot(path, homeFolder), (CloudRoot{root, service}));
    }

    void downloads()
    {
        FakeFileStatusReader fake;
        const auto size = qint64(1234);
        const QString desktop = cloudFile(fake, "Desktop/a.txt");
        // Desktop and Documents are two different roots, so the move needs the content: 1234
        // bytes, and no service since neither folder has one.
        QCOMPARE(CloudDownload::of(FileOperation::move(desktop, home + "/Documents/a.txt")),
                 (CloudDownload{size, std::nullopt}));

        // Folders A and B lie under the same Mobile Documents root, so the move stays inside one
        // cloud and needs no download.
        const QString drive = cloudFile(fake, "Library/Mobile Documents/com~apple~CloudDocs/A/b.txt");
        QCOMPARE(CloudDownload::of(FileOperation::move(
                     drive, home + "/Library/Mobile Documents/com~apple~CloudDocs/B/b.txt")),
                 std::nullopt);

        const QString dropbox = cloudFile(fake, "Library/CloudStorage/Dropbox/Projets/c.txt");
        QCOMPARE(CloudDownload::of(
                     FileOperation::move(dropbox, home + "/Library/CloudStorage/Dropbox/Archives/c.txt")),
                 std::nullopt);

        const QString google = cloudFile(fake, "Library/CloudStorage/GoogleDrive-Perso/d.txt");
        QCOMPARE(CloudDownload::of(FileOperation::move(google, home + "/Desktop/d.txt")),
                 (CloudDownload{size, QString("Google Drive")}));

        // An unknown provider still costs a download; only the name is left out.
        const QString unnamed = cloudFile(fake, "Library/CloudStorage/Nextcloud/e.txt");
        QCOMPARE(CloudDownload::of(FileOperation::move(unnamed, home + "/Desktop/e.txt")),
                 (CloudDownload{size, std::nullopt}));

        // Only a move downloads.
        QCOMPARE(CloudDownload::of(
                     FileOperation::rename(google, home + "/Library/CloudStorage/GoogleDrive-Perso/f.txt")),
                 std::nullopt);
        QCOMPARE(CloudDownload::of(FileOperation::trash(google)), std::nullopt);
        QCOMPARE(CloudDownload::of(FileOperation::convert(google, home + "/Desktop/d.pdf")), std::nullopt);

        // A file fully on disk, and a missing one.
        const QString local = tree.file("home/Library/CloudStorage/GoogleDrive-Perso/local.txt");
        QCOMPARE(CloudDownload::of(FileOperation::move(local, home + "/Desktop/local.txt")), std::nullopt);
        QCOMPARE(CloudDownload::of(FileOperation::move(home + "/Library/CloudStorage/GoogleDrive-Perso/gone",
                                                       home + "/Desktop/gone")),
                 std::nullopt);

        // Confirms the premise of the cases above: google is cloud-only and local is not, though
        // both lie in the same provider folder.
        QVERIFY(isDataless(google));
        QVERIFY(!isDataless(local));
        QVERIFY(!isDataless(home + "/nothing here"));
    }

    void linuxHasNoCloudOnlyFiles()
    {
        // The real status reader: the same move that needs a download under the fake needs none.
        const QString file = tree.file("home/Library/CloudStorage/Dropbox/real.txt", "content");
        // No fake is created in this slot, so the answer comes from the real file system.
        QVERIFY(!isDataless(file));
        QCOMPARE(CloudDownload::of(FileOperation::move(file, home + "/Desktop/real.txt")), std::nullopt);
    }

    void equality()
    {
        // Size and service both count in the comparison; otherwise the checks in downloads() could
        // pass with a wrong name or size.
        QVERIFY((CloudDownload{10, QString("iCloud")}) != (CloudDownload{10, std::nullopt}));
        QVERIFY((CloudDownload{10, QString("Box")}) != (CloudDownload{11, QString("Box")}));
        QVERIFY((CloudDownload{10, std::nullopt}) == (CloudDownload{10, std::nullopt}));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CloudTest)
#include "tst_cloud.moc"
