#include "TempTree.h"
#include "intelligence/usual/DestinationExamples.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quorvane;
using test::TempTree;
using Family = TypeRule::Family;

Q_DECLARE_METATYPE(std::optional<Family>)

namespace {

// Sets a file's modification time (seconds from an arbitrary origin); links are not followed.
void setModified(const QString& path, qint64 seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

QStringList names(const QList<Path>& paths)
{
    QStringList result;
    for (const Path& path : paths)
        result.append(path.section('/', -1));
    return result;
}

QList<Path> named(const QStringList& names)
{
    QList<Path> paths;
    for (const QString& name : names)
        paths.append("/dossier/" + name);
    return paths;
}

} // namespace

class DestinationExamplesTest : public QObject
{
    Q_OBJECT

    TempTree tree;

private slots:
    void newestRegularVisibleFilesFirst()
    {
        // 45 files, file-i modified at 1000 + i: the 30 newest, newest first.
        QStringList expected;
        for (int i = 0; i < 45; ++i) {
            const QString name = QString("fichier-%1.txt").arg(i, 2, 10, QChar('0'));
            setModified(tree.file("grand/" + name), 1000 + i * 7 % 45);
        }
        for (int i = 44; i >= 15; --i)
            for (int j = 0; j < 45; ++j)
                if (1000 + j * 7 % 45 == 1000 + i)
                    expected.append(QString("fichier-%1.txt").arg(j, 2, 10, QChar('0')));
        QCOMPARE(names(DestinationExamples::examples(tree.path("grand"))), expected);

        // Twelve files: all of them. Folders, hidden files and links (even to a file, even the
        // newest) are never examples.
        QStringList twelve;
        for (int i = 0; i < 12; ++i) {
            const QString name = QString("doc-%1.odt").arg(i);
            setModified(tree.file("petit/" + name), 5000 - i);
            twelve.append(name);
        }
        setModified(tree.folder("petit/Sous-dossier"), 9000);
        setModified(tree.file("petit/.cache"), 9000);
        setModified(tree.link("petit/lien", tree.path("petit/doc-0.odt")), 9000);
        QCOMPARE(names(DestinationExamples::examples(tree.path("petit"))), twelve);
    }

    void equalDatesKeepTheListingOrder()
    {
        for (const char* name : {"c.txt", "a.txt", "b10.txt", "b9.txt"})
            setModified(tree.file(QString("egaux/") + name), 3000);
        setModified(tree.file("egaux/z.txt"), 3001);
        QCOMPARE(names(DestinationExamples::examples(tree.path("egaux"))),
                 (QStringList{"z.txt", "a.txt", "b9.txt", "b10.txt", "c.txt"}));
    }

    void unreadableFoldersGiveNoExample()
    {
        QVERIFY(DestinationExamples::examples(tree.path("absent")).isEmpty());
        QVERIFY(DestinationExamples::examples(tree.file("un-fichier.txt")).isEmpty());
    }

    void families_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<std::optional<Family>>("family");
        const auto photos = [](int n) {
            QStringList list;
            for (int i = 0; i < n; ++i)
                list.append(QString("IMG_%1.jpg").arg(i));
            return list;
        };
        QTest::newRow("two photos: too few") << photos(2) << std::optional<Family>();
        QTest::newRow("three photos") << photos(3) << std::optional(Family::photos);
        QTest::newRow("four photos, four documents")
            << photos(4) + QStringList{"a.pdf", "b.odt", "c.txt", "d.docx"} << std::optional<Family>();
        QTest::newRow("five photos, two screenshots, two documents")
            << photos(5) + QStringList{"Screenshot from 2026-01-02.png", "Capture d’écran du 2026.png",
                                       "a.pdf", "b.txt"}
            << std::optional(Family::photos);
        QTest::newRow("screenshots") << QStringList{"Screenshot_1.png", "Bildschirmfoto 2.jpg", "notes.txt"}
                                     << std::optional(Family::screenshots);
        QTest::newRow("names without a known type count in the total")
            << photos(3) + QStringList{"LISEZMOI", "donnees.zzqx9", "IMG_9"} << std::optional<Family>();
        QTest::newRow("two photos of three")
            << photos(2) + QStringList{"LISEZMOI"} << std::optional(Family::photos);
    }

    void families()
    {
        QFETCH(QStringList, files);
        QFETCH(std::optional<Family>, family);
        QCOMPARE(DestinationExamples::family(named(files)), family);
    }

    void typeRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<Family>>("family");
        QTest::newRow("heic") << "IMG_0001.heic" << std::optional(Family::photos);
        QTest::newRow("jpeg") << "IMG_0001.jpeg" << std::optional(Family::photos);
        QTest::newRow("upper-case JPG") << "DSC_0042.JPG" << std::optional(Family::photos);
        QTest::newRow("heif") << "photo.heif" << std::optional(Family::photos);
        QTest::newRow("raw from a Canon") << "IMG_0001.cr2" << std::optional(Family::photos);
        QTest::newRow("raw from a Nikon") << "DSC_0001.nef" << std::optional(Family::photos);
        QTest::newRow("png") << "scan.png" << std::optional<Family>();
        QTest::newRow("gif") << "anim.gif" << std::optional<Family>();
        QTest::newRow("screenshot as JPEG")
            << "Screenshot from 2026-03-01.jpg" << std::optional(Family::screenshots);
        QTest::newRow("French screenshot")
            << "Capture d’écran du 2026-03-01.png" << std::optional(Family::screenshots);
        QTest::newRow("no extension, whatever the name") << "Screenshot" << std::optional<Family>();
        QTest::newRow("a document") << "photo.pdf" << std::optional<Family>();
    }

    void typeRules()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<Family>, family);
        QCOMPARE(TypeRule::family("/dossier/" + name), family);
    }

    void typeRuleDestination()
    {
        const QList<QSet<Family>> sets{{}, {Family::photos}, {Family::photos}};
        QCOMPARE(TypeRule::destination("/a/IMG_1.jpg", sets), std::optional(1));
        QCOMPARE(TypeRule::destination("/a/Screenshot_1.png", sets), std::nullopt);
        QCOMPARE(TypeRule::destination("/a/notes.txt", sets), std::nullopt);
        QCOMPARE(TypeRule::destination("/a/Screenshot_1.png", {{Family::photos}, {Family::screenshots}}),
                 std::optional(1));
    }
};

QTEST_GUILESS_MAIN(DestinationExamplesTest)
#include "tst_destination_examples.moc"
