/*
 * Checks how a text suggested for a file becomes a file name, and which renames follow from it.
 * The table-driven slots feed one suggestion or one path per row to cleanedName and
 * hasGenericName, without creating a file. The plan slot builds real files in a TempTree, hands
 * their paths and a hash of suggestions to propose, and compares the operations and the skipped
 * files in order. Renames are only proposed here and not carried out, so the names on disk stay as
 * the slot created them from one call to the next.
 */
#include "TempTree.h"
#include "core/RenameByContent.h"
#include "core/TextRules.h"

#include <QtTest>

using namespace quorvane;
using test::TempTree;

// Qt Test runs the private slots in the order of their declaration, and a slot once for each row
// of the _data slot that bears its name, so the two names must change together.
class RenameByContentTest : public QObject
{
    Q_OBJECT
private slots:
    void cleaning_data()
    {
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<QString>("expected"); // a null string for none
        const QString none;
        // Both characters become a hyphen instead of vanishing, which keeps the parts of the title
        // apart.
        QTest::newRow("colon and slash")
            << QString("Facture : électricité / mars 2024") << QString("Facture - électricité - mars 2024");
        // The closing quote stands after ".docx", so the quotes have to go before the extension
        // can be seen at the end of the text.
        QTest::newRow("quotes and declared extension")
            << QString("«Compte rendu.docx»") << QString("Compte rendu");
        QTest::newRow("typographic quotes, stars, backticks")
            << QString("**“`Devis toiture`”**") << QString("Devis toiture");
        QTest::newRow("undeclared extension kept") << QString("Notes.final") << QString("Notes.final");
        // With ".2" taken for an extension, this name would shrink to "Rapport v1".
        QTest::newRow("a version number is no extension")
            << QString("Rapport v1.2") << QString("Rapport v1.2");
        QTest::newRow("one extension only") << QString("Sauvegarde.tar.gz") << QString("Sauvegarde.tar");
        // Dropping ".pdf" leaves "Plan . ", whose end is dots and spaces again, so one trimming
        // before the extension is removed would not be enough.
        QTest::newRow("extension then trimmed again") << QString("Plan . .pdf") << QString("Plan");
        QTest::newRow("first non-empty line")
            << QString("\r\n\n  Relevé  de\tcompte \r\nSecond") << QString("Relevé de compte");
        // U+2028 and U+0085 end a line just as "\n" does; only the text before the first of them
        // is used.
        QTest::newRow("other line breaks") << QString("Titre\u2028suite\u0085fin") << QString("Titre");
        QTest::newRow("white space collapsed")
            << QString("Bulletin\u00A0\u00A0de   paie\u3000mai") << QString("Bulletin de paie mai");
        // Nothing usable is left here, and the answer is then no name at all, not an empty one.
        QTest::newRow("only quotes, stars, dots and spaces") << QString(" \"*. ..’‘ `*\" ") << none;
        QTest::newRow("only dots") << QString("....") << none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("only line breaks") << QString("\n\r\n\u2029") << none;
        // The null, the bell and the zero-width U+200B and U+200E disappear without leaving a gap,
        // while the tab and the space between them still count as one space.
        QTest::newRow("control characters")
            << QString("Fac") + QChar(0) + QString("tu\u0007re\u200B\t \u200Eété") << QString("Facture été");
        // U+200D is as invisible as the characters dropped in the row above, but it holds the
        // emoji sequence together, so removing it would split the family into separate people.
        QTest::newRow("joined emoji kept")
            << QString("Famille 👩\u200D👩\u200D👧 vacances") << QString("Famille 👩\u200D👩\u200D👧 vacances");
        // 0xD83D is the first half of a surrogate pair; followed by a space it stands for no
        // character and could not be written as valid UTF-8.
        QTest::newRow("unpaired surrogate dropped")
            << QString("Note") + QChar(0xD83D) + QString(" A") << QString("Note A");
        QTest::newRow("Japanese") << QString("「請求書」 2024年5月.pdf") << QString("「請求書」 2024年5月");
        // The accents stay separate combining marks: the cleaning does not compose the text, so
        // the comparison is made on the same code points that went in.
        QTest::newRow("decomposed accents kept as given")
            << QString("Cafe\u0301 cre\u0300me") << QString("Cafe\u0301 cre\u0300me");
        // The leading dots must be trimmed before the cut to 80 characters. Cut first, the text
        // would be 80 dots and no name would remain.
        QTest::newRow("dot-only after the cut") << QString(80, QChar('.')) + "abc" << QString("abc");
    }
    void cleaning()
    {
        QFETCH(QString, suggestion);
        QFETCH(QString, expected);
        const auto cleaned = RenameByContent::cleanedName(suggestion);
        // The test is isNull and not isEmpty: a row expecting an empty string would go to the
        // other branch and demand an optional that holds one.
        if (expected.isNull())
            QCOMPARE(cleaned, std::nullopt);
        else
            QCOMPARE(cleaned, std::optional<QString>(expected));
    }

    void limits()
    {
        // 120 characters: the first 80, then trimmed ("…word " loses its space).
        QString long120;
        // Twelve blocks of ten characters, so the 80th character is the space that ends the eighth
        // block. The cut keeps it and the trimming after the cut removes it, which leaves 79.
        while (long120.size() < 120)
            long120 += "abcdefghi ";
        const QString cut = *RenameByContent::cleanedName(long120);
        QCOMPARE(cut, long120.left(79));

        // 80 ideographs need 240 bytes: characters go from the end until 200 bytes are left.
        const QString ideographs(80, QChar(0x6587));
        const QString fitted = *RenameByContent::cleanedName(ideographs);
        // An ideograph takes 3 bytes in UTF-8: 66 of them make 198 bytes and a 67th would make
        // 201, over the limit of 200.
        QCOMPARE(fitted, QString(66, QChar(0x6587)));
        QVERIFY(fitted.toUtf8().size() <= 200);

        // Characters are user-perceived: 90 letters, the last 30 accented in decomposed form, are cut
        // to 80 whole ones.
        QString decomposed(60, QChar('a'));
        // Each round adds two code units that count as one character. The cut keeps 60 plain
        // letters and 20 accented ones, 120 bytes in all, so it is the character limit that
        // applies here and not the byte limit.
        for (int i = 0; i < 30; ++i)
            decomposed += QString("e\u0301");
        const QString accents = *RenameByContent::cleanedName(decomposed);
        QCOMPARE(text::characterCount(accents), 80);
        // A cut counted in code units could leave a bare "e" at the end, its accent lost.
        QVERIFY(accents.endsWith(QString("e\u0301")));

        // Emoji of 25 bytes each: never cut inside a sequence.
        const QString family("👩\u200D👩\u200D👧\u200D👦");
        QString emoji;
        for (int i = 0; i < 12; ++i)
            emoji += family;
        const QString kept = *RenameByContent::cleanedName(emoji);
        // Four emoji of 4 bytes and three joiners of 3 bytes make 25, so eight whole families fill
        // the 200 bytes exactly and the other four are dropped.
        QCOMPARE(kept, QString(family).repeated(200 / family.toUtf8().size()));
    }

    void plan()
    {
        TempTree tree;
        const QString invoice = tree.file("in/scan 3.pdf");
        const QString other = tree.file("in/IMG_1.pdf");
        const QString bare = tree.file("in/README");
        const QString gz = tree.file("in/archive.tar.gz");
        const QString same = tree.file("in/Facture EDF.pdf");
        // This file has no entry in the hash below, whereas the next one has an entry that cleans
        // to nothing. Both end up skipped for the same reason, noText.
        const QString untold = tree.file("in/x.txt");
        const QString blank = tree.file("in/y.txt");
        const QString present = tree.file("other/Notes.txt");
        tree.file("other/Résumé réunion.txt", "already there");
        const QString folder = tree.folder("in/dossier");
        const QString gone = tree.path("in/gone.pdf");
        // The hash has no order of its own: the operations and the skipped files follow the list
        // of paths given to propose.
        const QHash<Path, QString> names{
            {invoice, "Facture électricité mars 2024"},
            {other, "Facture électricité : mars 2024.pdf"},
            {bare, "Mode d'emploi"},
            {gz, "Sauvegarde photos"},
            {same, "facture edf"},
            {blank, "\"  ...  \""},
            {present, QString("Résumé réunion")},
            {folder, "Dossier"},
            {gone, "Disparu"},
        };
        const Proposal proposal = RenameByContent::propose(
            {gone, invoice, other, folder, bare, gz, same, untold, blank, present}, names);
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("in"), tree.path("other")}));
        // The extension on disk is the one that stays: the ".pdf" in the second suggestion is
        // dropped before the file's own is put back, README gets none, and "archive.tar.gz" keeps
        // just its last part, ".gz".
        QCOMPARE(
            proposal.plan.operations,
            (QList<FileOperation>{
                FileOperation::rename(invoice, tree.path(QString("in/Facture électricité mars 2024.pdf"))),
                FileOperation::rename(other, tree.path(QString("in/Facture électricité - mars 2024.pdf"))),
                FileOperation::rename(bare, tree.path("in/Mode d'emploi")),
                FileOperation::rename(gz, tree.path("in/Sauvegarde photos.gz")),
                // A name present in the folder gets a number.
                FileOperation::rename(present, tree.path(QString("other/Résumé réunion (2).txt"))),
            }));
        // A suggestion does not save the folder or the absent file from being skipped. "facture
        // edf" differs from the present "Facture EDF" in case alone, which counts as already in
        // place.
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{gone, SkippedFile::Reason::Kind::missing},
                                                       {folder, SkippedFile::Reason::Kind::isFolder},
                                                       {same, SkippedFile::Reason::Kind::alreadyInPlace},
                                                       {untold, SkippedFile::Reason::Kind::noText},
                                                       {blank, SkippedFile::Reason::Kind::noText}}));

        // Two files given the same name: the second gets a number.
        const QString first = tree.file("twins/a.pdf");
        const QString second = tree.file("twins/b.pdf");
        const Proposal twins =
            RenameByContent::propose({first, second}, {{first, "Contrat"}, {second, "contrat"}});
        // "Contrat" and "contrat" are taken for the same name although a case-sensitive disk could
        // hold both. The file that comes first in the list gets the plain name.
        QCOMPARE(twins.plan.operations,
                 (QList<FileOperation>{FileOperation::rename(first, tree.path("twins/Contrat.pdf")),
                                       FileOperation::rename(second, tree.path("twins/contrat (2).pdf"))}));

        // A long extension of its own: the new name still fits 255 bytes, the name giving way.
        const QString extension = QString(60, 'x');
        const QString scan = tree.file("long/scan." + extension);
        const Proposal fitted = RenameByContent::propose({scan}, {{scan, QString(80, QChar(0x6587))}});
        // The dot and the extension take 61 of the 255 bytes, which leaves 194, room for 64
        // ideographs of 3 bytes (192). The 66 that the 200-byte limit alone would allow make 259
        // bytes with the extension.
        QCOMPARE(fitted.plan.operations,
                 (QList<FileOperation>{FileOperation::rename(
                     scan, tree.path("long/" + QString(64, QChar(0x6587)) + "." + extension))}));
    }

    void genericNames_data()
    {
        // A name is generic when nothing in it tells what the file is about: the rows combine
        // known generic words, digits, punctuation and very short words.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("generic");
        QTest::newRow("camera") << "IMG_4031.JPG" << true;
        QTest::newRow("Mac screenshot") << QString("Capture d’écran 2024-05-02 à 10.15.00.png") << true;
        QTest::newRow("untitled") << "Sans titre 3.txt" << true;
        QTest::newRow("digits only") << "20240502_101500.jpg" << true;
        QTest::newRow("punctuation only") << "---.txt" << true;
        QTest::newRow("short words only") << "a b cd 12.txt" << true;
        QTest::newRow("upper case and accents") << QString("ÉCRAN Numérisation.pdf") << true;
        QTest::newRow("Japanese screenshot") << QString("スクリーンショット 2024-05-02 10.15.00.png") << true;
        QTest::newRow("Japanese untitled") << QString("名称未設定 2.txt") << true;
        QTest::newRow("Portuguese recording") << QString("Gravação 12.m4a") << true;
        QTest::newRow("GNOME screenshot") << "Screenshot from 2024-05-02 10-15-00.png" << true;
        QTest::newRow("GNOME German screenshot") << "Bildschirmfoto vom 2024-05-02 10-15-00.png" << true;
        QTest::newRow("GNOME Spanish screenshot") << "Captura desde 2024-05-02 10-15-00.png" << true;
        QTest::newRow("GNOME French screenshot")
            << QString("Capture d’écran du 2024-05-02 10-15-00.png") << true;
        QTest::newRow("KDE Spectacle") << "Screenshot_20240502_101500.png" << true;
        QTest::newRow("Pixel camera") << "PXL_20240502_101500123.jpg" << true;
        QTest::newRow("a real name") << QString("Facture électricité mars.pdf") << false;
        // A single telling word is enough to make the whole name count as real, whatever stands
        // around it.
        QTest::newRow("one real word among generic ones") << "Scan contrat 2024.pdf" << false;
        QTest::newRow("Greek") << QString("Τιμολόγιο.pdf") << false;
        // The vowel signs of these words are combining marks. Splitting the text at them would
        // leave pieces of one or two letters, which count for nothing in the row of short words.
        QTest::newRow("Hindi") << QString("हिन्दी पत्र.txt") << false;
        // The leading dot does not start an extension here. Read that way, the base would be empty
        // and hold no word at all.
        QTest::newRow("hidden file, its name is the base") << ".bashrc" << false;
    }
    void genericNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, generic);
        QCOMPARE(RenameByContent::hasGenericName("/home/u/" + name), generic);
    }
};

// The GUI-less main creates a QCoreApplication, so no display is needed. The .moc include below it
// is required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(RenameByContentTest)
#include "tst_rename_by_content.moc"
