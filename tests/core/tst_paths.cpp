#include "TempTree.h"
#include "core/CanonicalPaths.h"
#include "core/Paths.h"
#include "core/UniqueDestinations.h"

#include <QtTest>

using namespace quorvane;
using test::TempTree;

class PathsTest : public QObject
{
    Q_OBJECT
private slots:
    void ancestors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("deep") << "/a/b/c" << QStringList{"/a/b", "/a"};
        QTest::newRow("one") << "/a" << QStringList{};
        QTest::newRow("root") << "/" << QStringList{};
    }
    void ancestors()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QCOMPARE(ancestorPaths(path), expected);
    }

    void containment_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("child") << "/a/b"
                               << "/a" << true;
        QTest::newRow("prefix only") << "/ab"
                                     << "/a" << false;
        QTest::newRow("itself") << "/a"
                                << "/a" << false;
        QTest::newRow("under root") << "/x"
                                    << "/" << true;
        QTest::newRow("root in root") << "/"
                                      << "/" << false;
        QTest::newRow("canonical equivalence") << QString("/Cafe\u0301/x") << QString("/Caf\u00e9") << true;
    }
    void containment()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(isInside(path, folder), inside);
    }

    void comparisonKeys()
    {
        QCOMPARE(comparisonKey("Photo.JPG"), comparisonKey("photo.jpg"));
        QCOMPARE(comparisonKey(QString("e\u0301t\u00c9")), QString("\u00e9t\u00e9"));
    }

    void canonicalPaths()
    {
        TempTree tree;
        tree.folder("real/sub");
        tree.link("alias", tree.path("real"));
        tree.link("real/sub/last", tree.path("real"));
        // The deepest existing folder is resolved; missing folders and the last component are kept.
        QCOMPARE(canonicalPath(tree.path("alias/sub/new/deeper/f.txt")),
                 tree.path("real/sub/new/deeper/f.txt"));
        QCOMPARE(canonicalPath(tree.path("alias/./sub/../sub/x")), tree.path("real/sub/x"));
        // A link named last is not resolved.
        QCOMPARE(canonicalPath(tree.path("alias/sub/last")), tree.path("real/sub/last"));
        QVERIFY(fileStat(tree.path("real/sub/last"))->isSymbolicLink());
        QVERIFY(!fileStat(tree.path("nothing")));
    }

    // One set of folders resolved once answers every path as canonicalPath does, and keeps its answer
    // for a missing folder once that folder is created where it was carried over.
    void canonicalPathsResolvedOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("through a link") << "alias/sub/x";
        QTest::newRow("missing folders") << "alias/sub/new/deeper/f.txt";
        QTest::newRow("dot components") << "alias/./sub/../sub/x";
        QTest::newRow("dot-dot below missing folders") << "/nowhere at all/../b";
        QTest::newRow("link named last") << "alias/sub/last";
        QTest::newRow("link to a link") << "again/sub/y";
        QTest::newRow("nothing exists") << "/nowhere at all/a/b";
        QTest::newRow("root") << "/";
        QTest::newRow("top level") << "/x";
        QTest::newRow("relative") << "relative/name";
    }
    void canonicalPathsResolvedOnce()
    {
        QFETCH(QString, path);
        TempTree tree;
        tree.folder("real/sub");
        tree.link("alias", tree.path("real"));
        tree.link("again", tree.path("alias"));
        tree.link("real/sub/last", tree.path("real"));
        const QString written = path.startsWith('/') || path.startsWith("relative") ? path : tree.path(path);
        CanonicalPaths paths;
        const QString canonical = canonicalPath(written);
        QCOMPARE(paths.of(written), canonical);
        // Asked again after the missing folders were made where the answer put them.
        if (canonical.startsWith(tree.path("real/")))
            QVERIFY(QDir().mkpath(parentPath(canonical)));
        QCOMPARE(paths.of(written), canonical);
        QCOMPARE(canonicalPath(written), canonical);
        QCOMPARE(paths.of(appendingComponent(parentPath(written), "other")),
                 appendingComponent(parentPath(canonical), "other"));
    }

    void variants_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pdf") << "Rapport.pdf" << 2 << "Rapport (2).pdf";
        QTest::newRow("tar.gz") << "archive.tar.gz" << 2 << "archive (2).tar.gz";
        QTest::newRow("two at most") << "a.b.tar.gz" << 3 << "a.b (3).tar.gz";
        QTest::newRow("no extension") << "notes" << 2 << "notes (2)";
        QTest::newRow("undeclared extension")
            << QString("donn\u00e9es.zzq") << 2 << QString("donn\u00e9es.zzq (2)");
        QTest::newRow("leading dot") << ".bashrc" << 2 << ".bashrc (2)";
        QTest::newRow("case kept") << "IMG.JPG" << 12 << "IMG (12).JPG";
        // A variant fits the file system's 255 bytes of UTF-8: the base loses whole characters
        // before its counter and its extension, where « aaaa…aaa (2).txt » took 255 + 4 bytes.
        const QString a251 = QString(251, 'a');
        QTest::newRow("251 letters") << a251 + ".txt" << 2 << QString(247, 'a') + " (2).txt";
        QTest::newRow("251 letters, a longer counter")
            << a251 + ".txt" << 10 << QString(246, 'a') + " (10).txt";
        QTest::newRow("just fits") << QString(247, 'a') + ".txt" << 2 << QString(247, 'a') + " (2).txt";
        QTest::newRow("254 bytes of é")
            << QString(125, QChar(0xe9)) + ".txt" << 2 << QString(123, QChar(0xe9)) + " (2).txt";
        QTest::newRow("an accent stays with its letter")
            << QString("e\u0301").repeated(83) + ".txt" << 2 << QString("e\u0301").repeated(82) + " (2).txt";
        QTest::newRow("an emoji stays whole")
            << "a" + QString("🌊").repeated(62) + ".txt" << 2 << "a" + QString("🌊").repeated(61) + " (2).txt";
        QTest::newRow("no space before the counter twice")
            << QString(246, 'a') + " bb.txt" << 2 << QString(246, 'a') + " (2).txt";
        QTest::newRow("two extensions")
            << QString(247, 'a') + ".tar.gz" << 2 << QString(244, 'a') + " (2).tar.gz";
    }
    void variants()
    {
        QFETCH(QString, name);
        QFETCH(int, counter);
        QFETCH(QString, expected);
        QCOMPARE(variantName("/f/" + name, counter), "/f/" + expected);
        QVERIFY(lastComponent(variantName("/f/" + name, counter)).toUtf8().size() <= 255);
    }

    // Every name a plan proposes fits the file system: a clash on a name of 251 letters, or a name
    // made too long elsewhere, gets a name that can be created there.
    void uniqueNamesFitTheFileSystem()
    {
        TempTree tree;
        const QString d = tree.path();
        const QString long251 = QString(251, 'a') + ".txt";
        tree.file(long251);
        const QString tooLong = QString(300, QChar(0xe9)) + ".pdf";
        const Plan plan{{d},
                        {FileOperation::move(d + "/in/s1", d + "/" + long251),
                         FileOperation::move(d + "/in/s2", d + "/" + long251),
                         FileOperation::move(d + "/in/s3", d + "/" + tooLong)}};
        QStringList names;
        for (const FileOperation& operation : uniqueDestinations(plan).operations)
            names.append(lastComponent(operation.destination));
        QCOMPARE(names, (QStringList{QString(247, 'a') + " (2).txt", QString(247, 'a') + " (3).txt",
                                     QString(125, QChar(0xe9)) + ".pdf"}));
        for (const QString& name : std::as_const(names)) {
            QFile created(d + "/" + name);
            QVERIFY2(created.open(QIODevice::WriteOnly), qPrintable(created.errorString()));
        }
    }

    void uniqueness()
    {
        TempTree tree;
        tree.file("taken.txt");
        tree.file("taken (2).txt");
        tree.link("dangling.txt", tree.path("missing"));
        const QString d = tree.path();
        const Plan plan{
            {d},
            {FileOperation::move(d + "/s1", d + "/Photo.JPG"),
             FileOperation::move(d + "/s2", d + "/photo.jpg"), FileOperation::trash(d + "/s3"),
             FileOperation::move(d + "/s4", d + "/a.txt"), FileOperation::move(d + "/s5", d + "/a.txt"),
             FileOperation::move(d + "/s6", d + "/a.txt"), FileOperation::rename(d + "/s7", d + "/taken.txt"),
             FileOperation::move(d + "/s8", d + "/dangling.txt"),
             FileOperation::move(d + "/s9", d + QString("/Caf\u00e9")),
             FileOperation::convert(d + "/s10", d + QString("/Cafe\u0301"), 2048)}};
        const Plan unique = uniqueDestinations(plan);
        QCOMPARE(unique.scope, plan.scope);
        const QStringList expected{d + "/Photo.JPG",
                                   d + "/photo (2).jpg",
                                   QString(),
                                   d + "/a.txt",
                                   d + "/a (2).txt",
                                   d + "/a (3).txt",
                                   d + "/taken (3).txt",
                                   d + "/dangling (2).txt",
                                   d + QString("/Caf\u00e9"),
                                   d + QString("/Cafe\u0301 (2)")};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(unique.operations[i].destination, expected[i]);
            QCOMPARE(unique.operations[i].source, plan.operations[i].source);
        }
        QCOMPARE(unique.operations[9].maxPixelSide, std::optional<int>(2048));
        QCOMPARE(uniqueDestinations(Plan{}), Plan{});

        // An existing decomposed name takes its composed twin.
        tree.file(QString("R\u00e9sume\u0301.txt"));
        const Plan composed{{d}, {FileOperation::move(d + "/s11", d + QString("/R\u00e9sum\u00e9.txt"))}};
        QCOMPARE(uniqueDestinations(composed).operations[0].destination,
                 d + QString("/R\u00e9sum\u00e9 (2).txt"));
    }

    // Destinations compare by the folders that really hold them, resolved once per folder, missing
    // folders carried over as written.
    void uniqueThroughLinks()
    {
        TempTree tree;
        const QString d = tree.path();
        tree.file("real/x.txt");
        tree.link("alias", d + "/real");
        const Plan plan{{d},
                        {FileOperation::move(d + "/s1", d + "/alias/x.txt"),
                         FileOperation::move(d + "/s2", d + "/alias/y.txt"),
                         FileOperation::move(d + "/s3", d + "/real/Y.txt"),
                         FileOperation::move(d + "/s4", d + "/new/deep/z.txt"),
                         FileOperation::move(d + "/s5", d + "/new/deep/z.txt"),
                         FileOperation::move(d + "/s6", d + "/alias/new/deep/z.txt"),
                         FileOperation::move(d + "/s7", d + "/real/new/deep/Z.txt")}};
        QStringList destinations;
        for (const FileOperation& operation : uniqueDestinations(plan).operations)
            destinations.append(operation.destination);
        QCOMPARE(destinations, (QStringList{d + "/alias/x (2).txt", d + "/alias/y.txt", d + "/real/Y (2).txt",
                                            d + "/new/deep/z.txt", d + "/new/deep/z (2).txt",
                                            d + "/alias/new/deep/z.txt", d + "/real/new/deep/Z (2).txt"}));
    }

    // A destination folder that does not exist is looked at once: its names clash only among the
    // plan's own (letter case and composition ignored, however the folder is written), and a
    // folder made since an earlier plan counts for the next one.
    void uniqueInMissingFolders()
    {
        TempTree tree;
        const QString d = tree.path();
        tree.folder("real");
        tree.link("alias", d + "/real");
        tree.link("dangling", d + "/nowhere");
        const Plan plan{{d},
                        {FileOperation::move(d + "/s1", d + "/New/a.txt"),
                         FileOperation::move(d + "/s2", d + "/new/A.TXT"),
                         FileOperation::move(d + "/s3", d + "/New/./b.txt"),
                         FileOperation::move(d + "/s4", d + "/real/../New/b.txt"),
                         FileOperation::move(d + "/s5", d + QString("/Nouveau/R\u00e9sum\u00e9.txt")),
                         FileOperation::move(d + "/s6", d + QString("/Nouveau/Re\u0301sume\u0301.txt")),
                         FileOperation::move(d + "/s7", d + "/alias/Deep/c.txt"),
                         FileOperation::move(d + "/s8", d + "/real/Deep/c.txt"),
                         FileOperation::move(d + "/s9", d + "/dangling/d.txt")}};
        const auto destinations = [](const Plan& planned) {
            QStringList all;
            for (const FileOperation& operation : uniqueDestinations(planned).operations)
                all.append(operation.destination);
            return all;
        };
        QCOMPARE(destinations(plan),
                 (QStringList{d + "/New/a.txt", d + "/new/A (2).TXT", d + "/New/./b.txt",
                              d + "/real/../New/b (2).txt", d + QString("/Nouveau/R\u00e9sum\u00e9.txt"),
                              d + QString("/Nouveau/Re\u0301sume\u0301 (2).txt"), d + "/alias/Deep/c.txt",
                              d + "/real/Deep/c (2).txt", d + "/dangling/d.txt"}));

        tree.file("New/a.txt");
        tree.file(QString("Nouveau/Re\u0301sume\u0301.txt"));
        const Plan again{{d},
                         {FileOperation::move(d + "/s1", d + "/New/a.txt"),
                          FileOperation::move(d + "/s5", d + QString("/Nouveau/R\u00e9sum\u00e9.txt"))}};
        QCOMPARE(destinations(again),
                 (QStringList{d + "/New/a (2).txt", d + QString("/Nouveau/R\u00e9sum\u00e9 (2).txt")}));
    }
};

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
