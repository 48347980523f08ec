#include "TempTree.h"
#include "core/FolderContents.h"

#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace quorvane;
using test::TempTree;

class RuleActionTest : public QObject
{
    Q_OBJECT
private slots:
    void folderListing()
    {
        TempTree tree;
        const QString folder = tree.folder("Dossier");
        for (const char* name :
             {"photo 10.jpg", "photo 2.jpg", "Zèbre.txt", "abc.txt", "Abd.txt", ".cache", ".hidden-file"})
            tree.file(QString("Dossier/") + QString::fromUtf8(name));
        tree.file("Dossier/sous-dossier/inner.txt");
        tree.link("Dossier/lien", tree.path("elsewhere"));
        // A name that is not UTF-8 never enters the program.
        const QByteArray garbled = QFile::encodeName(folder) + "/bad-\xff.txt";
        const int fd = ::open(garbled.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);

        const auto inFolder = [&](const QStringList& names) {
            QList<Path> paths;
            for (const QString& name : names)
                paths.append(folder + "/" + name);
            return paths;
        };
        QCOMPARE(folderContents(folder),
                 inFolder({"abc.txt", "Abd.txt", "lien", "photo 2.jpg", "photo 10.jpg", "sous-dossier",
                           QString("Z\u00e8bre.txt")}));
        // Through a link to the folder, the entries keep the path given.
        const QString alias = tree.link("alias", folder);
        QCOMPARE(folderContents(alias).first(), alias + "/abc.txt");

        QCOMPARE(folderContents(tree.path("Dossier/abc.txt")), QList<Path>{});
        QCOMPARE(folderContents(tree.path("missing")), QList<Path>{});
        QCOMPARE(folderContents(tree.folder("empty")), QList<Path>{});
        QCOMPARE(folderContents(QString()), QList<Path>{});
        ::unlink(garbled.constData());
    }
};

QTEST_GUILESS_MAIN(RuleActionTest)
#include "tst_rule_action.moc"
