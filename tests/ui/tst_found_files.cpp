#include "ui/foundation/ActRoute.h"
#include "ui/foundation/FoundFiles.h"

#include <QtTest>

using namespace quorvane;

class FoundFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void groups_data();
    void groups();
    void replacingFiles();
    void actsDirectly_data();
    void actsDirectly();
};

void FoundFilesTest::groups_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("inText");
    QTest::addColumn<QList<ActGroup>>("groups");

    const QString d = u"/home/léa/Documents/"_qs;
    QTest::newRow("no word: all by name") << QStringList() << QStringList{d + u"a.pdf"_qs, d + u"b.pdf"_qs}
                                          << QStringList() << QList<ActGroup>{ActGroup::all};
    QTest::newRow("some by name, some in text")
        << QStringList{u"facture"_qs}
        << QStringList{d + u"scan.pdf"_qs, d + u"Facture-2024.pdf"_qs, d + u"note.txt"_qs}
        << QStringList{d + u"scan.pdf"_qs, d + u"note.txt"_qs}
        << QList<ActGroup>{ActGroup::byName, ActGroup::inText};
    QTest::newRow("capitals and accents in the name")
        << QStringList{u"ecran"_qs} << QStringList{d + u"Capture d'ÉCRAN.png"_qs, d + u"E\u0301cran 2.png"_qs}
        << QStringList() << QList<ActGroup>{ActGroup::all};
    QTest::newRow("only the folder holds the word")
        << QStringList{u"documents"_qs} << QStringList{d + u"a.pdf"_qs} << QStringList{d + u"a.pdf"_qs}
        << QList<ActGroup>{ActGroup::inText};
    QTest::newRow("any one word is enough")
        << QStringList{u"chat"_qs, u"chien"_qs} << QStringList{d + u"chien.jpg"_qs, d + u"loup.jpg"_qs}
        << QStringList{d + u"loup.jpg"_qs} << QList<ActGroup>{ActGroup::byName, ActGroup::inText};
    QTest::newRow("no file: no group")
        << QStringList{u"impots"_qs} << QStringList() << QStringList() << QList<ActGroup>();
}

void FoundFilesTest::groups()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, files);
    QFETCH(QStringList, inText);
    QFETCH(QList<ActGroup>, groups);

    const FoundFiles found(u"texte"_qs, files, u"titre"_qs, true, words);
    QCOMPARE(found.foundInText(), QSet<Path>(inText.cbegin(), inText.cend()));
    QCOMPARE(found.actGroups(), groups);
    QCOMPARE(found.files(ActGroup::all), files);
    QCOMPARE(found.files(ActGroup::inText), inText);
    QStringList byName = files;
    for (const QString& file : inText)
        byName.removeAll(file);
    QCOMPARE(found.files(ActGroup::byName), byName);
}

void FoundFilesTest::replacingFiles()
{
    const QStringList words{u"plan"_qs};
    const FoundFiles found(u"plan maison"_qs, {u"/a/plan.pdf"_qs, u"/a/devis.pdf"_qs, u"/b/Plans.odg"_qs},
                           u"3 fichiers"_qs, false, words);

    const FoundFiles reordered =
        found.replacingFiles({u"/b/Plans.odg"_qs, u"/a/devis.pdf"_qs, u"/a/plan.pdf"_qs});
    QCOMPARE(reordered.foundInText(), found.foundInText());
    QVERIFY(reordered != found);
    QCOMPARE(reordered.replacingFiles(found.files()), found);
    QCOMPARE(reordered.files(ActGroup::byName), (QStringList{u"/b/Plans.odg"_qs, u"/a/plan.pdf"_qs}));

    const FoundFiles other = found.replacingFiles({u"/c/notes.txt"_qs});
    QCOMPARE(other.foundInText(), QSet<Path>{u"/c/notes.txt"_qs});
    QCOMPARE(other.text(), found.text());
    QCOMPARE(other.title(), found.title());
    QCOMPARE(other.words(), words);

    QCOMPARE(FoundFiles(), FoundFiles(QString(), {}, QString(), false, {}));
}

void FoundFilesTest::actsDirectly_data()
{
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<int>("folderCount");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<bool>("acts");

    QTest::newRow("20 files in 3 folders") << 20 << 3 << false << true;
    QTest::newRow("21 files in one folder") << 21 << 1 << false << false;
    QTest::newRow("20 files in 4 folders") << 20 << 4 << false << false;
    QTest::newRow("one file found in its text") << 1 << 1 << true << false;
    QTest::newRow("no file") << 0 << 0 << false << true;
}

void FoundFilesTest::actsDirectly()
{
    QFETCH(int, fileCount);
    QFETCH(int, folderCount);
    QFETCH(bool, inText);
    QFETCH(bool, acts);

    // Folders nested in one another count apart.
    QList<Path> files;
    for (int i = 0; i < fileCount; ++i)
        files.append(u"/home/u"_qs + u"/d"_qs.repeated(i % std::max(folderCount, 1) + 1) +
                     u"/f%1.txt"_qs.arg(i));
    QCOMPARE(ActRoute::actsDirectlyOnFiles(files, inText), acts);
}

QTEST_GUILESS_MAIN(FoundFilesTest)
#include "tst_found_files.moc"
