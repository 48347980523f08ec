#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/DecodingError.h"
#include "core/FileCategory.h"
#include "core/SortByType.h"

#include <QJsonDocument>
#include <QtTest>
#include <thread>
#include <vector>

using namespace quorvane;
using test::TempTree;

Q_DECLARE_METATYPE(quorvane::FileCategory)

namespace {
SkippedFile skipped(const QString& file, SkippedFile::Reason::Kind kind)
{
    return SkippedFile{file, kind};
}
} // namespace

class SortByTypeTest : public QObject
{
    Q_OBJECT
private slots:
    void categories_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileCategory>("expected");
        const struct
        {
            const char* name;
            FileCategory category;
        } rows[] = {
            {"Rapport.pdf", FileCategory::documents},
            {"notes.TXT", FileCategory::documents},
            {"budget.xlsx", FileCategory::documents},
            {"slides.pptx", FileCategory::documents},
            {"lettre.odt", FileCategory::documents},
            {"lettre.docx", FileCategory::documents},
            {"livre.epub", FileCategory::documents},
            {"page.html", FileCategory::documents},
            {"photo.jpg", FileCategory::images},
            {"IMG_4031.HEIC", FileCategory::images},
            {"dessin.svg", FileCategory::images},
            {"film.mp4", FileCategory::videos},
            {"Screen Recording 2024-05-02.mov", FileCategory::videos},
            {"chanson.mp3", FileCategory::audio},
            {"paquet.zip", FileCategory::archives},
            {"sauvegarde.tar.gz", FileCategory::archives},
            {"image-disque.iso", FileCategory::installers},
            {"Installer.dmg", FileCategory::installers},
            {"outil.deb", FileCategory::installers},
            {"Outil.AppImage", FileCategory::installers},
            {"Mac installer.pkg", FileCategory::installers},
            // The extension table, also where the MIME database places the extension elsewhere.
            {"film.mkv", FileCategory::videos},
            {"film.srt", FileCategory::videos},
            {"disque.ape", FileCategory::audio},
            {"livre.azw3", FileCategory::documents},
            {"maquette.fig", FileCategory::documents},
            {"maquette.sketch", FileCategory::documents},
            {"setup.EXE", FileCategory::installers},
            {"app.apk", FileCategory::installers},
            {"archive.rar", FileCategory::archives},
            {"outil.jar", FileCategory::archives},
            // No extension, a bundle's extension, an unknown one, a hidden file, a version number.
            {"LISEZMOI", FileCategory::other},
            {"Calculator.app", FileCategory::other},
            {"data.zzq", FileCategory::other},
            {".jpg", FileCategory::other},
            {"Rapport v1.2", FileCategory::other},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.name) << row.category;
    }
    void categories()
    {
        QFETCH(QString, name);
        QFETCH(FileCategory, expected);
        QCOMPARE(FileCategory::of("/home/u/" + name), expected);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("screenshot");
        QTest::newRow("French, typographic apostrophe")
            << QString("Capture d’écran 2024-05-02 à 10.15.00.png") << true;
        QTest::newRow("French, decomposed") << QString("Capture d'e\u0301cran 1.png") << true;
        QTest::newRow("upper case") << QString("SCREENSHOT.PNG") << true;
        QTest::newRow("English, older Mac") << QString("Screen Shot 2019-01-01 at 9.00.00.png") << true;
        QTest::newRow("German") << QString("Bildschirmfoto 2024-05-02 um 10.15.00.png") << true;
        QTest::newRow("Spanish") << QString("Captura de pantalla 2024-05-02.png") << true;
        QTest::newRow("Brazilian") << QString("Captura de Tela 2024-05-02.png") << true;
        QTest::newRow("Portuguese") << QString("Captura de ecrã 2024-05-02.png") << true;
        QTest::newRow("Japanese") << QString("スクリーンショット 2024-05-02 10.15.00.png") << true;
        QTest::newRow("GNOME") << QString("Screenshot from 2024-05-02 10-15-00.png") << true;
        QTest::newRow("GNOME French") << QString("Capture d’écran du 2024-05-02 10-15-00.png") << true;
        QTest::newRow("GNOME French, older") << QString("Capture d'écran de 2024-05-02 10-15-00.png") << true;
        QTest::newRow("GNOME German") << QString("Bildschirmfoto vom 2024-05-02 10-15-00.png") << true;
        QTest::newRow("GNOME Spanish") << QString("Captura desde 2024-05-02 10-15-00.png") << true;
        QTest::newRow("GNOME Brazilian") << QString("Captura de tela de 2024-05-02 10-15-00.png") << true;
        QTest::newRow("GNOME Portuguese") << QString("Captura de ecrã de 2024-05-02 10-15-00.png") << true;
        QTest::newRow("KDE Spectacle") << QString("Screenshot_20240502_101500.png") << true;
        QTest::newRow("a mark on the prefix's last letter") << QString("Screenshot\u0301 1.png") << false;
        QTest::newRow("a photo") << QString("Vacances.jpg") << false;
        QTest::newRow("not at the start") << QString("Mon screenshot.png") << false;
        QTest::newRow("a screen recording stays a video") << QString("Screenshot 2024.mov") << false;
        QTest::newRow("a screenshot's PDF stays a document") << QString("Screenshot.pdf") << false;
    }
    void screenshots()
    {
        QFETCH(QString, name);
        QFETCH(bool, screenshot);
        QCOMPARE(FileCategory::of("/home/u/" + name) == FileCategory::screenshots, screenshot);
    }

    // The category an extension gives is kept, never the name's own answer: files of the same
    // extension asked in turn, in any letter case and from several threads, keep their categories.
    void categoriesKeptPerExtension()
    {
        const QList<std::pair<QString, FileCategory>> files{
            {"Screenshot 1.png", FileCategory::screenshots},
            {"photo.png", FileCategory::images},
            {"Screenshot 2.png", FileCategory::screenshots},
            {"photo.PNG", FileCategory::images},
            {"SCREENSHOT.PNG", FileCategory::screenshots},
            {"Screenshot.pdf", FileCategory::documents},
            {"rapport.pdf", FileCategory::documents},
            {"source.c", FileCategory::documents},
            {"source.C", FileCategory::documents},
            {"LISEZMOI", FileCategory::other},
            {"film.srt", FileCategory::videos},
            {"film.SRT", FileCategory::videos},
        };
        const auto mistakes = [&files] {
            QStringList wrong;
            for (int round = 0; round < 3; ++round)
                for (const auto& [name, category] : files)
                    if (FileCategory::of("/home/u/" + name) != category)
                        wrong.append(name);
            return wrong;
        };
        QCOMPARE(mistakes(), QStringList());
        std::vector<QStringList> there(4);
        std::vector<std::thread> threads;
        for (QStringList& wrong : there)
            threads.emplace_back([&wrong, &mistakes] { wrong = mistakes(); });
        for (std::thread& thread : threads)
            thread.join();
        for (const QStringList& wrong : there)
            QCOMPARE(wrong, QStringList());
    }

    // Files of a folder and of its category folders taken in turn: each keeps its own folder's answer.
    void foldersInTurn()
    {
        TempTree tree;
        const QString one = tree.file("x/1.jpg");
        const QString two = tree.file("x/Images/2.jpg");
        const QString three = tree.file("x/3.jpg");
        const QString four = tree.file("x/Images/4.png");
        const QString five = tree.file("x/Images/5.pdf");
        const Proposal proposal = SortByType{{}}.propose({one, two, three, four, five});
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::move(one, tree.path("x/Images/1.jpg")),
                                       FileOperation::move(three, tree.path("x/Images/3.jpg")),
                                       FileOperation::move(five, tree.path("x/Images/Documents/5.pdf"))}));
        QCOMPARE(proposal.skipped,
                 (QList<SkippedFile>{skipped(two, SkippedFile::Reason::Kind::alreadyInPlace),
                                     skipped(four, SkippedFile::Reason::Kind::alreadyInPlace)}));
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("x"), tree.path("x/Images")}));
    }

    void namesAndJson()
    {
        QCOMPARE(FileCategory::allCases().size(), 8);
        QStringList names;
        for (FileCategory category : FileCategory::allCases())
            names << category.localizedName();
        QCOMPARE(names, (QStringList{"Documents", "Captures", "Images", QString("Vidéos"), "Audio",
                                     "Archives", "Installeurs", "Autres"}));
        QCOMPARE(QJsonDocument(FileCategory(FileCategory::images).toJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"images":{}})"));
        for (FileCategory category : FileCategory::allCases())
            QCOMPARE(FileCategory::fromJson(category.toJson()), category);
        QCOMPARE(qHash(FileCategory(FileCategory::audio)), qHash(FileCategory(FileCategory::audio)));
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("expected"); // a category, or -1 for the wrong key count, -2 for a non-object
        QTest::newRow("unknown key ignored")
            << QByteArray(R"({"images":{},"size":3})") << int(FileCategory::images);
        QTest::newRow("members ignored") << QByteArray(R"({"other":{"x":1}})") << int(FileCategory::other);
        QTest::newRow("two cases") << QByteArray(R"({"images":{},"videos":{}})") << -1;
        QTest::newRow("empty") << QByteArray("{}") << -1;
        QTest::newRow("only unknown keys") << QByteArray(R"({"Images":{}})") << -1;
        QTest::newRow("value not an object") << QByteArray(R"({"audio":true})") << -2;
    }
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, expected);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        try {
            const FileCategory category = FileCategory::fromJson(object, "filter.categories.0");
            QCOMPARE(int(category), expected);
        } catch (const DecodingError& error) {
            QVERIFY(expected < 0);
            QCOMPARE(error.kind, DecodingError::Kind::typeMismatch);
            if (expected == -1) {
                QCOMPARE(error.description(), QString("Invalid number of keys found, expected one."));
                QCOMPARE(error.codingPath, QString("filter.categories.0"));
            } else {
                QCOMPARE(error.codingPath, QString("filter.categories.0.audio"));
            }
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, FileCategory::fromJson(QJsonValue(3)));
    }

    void plan()
    {
        TempTree tree;
        const QString pdf = tree.file("in/Rapport.pdf");
        const QString shot = tree.file("in/Screenshot 1.png");
        const QString odd = tree.file("in/LISEZMOI");
        const QString other = tree.file("other/photo.jpg");
        const QString clash = tree.file("in/photo.jpg");
        tree.file("in/Images/photo.jpg", "already there");
        const QString placed = tree.file("in/Captures/Screenshot 2.png");
        const QString folder = tree.folder("in/sub");
        const QString link = tree.link("in/raccourci.pdf", tree.path("in/sub"));
        const QString gone = tree.path("in/gone.txt");

        const SortByType sorter{{}};
        const Proposal proposal = sorter.propose({gone, pdf, shot, folder, odd, other, clash, placed, link});
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("in"), tree.path("other")}));
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{
                     FileOperation::move(pdf, tree.path("in/Documents/Rapport.pdf")),
                     FileOperation::move(shot, tree.path("in/Captures/Screenshot 1.png")),
                     FileOperation::move(odd, tree.path("in/Autres/LISEZMOI")),
                     FileOperation::move(other, tree.path("other/Images/photo.jpg")),
                     FileOperation::move(clash, tree.path("in/Images/photo (2).jpg")),
                     // A link, even to a folder, moves as itself, by its own name.
                     FileOperation::move(link, tree.path("in/Documents/raccourci.pdf")),
                 }));
        QCOMPARE(proposal.skipped,
                 (QList<SkippedFile>{skipped(gone, SkippedFile::Reason::Kind::missing),
                                     skipped(folder, SkippedFile::Reason::Kind::isFolder),
                                     skipped(placed, SkippedFile::Reason::Kind::alreadyInPlace)}));
        QCOMPARE(proposal.overflowCount, 0);
    }

    void inPlace()
    {
        TempTree tree;
        const QString pictures = tree.folder("Pictures");
        SortByType sorter{{{FileCategory::images, pictures + "/"}}};
        // A picture right in the Pictures folder stays; in a subfolder of it, it moves.
        QVERIFY(sorter.isInPlace(pictures, FileCategory::images));
        QVERIFY(sorter.isInPlace(tree.path("Pictures/../Pictures"), FileCategory::images));
        QVERIFY(!sorter.isInPlace(tree.path("Pictures/2024"), FileCategory::images));
        QVERIFY(!sorter.isInPlace(pictures, FileCategory::videos));
        // Any folder named after the category, in composed or decomposed form, letter case counting.
        QVERIFY(sorter.isInPlace("/x/Vide\u0301os", FileCategory::videos));
        QVERIFY(!sorter.isInPlace("/x/images", FileCategory::images));
        // A screenshot in "Images" is moved into "Captures" beneath it.
        const QString shot = tree.file("Photos/Images/screenshot-1.jpg");
        QCOMPARE(sorter.propose({shot}).plan.operations,
                 QList<FileOperation>{
                     FileOperation::move(shot, tree.path("Photos/Images/Captures/screenshot-1.jpg"))});
        // No link is resolved when comparing with the system folder.
        tree.link("alias", pictures);
        QVERIFY(!sorter.isInPlace(tree.path("alias"), FileCategory::images));

        const auto defaults = SortByType::defaultSystemFolders();
        QCOMPARE(defaults.size(), 4);
        QVERIFY(!defaults.contains(FileCategory::screenshots));
        QCOMPARE(defaults.value(FileCategory::documents),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(SortByType().systemFolders, defaults);
    }

    // The desktop's user folders file, as xdg-user-dirs writes it: a folder it turns off points at
    // the home folder, which then holds no pictures of its own.
    void userFolders_data()
    {
        QTest::addColumn<QByteArray>("entry"); // the line for Pictures, none when unset
        QTest::addColumn<QString>("expected"); // below the home folder; null for none
        QTest::newRow("turned off") << QByteArray("XDG_PICTURES_DIR=\"$HOME\"") << QString();
        QTest::newRow("turned off, trailing slash") << QByteArray("XDG_PICTURES_DIR=\"$HOME/\"") << QString();
        QTest::newRow("home written out") << QByteArray("XDG_PICTURES_DIR=\"@HOME@/\"") << QString();
        QTest::newRow("home through a link") << QByteArray("XDG_PICTURES_DIR=\"$HOME/maison\"") << QString();
        QTest::newRow("a folder") << QByteArray("XDG_PICTURES_DIR=\"$HOME/Mes images\"")
                                  << QStringLiteral("Mes images");
        // Unset, the usual folder holds.
        QTest::newRow("unset") << QByteArray() << QStringLiteral("Pictures");
    }
    void userFolders()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, expected);
        TempTree tree;
        const QString home = tree.folder("home");
        tree.link("home/maison", home);
        tree.file("home/.config/user-dirs.dirs",
                  "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n" + entry.replace("@HOME@", home.toUtf8()) + "\n");
        const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", tree.path("home/.config").toUtf8());
        const auto folders = SortByType::defaultSystemFolders();
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);

        QCOMPARE(folders.value(FileCategory::documents), tree.path("home/Docs"));
        QCOMPARE(folders.value(FileCategory::images), expected.isNull() ? QString() : home + "/" + expected);
        // A picture right in the home folder is sorted like anywhere else.
        const QString photo = tree.file("home/photo.jpg");
        QCOMPARE(SortByType{folders}.propose({photo}).plan.operations,
                 QList<FileOperation>{FileOperation::move(photo, tree.path("home/Images/photo.jpg"))});
    }
};

QTEST_GUILESS_MAIN(SortByTypeTest)
#include "tst_sort_by_type.moc"
