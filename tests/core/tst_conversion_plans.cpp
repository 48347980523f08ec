/*
 * Checks what each converter plans: which files it takes, how the results are named, and for what
 * reason each other file is skipped. Nothing is converted here. Most tests write small files into
 * a fresh temporary tree, call propose() and compare operations and skipped files in input order,
 * with a fake status reader marking some files cloud-only. Others feed crafted bytes, whole or cut
 * short, to the header readers that planning relies on for sizes and image counts.
 */
#include "FakeFileStatusReader.h"
#include "ImageFiles.h"
#include "TempTree.h"
#include "TiffDirectory.h"
#include "Watchdog.h"
#include "core/ConversionFamily.h"
#include "core/ConversionPlans.h"
#include "core/ConvertDocuments.h"
#include "core/ConvertImages.h"
#include "core/ConvertSpreadsheets.h"
#include "core/ConvertVideos.h"
#include "core/ImageHeaders.h"
#include "core/PDFToImages.h"
#include "platform/TypeRegistry.h"

#include <QtTest>
#include <sys/stat.h>

using namespace quorvane;
using test::FakeFileStatusReader;
using test::TempTree;
using Reason = SkippedFile::Reason::Kind;

using OptionalFamily = std::optional<ConversionFamily>;
using OptionalSize = std::optional<QSize>;
// Both optionals appear as columns in data tables, where an empty one means "no family" or "no
// size can be read".
Q_DECLARE_METATYPE(OptionalFamily)
Q_DECLARE_METATYPE(OptionalSize)

namespace {

// Shortens the expected plans. The side is the pixel limit of a reduction, 1280 for videos and
// 2048 for images, and is left empty for a plain change of format.
FileOperation convert(const QString& source, const QString& destination, std::optional<int> side = {})
{
    return FileOperation::convert(source, destination, side);
}

// One flat colour is enough, because the planning tests depend on dimensions and on the number of
// images, not on the content.
QImage picture(int width, int height, QRgb colour = qRgb(40, 120, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class ConversionPlansTest : public QObject
{
    Q_OBJECT

private slots:
    void families_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptionalFamily>("family");
        const OptionalFamily none;
        QTest::newRow("jpeg") << "IMG_1.JPG" << OptionalFamily(ConversionFamily::images);
        QTest::newRow("heic") << "IMG_2.heic" << OptionalFamily(ConversionFamily::images);
        QTest::newRow("svg") << "logo.svg" << OptionalFamily(ConversionFamily::images);
        QTest::newRow("pdf") << "Facture.pdf" << OptionalFamily(ConversionFamily::pdfs);
        QTest::newRow("mov") << "clip.mov" << OptionalFamily(ConversionFamily::videos);
        QTest::newRow("mkv") << "film.mkv" << OptionalFamily(ConversionFamily::videos);
        QTest::newRow("xlsx") << "Budget.XLSX" << OptionalFamily(ConversionFamily::spreadsheets);
        QTest::newRow("xls is not a workbook here") << "old.xls" << none;
        QTest::newRow("doc") << "rapport.doc" << OptionalFamily(ConversionFamily::documents);
        QTest::newRow("txt") << "Notes.TXT" << OptionalFamily(ConversionFamily::documents);
        QTest::newRow("odt") << "lettre.odt" << OptionalFamily(ConversionFamily::documents);
        QTest::newRow("html is a target only") << "page.html" << none;
        QTest::newRow("audio") << "song.mp3" << none;
        QTest::newRow("zip") << "archive.zip" << none;
        QTest::newRow("unknown extension") << "data.qvz" << none;
        QTest::newRow("no extension") << "README" << none;
        // A leading dot marks a hidden file and not an extension. QFileInfo::suffix() would return
        // "docx" for this name, so the rule needs more than that call.
        QTest::newRow("hidden file") << ".docx" << none;
    }
    void families()
    {
        QFETCH(QString, name);
        QFETCH(OptionalFamily, family);
        // The folder does not exist, so the family has to come from the name alone, without
        // touching the disk.
        QCOMPARE(ConversionFamily::of("/nowhere/" + name), family);
    }

    void dominant_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("family");
        // With nothing to count, and likewise when no file has a family, images is the fallback.
        QTest::newRow("empty") << QStringList{} << int(ConversionFamily::images);
        QTest::newRow("no family") << QStringList{"a.zip", "b.zip"} << int(ConversionFamily::images);
        // Two PDFs against two documents. The PDFs come first in the list yet documents win, so
        // the order of the families decides and not the order of the files.
        QTest::newRow("tie goes to the earlier case")
            << QStringList{"a.pdf", "b.pdf", "c.docx", "d.docx"} << int(ConversionFamily::documents);
        QTest::newRow("majority") << QStringList{"a.pdf", "b.jpg", "c.pdf", "d.png", "e.pdf"}
                                  << int(ConversionFamily::pdfs);
        // Files without a family do not vote: one video beats two unknown files.
        QTest::newRow("one video among unknowns")
            << QStringList{"a.zip", "v.mp4", "b.mp3"} << int(ConversionFamily::videos);
        QTest::newRow("workbooks") << QStringList{"a.xlsx", "b.xlsx", "c.jpg"}
                                   << int(ConversionFamily::spreadsheets);
    }
    void dominant()
    {
        QFETCH(QStringList, names);
        QFETCH(int, family);
        QList<Path> files;
        for (const QString& name : names)
            files.append("/nowhere/" + name);
        QCOMPARE(int(ConversionFamily::dominant(files)), family);
    }

    void documents()
    {
        FakeFileStatusReader fake;
        TempTree tree;
        const QString d = tree.path();
        const QString notes = tree.file("Notes.TXT");
        const QString page = tree.file("page.html");
        // A folder with a document's extension must be refused as a folder, not accepted for its
        // name.
        const QString folder = tree.folder("dossier.docx");
        const QString rapport = tree.file("rapport.doc");
        // Occupies the name that rapport.doc would get as a docx, which forces a numbered result
        // further down.
        tree.file("rapport.docx");
        const QString cloud = tree.file("sub/cloud.odt");
        const QString cloudPage = tree.file("sub/cloud.html");
        // Both are cloud-only, but the HTML page is not a document either, and that reason is the
        // one expected. The kind is settled before the cloud status.
        fake.dataless = {cloud, cloudPage};
        const QList<Path> files{notes, page, folder, d + "/gone.doc", rapport, cloudPage, cloud};

        const Proposal toTxt = ConvertDocuments{ConvertDocuments::Format::txt}.propose(files);
        // Of seven files only rapport.doc is left for txt. The first part of the plan lists the
        // folders that receive results, the second the operations.
        QCOMPARE(toTxt.plan, (Plan{{d}, {convert(rapport, d + "/rapport.txt")}}));
        // The skipped files keep the order of the input, so a change in the order of files above
        // has to be repeated here.
        QCOMPARE(toTxt.skipped, (QList<SkippedFile>{{notes, Reason::alreadyInFormat},
                                                    {page, Reason::notADocument},
                                                    {folder, Reason::isFolder},
                                                    {d + "/gone.doc", Reason::missing},
                                                    {cloudPage, Reason::notADocument},
                                                    {cloud, Reason::inCloud}}));
        QCOMPARE(toTxt.overflowCount, 0);

        // Two files of one folder give that folder once; an existing result gets a numbered name.
        const Proposal toDocx = ConvertDocuments{ConvertDocuments::Format::docx}.propose(files);
        QCOMPARE(toDocx.plan,
                 (Plan{{d}, {convert(notes, d + "/Notes.docx"), convert(rapport, d + "/rapport (2).docx")}}));

        // A target format is found whatever the case of the extension. "doc" can be read but is
        // not offered as a target, hence no format; HTML is the reverse, a target that
        // isDocument() rejects.
        QCOMPARE(ConvertDocuments::formatForExtension("HTML"), ConvertDocuments::Format::html);
        QCOMPARE(ConvertDocuments::formatForExtension("doc"), std::nullopt);
        QVERIFY(isDocument("/x/a.DOC"));
        QVERIFY(!isDocument("/x/a.html"));
    }

    void pdfPages()
    {
        FakeFileStatusReader fake;
        TempTree tree;
        const QString facture = tree.file("Factures/Facture.pdf");
        const QString text = tree.file("Factures/lisez-moi.txt");
        const QString cloud = tree.file("Nuage/scan.pdf");
        fake.dataless.insert(cloud);
        const Proposal proposal = PDFToImages{}.propose({facture, text, cloud});
        // The result is a folder named after the PDF, as one PDF can give several pages. Nuage is
        // absent from the folder list because its only file is skipped.
        QCOMPARE(proposal.plan,
                 (Plan{{tree.path("Factures")}, {convert(facture, tree.path("Factures/Facture (pages)"))}}));
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{text, Reason::notAPDF}, {cloud, Reason::inCloud}}));
    }

    void videos()
    {
        FakeFileStatusReader fake;
        TempTree tree;
        const QString d = tree.path();
        const QString mov = tree.file("clip.mov");
        const QString mp4 = tree.file("vacances.MP4");
        const QString song = tree.file("chanson.mp3");
        // Makes the song both cloud-only and not a video; the expected reason below is notAVideo,
        // so the kind takes precedence here too.
        fake.dataless.insert(song);
        const QList<Path> files{mov, mp4, song};
        using Kind = ConvertVideos::Kind;

        const Proposal toMov = ConvertVideos{Kind::toMOV}.propose(files);
        // The extension is matched without regard to case: vacances.MP4 is a video, and its new
        // extension is written in lower case.
        QCOMPARE(toMov.plan, (Plan{{d}, {convert(mp4, d + "/vacances.mov")}}));
        QCOMPARE(toMov.skipped,
                 (QList<SkippedFile>{{mov, Reason::alreadyInFormat}, {song, Reason::notAVideo}}));

        QCOMPARE(ConvertVideos{Kind::toMP4}.propose({mov}).plan.operations,
                 (QList<FileOperation>{convert(mov, d + "/clip.mp4")}));
        // Sound can be taken from either container. The suffix "-son" goes before the new
        // extension and keeps the result apart from the source's plain base name.
        QCOMPARE(
            ConvertVideos{Kind::audio}.propose({mov, mp4}).plan.operations,
            (QList<FileOperation>{convert(mov, d + "/clip-son.m4a"), convert(mp4, d + "/vacances-son.m4a")}));
        // A reduction keeps the container, so an MP4 file is not refused.
        QCOMPARE(
            ConvertVideos{Kind::reduce}.propose({mov, mp4}).plan.operations,
            (QList<FileOperation>{convert(mov, d + QString::fromUtf8("/clip (compressée).mp4"), 1280),
                                  convert(mp4, d + QString::fromUtf8("/vacances (compressée).mp4"), 1280)}));
    }

    void spreadsheets()
    {
        FakeFileStatusReader fake;
        TempTree tree;
        const QString d = tree.path();
        const QString three = tree.file("Budget.xlsx");
        const QString one = tree.file("Notes.XLSX");
        const QString damaged = tree.file("abime.xlsx");
        const QString cloud = tree.file("nuage.xlsx");
        const QString old = tree.file("ancien.xls");
        fake.dataless.insert(cloud);
        QStringList opened;
        // Stands in for reading a workbook and records each call, so that the test can tell which
        // files were opened and in what order.
        const ConvertSpreadsheets::SheetNames sheetNames = [&](const Path& workbook) {
            opened.append(workbook);
            // An exception from the callback must stay inside propose(): the damaged workbook is
            // still planned, as if it had a single sheet.
            if (workbook == damaged)
                throw std::runtime_error("not a workbook");
            return workbook == three ? QStringList{"2023", "2024", "Totaux"} : QStringList{"Feuille1"};
        };
        const Proposal proposal =
            ConvertSpreadsheets{}.propose({three, one, damaged, cloud, old}, sheetNames);
        // The number of sheets picks the result: three sheets give a folder "Budget (feuilles)",
        // one sheet gives Notes.csv, and an unreadable workbook falls back to abime.csv.
        QCOMPARE(proposal.plan, (Plan{{d},
                                      {convert(three, d + "/Budget (feuilles)"),
                                       convert(one, d + "/Notes.csv"), convert(damaged, d + "/abime.csv")}}));
        QCOMPARE(proposal.skipped,
                 (QList<SkippedFile>{{cloud, Reason::inCloud}, {old, Reason::notASpreadsheet}}));
        QCOMPARE(opened, (QStringList{three, one, damaged})); // the cloud-only workbook stays closed
    }

    // A named pipe, a socket or a device given the name of a file of the kind is never planned:
    // opening it could wait for a writer for ever, reading it could never end. Nor is a link to one.
    void specialItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("socket") << "socket";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("link to a named pipe") << "link to pipe";
        QTest::newRow("link to nothing") << "dangling link";
    }
    void specialItems()
    {
        QFETCH(QString, item);
        TempTree tree;
        // Creates the item under the requested name, so that each converter meets it with an
        // extension it would normally accept.
        const auto make = [&](const QString& name) {
            if (item == "pipe")
                return tree.special(TempTree::Special::namedPipe, name);
            if (item == "socket")
                return tree.special(TempTree::Special::socket, name);
            if (item == "device")
                return tree.special(TempTree::Special::device, name);
            // The pipe itself goes into a subfolder because the link takes the name at the top of
            // the tree.
            if (item == "link to pipe")
                return tree.link(name, tree.special(TempTree::Special::namedPipe, "elsewhere/" + name));
            // The target is not created, which leaves the link dangling.
            return tree.link(name, tree.path("nowhere/" + name));
        };
        const QString pdf = make("Facture.pdf"), jpeg = make("photo.jpg"), gif = make("anime.gif"),
                      video = make("clip.mp4"), workbook = make("Budget.xlsx"),
                      document = make("rapport.docx");
        // Opening a pipe that has no writer blocks. The time limit keeps a mistake here from
        // holding up the whole run.
        const test::Watchdog watchdog(std::chrono::seconds(10), "planning conversions of special items");
        QStringList opened;
        const ConvertSpreadsheets::SheetNames sheetNames = [&](const Path& file) {
            opened.append(file);
            return QStringList{"Janvier", "Mars"};
        };
        // True only if nothing is planned and every file is skipped for the same given reason, in
        // the given order.
        const auto refused = [](const Proposal& proposal, const QList<Path>& files, Reason reason) {
            QList<SkippedFile> expected;
            for (const Path& file : files)
                expected.append({file, reason});
            return proposal.plan.operations.isEmpty() && proposal.skipped == expected;
        };
        QVERIFY(refused(PDFToImages{}.propose({pdf}), {pdf}, Reason::notAPDF));
        // Covers each kind of image conversion, the reduction included: the reason must be
        // notAnImage there too, and not alreadySmall as for a file whose header gives no size.
        for (const ConvertImages::Kind kind : ConvertImages::allKinds)
            QVERIFY(refused(ConvertImages{kind}.propose({jpeg, gif}), {jpeg, gif}, Reason::notAnImage));
        for (const ConvertVideos::Kind kind : ConvertVideos::allKinds)
            QVERIFY(refused(ConvertVideos{kind}.propose({video}), {video}, Reason::notAVideo));
        QVERIFY(refused(ConvertSpreadsheets{}.propose({workbook}, sheetNames), {workbook},
                        Reason::notASpreadsheet));
        // The callback returns two sheets, so a call would also have changed the destination. An
        // empty list shows that the item was refused before any reading.
        QVERIFY(opened.isEmpty());
        for (const ConvertDocuments::Format format : ConvertDocuments::allFormats)
            QVERIFY(refused(ConvertDocuments{format}.propose({document}), {document}, Reason::notADocument));
        // The header readers answer nothing, at once.
        QCOMPARE(imagePixelSize(jpeg), std::nullopt);
        QCOMPARE(imageCount(gif), std::nullopt);
    }

    // A link to a real file is converted, and a workbook behind a link is read for its sheets.
    void linksToFiles()
    {
        TempTree tree;
        const QString d = tree.path();
        const QString real = tree.file("sub/Comptes.xlsx");
        const QString link = tree.link("Comptes.xlsx", real);
        const QString pdf = tree.link("Facture.pdf", tree.file("sub/Facture.pdf", "%PDF-1.4"));
        QStringList opened;
        const ConvertSpreadsheets::SheetNames sheetNames = [&](const Path& file) {
            opened.append(file);
            return QStringList{"Janvier", QString::fromUtf8("Février")};
        };
        // The link is the source, and the result lands beside the link, not beside its target in
        // "sub". The two sheets returned by the callback lead to a folder.
        QCOMPARE(ConvertSpreadsheets{}.propose({link}, sheetNames).plan.operations,
                 (QList<FileOperation>{convert(link, d + "/Comptes (feuilles)")}));
        QCOMPARE(opened, QStringList{link});
        // Asks for the sheets a second time, which is why the list checked at the end of this test
        // holds the link twice.
        QCOMPARE(ConvertSpreadsheets{}.destination(link, sheetNames), d + "/Comptes (feuilles)");
        QCOMPARE(PDFToImages{}.propose({pdf}).plan.operations,
                 (QList<FileOperation>{convert(pdf, d + "/Facture (pages)")}));
        // The destination rule alone, asked outside a plan, does not open what is not a file.
        const QString toPipe = tree.link("Tube.xlsx", tree.special(TempTree::Special::namedPipe, "tube"));
        // Without sheets to count, the rule falls back to the single-sheet name, Tube.csv.
        QCOMPARE(ConvertSpreadsheets{}.destination(toPipe, sheetNames), d + "/Tube.csv");
        // Two entries, one from propose() and one from destination(); the pipe added none.
        QCOMPARE(opened, (QStringList{link, link}));
    }

    void siblingNames()
    {
        // Only the last extension goes: "Facture.2024.pdf" keeps "Facture.2024" as its base.
        QCOMPARE(siblingName("/a/Facture.2024.pdf", pagesSuffix), QString("Facture.2024 (pages)"));
        QCOMPARE(siblingName("/a/Budget.xlsx", sheetsSuffix), QString("Budget (feuilles)"));
        QCOMPARE(siblingName("/a/clip.mov", QString::fromUtf8(compressedSuffix)),
                 QString::fromUtf8("clip (compressée)"));
        // "%1" is a placeholder for QString::arg(). A file name may contain it, so the name must
        // not be used as a pattern in which it would be replaced.
        QCOMPARE(siblingName("/a/100%1.mov", soundSuffix), QString("100%1-son"));
        QCOMPARE(siblingName("/a/clip.mov", soundSuffix, "m4a"), QString("clip-son.m4a"));
    }

    // A name made from a long one fits the file system's 255 bytes of UTF-8: its base gives way by
    // whole characters, its suffix and extension stay whole.
    void namesMadeFitTheFileSystem()
    {
        FakeFileStatusReader fake;
        TempTree tree;
        const QString d = tree.path();
        const QString e125 = QString(125, QChar(0xe9)); // 250 bytes
        // The ending " (compressée).mp4" takes 18 bytes, as é counts for two. That leaves 237
        // bytes, room for 118 whole é (236 bytes); a 119th would be cut in half.
        QCOMPARE(siblingName("/a/" + e125 + ".mov", QString::fromUtf8(compressedSuffix), "mp4"),
                 QString(118, QChar(0xe9)) + QString::fromUtf8(" (compressée).mp4"));
        // " (pages)" takes 8 bytes, which leaves 247 and so 123 é.
        QCOMPARE(siblingName("/a/" + e125 + ".pdf", pagesSuffix), QString(123, QChar(0xe9)) + " (pages)");
        // The source name is exactly 255 bytes long. ".docx" is one byte longer than ".rtf", so
        // the base loses one letter.
        QCOMPARE(replacingExtension("/a/" + QString(251, 'a') + ".rtf", "docx"),
                 "/a/" + QString(250, 'a') + ".docx");

        // 251 letters and ".mov" make 255 bytes, the longest name the file system takes. The
        // proposals below must shorten the base by themselves: 255 - 18 gives 237 letters, and 255
        // - 8 for "-son.m4a" gives 247.
        const QString clip = tree.file(QString(251, 'v') + ".mov");
        QCOMPARE(ConvertVideos{ConvertVideos::Kind::reduce}.propose({clip}).plan.operations,
                 (QList<FileOperation>{convert(
                     clip, d + "/" + QString(237, 'v') + QString::fromUtf8(" (compressée).mp4"), 1280)}));
        QCOMPARE(ConvertVideos{ConvertVideos::Kind::audio}.propose({clip}).plan.operations,
                 (QList<FileOperation>{convert(clip, d + "/" + QString(247, 'v') + "-son.m4a")}));
        // Needs to be a real GIF with one image, because the number of images in a GIF is checked
        // during planning.
        const QString gif = tree.file(QString(251, 'p') + ".gif", test::gifFile({picture(8, 8)}));
        QCOMPARE(ConvertImages{ConvertImages::Kind::toHEIC}.propose({gif}).plan.operations,
                 (QList<FileOperation>{convert(gif, d + "/" + QString(250, 'p') + ".heic")}));
    }

    void imageKinds()
    {
        FakeFileStatusReader fake;
        TempTree tree;
        const QString d = tree.path();
        const QString jpeg = tree.file("photo.jpg", test::encodedImage(picture(64, 48), "jpeg"));
        const QString png = tree.file("schema.png", test::encodedImage(picture(64, 48), "png"));
        // The content is plain text, yet the file is planned for JPEG, PNG and PDF: for this type
        // the extension is enough.
        const QString heic = tree.file("IMG_1.heic", "not opened while planning");
        const QString pdf = tree.file("doc.pdf", "%PDF-1.4");
        // Holds two images and is cloud-only. The expected reason is inCloud, not severalImages,
        // since counting the images would mean reading the file.
        const QString cloudImage =
            tree.file("cloud.gif", test::gifFile({picture(8, 8), picture(8, 8, qRgb(1, 2, 3))}));
        const QString cloudText = tree.file("cloud.txt");
        const QString folder = tree.folder("album.jpg");
        fake.dataless = {cloudImage, cloudText};
        const QList<Path> files{jpeg, png, heic, pdf, cloudImage, cloudText, folder, d + "/gone.png"};
        // These files are refused whatever the target. In the input they all come after the three
        // usable images, so each expected list is the file already in the target format followed
        // by this one.
        const QList<SkippedFile> common{{pdf, Reason::notAnImage},
                                        {cloudImage, Reason::inCloud},
                                        {cloudText, Reason::notAnImage},
                                        {folder, Reason::isFolder},
                                        {d + "/gone.png", Reason::missing}};
        using Kind = ConvertImages::Kind;

        // JPEG has a reason of its own, alreadyJPEG; the other targets use alreadyInFormat.
        const Proposal toJpeg = ConvertImages{Kind::toJPEG}.propose(files);
        QCOMPARE(toJpeg.plan,
                 (Plan{{d}, {convert(png, d + "/schema.jpg"), convert(heic, d + "/IMG_1.jpg")}}));
        QCOMPARE(toJpeg.skipped, (QList<SkippedFile>{{jpeg, Reason::alreadyJPEG}} + common));

        const Proposal toPng = ConvertImages{Kind::toPNG}.propose(files);
        QCOMPARE(toPng.plan.operations,
                 (QList<FileOperation>{convert(jpeg, d + "/photo.png"), convert(heic, d + "/IMG_1.png")}));
        QCOMPARE(toPng.skipped, (QList<SkippedFile>{{png, Reason::alreadyInFormat}} + common));

        const Proposal toHeic = ConvertImages{Kind::toHEIC}.propose(files);
        QCOMPARE(toHeic.plan.operations,
                 (QList<FileOperation>{convert(jpeg, d + "/photo.heic"), convert(png, d + "/schema.heic")}));
        QCOMPARE(toHeic.skipped, (QList<SkippedFile>{{heic, Reason::alreadyInFormat}} + common));

        // No image is a PDF already, so all three usable files are planned and nothing is added to
        // the common list.
        const Proposal toPdf = ConvertImages{Kind::toPDF}.propose(files);
        QCOMPARE(toPdf.plan.operations,
                 (QList<FileOperation>{convert(jpeg, d + "/photo.pdf"), convert(png, d + "/schema.pdf"),
                                       convert(heic, d + "/IMG_1.pdf")}));
        QCOMPARE(toPdf.skipped, common);

        // An existing result gets a numbered name.
        tree.file("photo.png");
        QCOMPARE(ConvertImages{Kind::toPNG}.propose({jpeg}).plan.operations,
                 (QList<FileOperation>{convert(jpeg, d + "/photo (2).png")}));
    }

    void reductions()
    {
        TempTree tree;
        const QString d = tree.path();
        const QString large = tree.file("grande.jpg", test::encodedImage(picture(4000, 3000), "jpeg", 30));
        // The longest side decides, whichever it is. Here the height is 2049, one pixel over the
        // limit of 2048, while the width is only 1000.
        const QString tall = tree.file("haute.png", test::encodedImage(picture(1000, 2049), "png"));
        // Exactly 2048 on its longest side: the limit is inclusive, so there is nothing to reduce.
        const QString exact = tree.file("juste.jpg", test::encodedImage(picture(2048, 1536), "jpeg", 30));
        // Starts like a JPEG but has no frame header, so no size is found. It is refused with the
        // same reason as a small image.
        const QString unreadable = tree.file("abime.jpg", "\xFF\xD8\xFF garbage");
        const Proposal proposal =
            ConvertImages{ConvertImages::Kind::reduce}.propose({large, tall, exact, unreadable});
        // Both results are JPEG files, even the one made from a PNG, and both carry the 2048 limit
        // that the conversion must apply.
        QCOMPARE(proposal.plan,
                 (Plan{{d},
                       {convert(large, d + QString::fromUtf8("/grande (compressée).jpg"), 2048),
                        convert(tall, d + QString::fromUtf8("/haute (compressée).jpg"), 2048)}}));
        QCOMPARE(proposal.skipped,
                 (QList<SkippedFile>{{exact, Reason::alreadySmall}, {unreadable, Reason::alreadySmall}}));
    }

    void severalImages()
    {
        TempTree tree;
        const QImage red = picture(16, 12, qRgb(255, 0, 0));
        const QImage blue = picture(16, 12, qRgb(0, 0, 255));
        QList<QImage> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append(i % 2 ? red : blue);
        const QString animatedGif = tree.file("anime.gif", test::gifFile(twelve));
        const QString stillGif = tree.file("fixe.gif", test::gifFile({red}));
        const QString pages = tree.file("pages.tiff", test::tiffFile({red, blue, red}));
        const QString page = tree.file("page.tif", test::tiffFile({blue}));
        // A still PNG given an animation chunk that announces three frames. The count comes from
        // that chunk, without decoding any frame.
        const QString apng =
            tree.file("anime.png", test::withAnimationControl(test::encodedImage(red, "png"), 3));
        const QString webp = tree.file("anime.webp", test::animatedWebpFile({red, blue}));
        const QString stillWebp = tree.file("fixe.webp", test::encodedImage(red, "webp", 80));
        // Named as a JPEG, holding an animated GIF: JPEG files are never counted.
        const QString disguised = tree.file("gif.jpg", test::gifFile({red, blue}));

        for (const ConvertImages::Kind kind : ConvertImages::allKinds) {
            // The pictures here measure 16 × 12, far below the reduction limit, so the still ones
            // would be refused as small and the checks below would not hold.
            if (kind == ConvertImages::Kind::reduce)
                continue;
            const Proposal proposal = ConvertImages{kind}.propose(
                {animatedGif, stillGif, pages, page, apng, webp, stillWebp, disguised});
            QList<Path> planned;
            for (const FileOperation& operation : proposal.plan.operations)
                planned.append(operation.source);
            // Keeps only the files refused for holding several images. Other reasons, such as
            // already being in the target format, change with the kind and are left out.
            QList<Path> several;
            for (const SkippedFile& skipped : proposal.skipped)
                if (skipped.reason == Reason::severalImages)
                    several.append(skipped.file);
            // The same four files for every kind. Even with PNG as the target, the animated PNG is
            // reported for its several images and not as already being a PNG.
            QCOMPARE(several, (QList<Path>{animatedGif, pages, apng, webp}));
            QVERIFY(!planned.contains(animatedGif));
            // The GIF in disguise passes as a JPEG by its name: refused when the target is JPEG,
            // planned for every other target.
            QVERIFY(kind == ConvertImages::Kind::toJPEG ? !planned.contains(disguised)
                                                        : planned.contains(disguised));
            QCOMPARE(planned.contains(stillGif), true);
        }
        // Camera raw files are TIFF underneath and hold several directories, yet are one photograph.
        const QString raw = tree.file("IMG_0001.CR2", test::tiffFile({red, blue, red}));
        // The data type is passed separately from the file. With the CR2 type the three
        // directories are not taken for three images.
        QVERIFY(!ConvertImages::holdsSeveralImages(raw, platform::TypeRegistry::dataTypeForExtension("CR2")));
        // Without a known type nothing is counted, so even the animated GIF gives false.
        QVERIFY(!ConvertImages::holdsSeveralImages(animatedGif, std::nullopt));
    }

    // Over many files the headers and the sheets are read ahead, several files at once: the plan
    // still says of each file what a plan of that file alone says, and never opens a cloud-only
    // file, a named pipe or a link to one.
    void manyFilesReadAhead()
    {
        FakeFileStatusReader fake;
        TempTree tree;
        const QString d = tree.path();
        const QImage red = picture(16, 12, qRgb(255, 0, 0));
        // Each entry goes with the extension at the same index below: a wide JPEG worth reducing,
        // a PNG, an animated GIF, a still GIF, a TIFF of two pages and a broken JPEG. Both arrays
        // must stay in step with the divisor 6 used in the loop.
        const QByteArray kinds[] = {test::encodedImage(picture(3000, 200), "jpeg", 30),
                                    test::encodedImage(picture(64, 48), "png"),
                                    test::gifFile({red, picture(16, 12, qRgb(0, 0, 255))}),
                                    test::gifFile({red}),
                                    test::tiffFile({red, red}),
                                    "\xFF\xD8\xFF garbage"};
        const char* const extensions[] = {"jpg", "png", "gif", "gif", "tiff", "jpg"};
        QList<Path> images;
        for (int i = 0; i < 90; ++i)
            images.append(
                tree.file(QStringLiteral("image %1.%2").arg(i).arg(extensions[i % 6]), kinds[i % 6]));
        // Each insertion shifts what follows, so the later positions count the earlier insertions.
        // The link points to image 0, a JPEG 3000 pixels wide.
        images.insert(7, tree.link("lien.jpg", images.at(0)));
        images.insert(20, tree.special(TempTree::Special::namedPipe, "tube.png"));
        images.insert(33, tree.link("lien tube.gif", tree.special(TempTree::Special::namedPipe, "tube.gif")));
        // Three items were inserted before this position, so it is image 37, a PNG (37 % 6 = 1).
        fake.dataless.insert(images.at(40));
        const test::Watchdog watchdog(std::chrono::seconds(60), "planning conversions of many files");
        for (const ConvertImages::Kind kind : ConvertImages::allKinds) {
            const Proposal all = ConvertImages{kind}.propose(images);
            // Built from one plan per file. This can equal the joint plan because all base names
            // differ, so no result needs a number on account of another file in the list.
            Proposal oneByOne;
            for (const Path& image : images) {
                const Proposal one = ConvertImages{kind}.propose({image});
                oneByOne.plan.operations += one.plan.operations;
                oneByOne.skipped += one.skipped;
            }
            // Also checks the order: reading ahead may finish in any order, but the plan must
            // follow the input.
            QCOMPARE(all.plan.operations, oneByOne.plan.operations);
            QCOMPARE(all.skipped, oneByOne.skipped);
        }

        QList<Path> workbooks;
        for (int i = 0; i < 60; ++i)
            workbooks.append(tree.file(QStringLiteral("classeur %1.xlsx").arg(i)));
        workbooks.insert(5, tree.special(TempTree::Special::namedPipe, "tube.xlsx"));
        // The pipe inserted at 5 shifts the rest by one, so position 9 holds "classeur 8".
        fake.dataless.insert(workbooks.at(9));
        // The callback may run on several threads at once, and appending to a shared list from
        // them would be a data race.
        QMutex mutex;
        QStringList opened;
        const ConvertSpreadsheets::SheetNames sheetNames = [&](const Path& workbook) {
            {
                const QMutexLocker lock(&mutex);
                opened.append(workbook);
            }
            // Takes what follows the first space: "classeur 8" gives 8. The number then settles
            // the behaviour of the workbook, so the loop below can work out the same result again.
            const int number = QFileInfo(workbook).completeBaseName().section(' ', 1).toInt();
            // Numbers 3, 10, 17 and so on fail to open. This comes before the test for odd
            // numbers, so 3 gets the single-sheet name although it is odd.
            if (number % 7 == 3)
                throw std::runtime_error("not a workbook");
            return number % 2 ? QStringList{"Janvier", "Février"} : QStringList{"Feuille1"};
        };
        const Proposal all = ConvertSpreadsheets{}.propose(workbooks, sheetNames);
        QStringList expectedOpened;
        QList<FileOperation> expected;
        for (const Path& workbook : workbooks) {
            // The pipe is neither planned nor opened, so it enters neither expected list.
            if (workbook.endsWith("tube.xlsx"))
                continue;
            const int number = QFileInfo(workbook).completeBaseName().section(' ', 1).toInt();
            const QString base = QFileInfo(workbook).completeBaseName();
            // Odd numbers that can be read have two sheets and give a folder: 5 gives "classeur 5
            // (feuilles)". Even numbers and failed ones give a CSV file: 4, 3 and 10.
            expected.append(convert(workbook, number % 2 && number % 7 != 3
                                                  ? d + "/" + base + QString::fromUtf8(" (feuilles)")
                                                  : d + "/" + base + ".csv"));
            // The cloud-only workbook must not be opened, though it did get an entry in the
            // expected operations, removed just below.
            if (workbook != workbooks.at(9))
                expectedOpened.append(workbook);
        }
        // Index 8 and not 9, because the pipe at position 5 added no operation.
        expected.removeAt(8); // the cloud-only workbook, skipped
        QCOMPARE(all.plan.operations, expected);
        QCOMPARE(all.skipped, (QList<SkippedFile>{{workbooks.at(5), Reason::notASpreadsheet},
                                                  {workbooks.at(9), Reason::inCloud}}));
        // Calls from several threads arrive in no fixed order. Sorting both lists compares which
        // files were opened and how often, and lets the order go.
        opened.sort();
        expectedOpened.sort();
        QCOMPARE(opened, expectedOpened); // each regular, local workbook once
    }

    void pixelSizes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<OptionalSize>("size");
        // Two different sides show up a swap of width and height, and 301 does not fit in one
        // byte, so a wrong byte order or a dropped byte shows too.
        const QImage image = test::quadrants(301, 157, QImage::Format_ARGB32);
        const OptionalSize expected(QSize(301, 157));
        QTest::newRow("jpeg") << test::encodedImage(image, "jpeg") << expected;
        QTest::newRow("png") << test::encodedImage(image, "png") << expected;
        QTest::newRow("gif") << test::gifFile({image}) << expected;
        QTest::newRow("webp lossy") << test::encodedImage(image.convertToFormat(QImage::Format_RGB32), "webp",
                                                          80)
                                    << expected;
        QTest::newRow("webp lossless") << test::encodedImage(image, "webp", 100) << expected;
        // A single frame in the animated container: the size must be found there as well, and
        // pixelSizes() expects a count of one.
        QTest::newRow("webp extended") << test::animatedWebpFile({image}) << expected;
        QTest::newRow("tiff by Qt") << test::encodedImage(image, "tiff") << expected;
        QTest::newRow("tiff") << test::tiffFile({image}) << expected;
        QTest::newRow("bmp") << test::encodedImage(image, "bmp") << expected;
        QTest::newRow("ppm") << test::encodedImage(image, "ppm") << expected;
        // The comment line stands between the format mark and the dimensions and has to be
        // skipped.
        QTest::newRow("pgm with comment")
            << QByteArray("P5\n# made by hand\n301 157\n255\n") + QByteArray(301 * 157, 'x') << expected;
        // Written by ImageMagick and OpenJPEG: 96 × 64.
        const OptionalSize quadrants(QSize(96, 64));
        QTest::newRow("jp2") << test::imageDataFile("imagemagick-quadrants.jp2") << quadrants;
        QTest::newRow("j2k codestream") << test::imageDataFile("openjpeg-quadrants.j2k") << quadrants;
        QTest::newRow("exr") << test::imageDataFile("imagemagick-transparent.exr") << quadrants;
        QTest::newRow("text") << QByteArray("just some words") << OptionalSize();
        QTest::newRow("empty") << QByteArray() << OptionalSize();
        // The length is given because the data holds a zero byte, where a plain C string would
        // end. The literal is split after \x04 because "a" and "b" are hexadecimal digits and
        // would be read as part of the escape.
        QTest::newRow("jpeg without frame header") << QByteArray("\xFF\xD8\xFF\xE0\x00\x04"
                                                                 "ab\xFF\xD9",
                                                                 10)
                                                   << OptionalSize();
    }
    // Camera raw files hold previews beside the sensor data; the size is the developed picture's.
    void cameraRawSizes_data()
    {
        using test::TiffDirectory;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<OptionalSize>("size");
        // Makes a TIFF directory with the tags for subfile type, width and height. In TIFF a
        // subfile type of 1 marks a reduced version of another image, and 0 a full one.
        const auto image = [](int width, int height, int subfileType) {
            TiffDirectory directory;
            directory.add(254, 4, {subfileType}).add(256, 4, {width}).add(257, 3, {height});
            return directory;
        };
        // The first directory is a preview of 256 × 171. The main image sits in the sub-directory,
        // and its default crop, 6000 × 4000, wins over its full 6080 × 4044.
        TiffDirectory dng = image(256, 171, 1);
        dng.add(50706, 1, {1, 4, 0, 0});
        dng.subDirectories = {image(6080, 4044, 0).add(50720, 4, {6000, 4000})};
        QTest::newRow("DNG: default crop of the main image")
            << "IMG_1.dng" << TiffDirectory::file({dng}) << OptionalSize(QSize(6000, 4000));
        TiffDirectory phone = image(4032, 3024, 0);
        // The crop is stored as fractions: 8000/2 and 6000/2 give 4000 × 3000. Reading the
        // numerators alone would double the size.
        phone.rationals(50720, 5, {{8000, 2}, {6000, 2}});
        QTest::newRow("DNG: crop as rationals, no preview")
            << "PXL_1.dng" << TiffDirectory::file({phone}) << OptionalSize(QSize(4000, 3000));
        TiffDirectory nef = image(160, 120, 1);
        // The first sub-directory is another reduced image and has no dimensions, so the search
        // must go on to the second one.
        nef.subDirectories = {TiffDirectory().add(254, 4, {1}).add(513, 4, {0}), image(6048, 4032, 0)};
        QTest::newRow("NEF: raw in the second sub-directory")
            << "DSC_1.NEF" << TiffDirectory::file({nef}) << OptionalSize(QSize(6048, 4032));
        TiffDirectory cr2 = image(1620, 1080, 0);
        // The first directory claims to be a full image of 1620 × 1080, but the EXIF size of 5472
        // × 3648 is the one expected. The last directory of the file has no dimensions at all and
        // must not disturb the result.
        cr2.exif = {TiffDirectory().add(40962, 3, {5472}).add(40963, 3, {3648})};
        QTest::newRow("CR2: only EXIF tells the size")
            << "IMG_2.CR2" << TiffDirectory::file({cr2, image(160, 120, 1), TiffDirectory().add(259, 3, {6})})
            << OptionalSize(QSize(5472, 3648));
        // The header carries 0x4F52 where an ordinary TIFF has 42, so a strict check of that
        // number would refuse the file.
        QTest::newRow("ORF: Olympus magic") << "P1.ORF" << TiffDirectory::file({image(4640, 3472, 0)}, 0x4F52)
                                            << OptionalSize(QSize(4640, 3472));
        // The size comes from the borders and not from the sensor's 5248 × 3920: 5208 - 8 gives a
        // width of 5200, and 3888 - 8 a height of 3880.
        TiffDirectory rw2;
        rw2.add(2, 3, {5248})
            .add(3, 3, {3920})
            .add(4, 3, {8})
            .add(5, 3, {8})
            .add(6, 3, {3888})
            .add(7, 3, {5208});
        QTest::newRow("RW2: sensor borders")
            << "P2.RW2" << TiffDirectory::file({rw2}, 0x55) << OptionalSize(QSize(5200, 3880));
        // Following sub-directories without a limit would never end here. The size of the
        // directory itself is still expected.
        TiffDirectory looping = image(3000, 2000, 0);
        looping.add(330, 4, {8}); // a sub-directory that is the directory itself, at offset 8
        QTest::newRow("directories that loop")
            << "loop.dng" << TiffDirectory::file({looping}) << OptionalSize(QSize(3000, 2000));
        QTest::newRow("written by us, edited by exiftool")
            << "IMG_3.dng" << test::imageDataFile("exiftool-quadrants.dng") << OptionalSize(QSize(96, 64));
        QTest::newRow("not built on TIFF")
            << "DSCF1.RAF" << QByteArray("FUJIFILMCCD-RAW 0201FF383501") << OptionalSize();
    }
    void cameraRawSizes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(OptionalSize, size);
        TempTree tree;
        const QString file = tree.file(name, data);
        QCOMPARE(cameraRawPixelSize(file), size);
        // The longest side must agree with the size just read, and be absent when there is none.
        QCOMPARE(ConvertImages::longestSide(file),
                 size ? std::optional<int>(std::max(size->width(), size->height())) : std::nullopt);
        // Every cut answers without reading past what is there.
        for (int i = 0; i < 16; ++i)
            cameraRawPixelSize(tree.file("part", data.left(data.size() * i / 16)));
    }

    // Images no decoder here reads are refused when planning, never failed when the plan runs.
    void decodableFormats()
    {
        TempTree tree;
        const QString d = tree.path();
        // The four files from here on hold little more than a signature, enough to be refused as
        // unreadable formats. The length is explicit because of the zero byte.
        const QString psd = tree.file("maquette.psd", QByteArray("8BPS\x00\x01", 6));
        const QString xcf = tree.file("dessin.xcf", "gimp xcf v011");
        const QString jxl = tree.file("photo.jxl", "\xFF\x0A");
        const QString dwg = tree.file("plan.dwg", "AC1032");
        const QString jp2 = tree.file("scan.jp2", test::imageDataFile("imagemagick-quadrants.jp2"));
        const QString exr = tree.file("rendu.exr", test::imageDataFile("imagemagick-transparent.exr"));
        const QString svg = tree.file("logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
        // A camera raw file whose first directory is a small preview: reduced from the sensor's size.
        test::TiffDirectory nef;
        // The preview measures 160 × 120. Were it taken for the picture, the reduction below would
        // refuse the file as already small; with 6048 × 4032 it is planned.
        nef.add(254, 4, {1}).add(256, 4, {160}).add(257, 4, {120});
        nef.subDirectories = {test::TiffDirectory().add(254, 4, {0}).add(256, 4, {6048}).add(257, 4, {4032})};
        const QString raw = tree.file("DSC_0001.NEF", test::TiffDirectory::file({nef}));

        const Proposal toPng =
            ConvertImages{ConvertImages::Kind::toPNG}.propose({psd, xcf, jxl, dwg, jp2, exr, svg, raw});
        QCOMPARE(toPng.plan.operations,
                 (QList<FileOperation>{convert(jp2, d + "/scan.png"), convert(exr, d + "/rendu.png"),
                                       convert(svg, d + "/logo.png"), convert(raw, d + "/DSC_0001.png")}));
        QCOMPARE(toPng.skipped, (QList<SkippedFile>{{psd, Reason::formatNotReadable},
                                                    {xcf, Reason::formatNotReadable},
                                                    {jxl, Reason::formatNotReadable},
                                                    {dwg, Reason::formatNotReadable}}));
        const Proposal reduce = ConvertImages{ConvertImages::Kind::reduce}.propose({raw, jp2});
        QCOMPARE(
            reduce.plan.operations,
            (QList<FileOperation>{convert(raw, d + QString::fromUtf8("/DSC_0001 (compressée).jpg"), 2048)}));
        // The JPEG 2000 file can be read, but at 96 × 64 it has nothing to reduce.
        QCOMPARE(reduce.skipped, (QList<SkippedFile>{{jp2, Reason::alreadySmall}}));
    }

    // Headers whose fields lie past the first few kilobytes: read again from further on.
    void headersPastTheFirstWindow()
    {
        // Writes a number with its most significant byte first, as PNG and JPEG do: be(640, 4)
        // gives the bytes 00 00 02 80.
        const auto be = [](quint32 value, int width) {
            QByteArray bytes;
            for (int i = width - 1; i >= 0; --i)
                bytes.append(char((value >> (8 * i)) & 0xFF));
            return bytes;
        };
        // A PNG chunk is length, type, data and checksum. The checksum is left at zero, so this
        // test also expects the header readers to answer without verifying it.
        const auto chunk = [&be](const char* type, const QByteArray& data) {
            return be(quint32(data.size()), 4) + QByteArray(type) + data + QByteArray(4, '\0');
        };
        TempTree tree;
        // An animated PNG whose animation chunk follows a long text chunk.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                               chunk("IHDR", be(640, 4) + be(480, 4) + QByteArray(5, '\x08')) +
                               chunk("tEXt", QByteArray(9000, 't')) + chunk("acTL", be(3, 4) + be(0, 4)) +
                               chunk("IDAT", {}) + chunk("IEND", {});
        const QString apng = tree.file("long.png", png);
        QCOMPARE(imageCount(apng, 5), std::optional<int>(3));
        // The second argument caps the answer: three frames with a limit of 2 give 2, enough to
        // know that there are several.
        QCOMPARE(imageCount(apng, 2), std::optional<int>(2));
        QCOMPARE(imagePixelSize(apng), OptionalSize(QSize(640, 480)));
        // A JPEG whose frame header follows a long application segment.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE1", 4) + be(6002, 2) + QByteArray(6000, 'e') +
                                QByteArray("\xFF\xC0", 2) + be(17, 2) + QByteArray(1, '\x08') + be(157, 2) +
                                be(301, 2) + QByteArray(10, '\x01') + QByteArray("\xFF\xD9", 2);
        const QString photo = tree.file("long.jpg", jpeg);
        QCOMPARE(imagePixelSize(photo), OptionalSize(QSize(301, 157)));
        QCOMPARE(imageCount(photo, 5), std::optional<int>(1));
        // The frame header starts at byte 6006, so this cut keeps its marker and its length but
        // loses the dimensions. The count is then unknown, not one.
        QCOMPARE(imageCount(tree.file("cut.jpg", jpeg.left(6010)), 5), std::nullopt);
    }

    void pixelSizes()
    {
        QFETCH(QByteArray, data);
        QFETCH(OptionalSize, size);
        TempTree tree;
        const QString file = tree.file("image", data);
        QCOMPARE(imagePixelSize(file), size);
        if (size) {
            QCOMPARE(ConvertImages::longestSide(file), std::max(size->width(), size->height()));
            // Holds for each row with a size, the one-frame GIF, TIFF and WebP files included.
            QCOMPARE(imageCount(file), 1);
        }
        // Every cut of the file answers without reading past what is there.
        QList<qsizetype> cuts;
        // Cuts every five bytes through the first 160, where most headers have their fields, then
        // at 23 evenly spaced points to reach structures further on.
        for (qsizetype cut = 0; cut < std::min<qsizetype>(data.size(), 160); cut += 5)
            cuts.append(cut);
        for (int i = 1; i < 24; ++i)
            cuts.append(data.size() * i / 24);
        for (const qsizetype cut : cuts) {
            const QString part = tree.file("part", data.left(cut));
            const auto partial = imagePixelSize(part);
            // A truncated file may give no size, but not a wrong one. For rows without a size,
            // every cut must give none as well.
            QVERIFY(!partial || partial == size);
            imageCount(part, 5);
        }
    }
};

// The tests use QImage but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(ConversionPlansTest)
#include "tst_conversion_plans.moc"
