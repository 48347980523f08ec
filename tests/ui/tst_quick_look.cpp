#include "FakeAppearance.h"
#include "HeldDecoder.h"
#include "ImageFiles.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "MediaFixtures.h"
#include "PDFFixtures.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "WithoutAdminRights.h"
#include "ui/foundation/Translations.h"
#include "ui/quicklook/QuickLookLoader.h"
#include "ui/quicklook/QuickLookPlacement.h"
#include "ui/quicklook/QuickLookView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <sys/stat.h>

using namespace quorvane;
using test::FakeAppearance;
using test::TempTree;
using Kind = QuickLookContent::Kind;

Q_DECLARE_METATYPE(QuickLookContent::Kind)

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QString sourceData(const QString& name)
{
    return qEnvironmentVariable("QUORVANE_SOURCE_DIR") + QStringLiteral("/tests/ui/data/") + name;
}

} // namespace

class QuickLookTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placement_data();
    void placement();
    void boundsAreTheAnchorScreens();
    void loadsWhatOtherProgramsWrote_data();
    void loadsWhatOtherProgramsWrote();
    void fallsBackToTheCard_data();
    void fallsBackToTheCard();
    void unreadableFileIsACardWithItsSize();
    void onlyTheNewestRequestIsLoaded();
    void closingGivesThePictureUp();
    void viewFollowsTheFileAndForgetsIt();
    void rendersEachKind_data();
    void rendersEachKind();
    void besideTheSearchWindowOnALaptop_data();
    void besideTheSearchWindowOnALaptop();

private:
    FakeAppearance m_appearance;
    TempTree m_files;
};

void QuickLookTest::initTestCase()
{
    QVERIFY(test::useLaptopScreen());
    platform::Appearance::install(&m_appearance);
    test::useInterfaceFont();
    QVERIFY(m_files.isValid());

    // Images written by ImageMagick: a photograph, one larger than the window's pictures, a HEIC.
    const QString jpeg = m_files.path(u"photo.jpg"_qs);
    QCOMPARE(test::imageMagickConvert(
                 {u"-seed"_qs, u"4"_qs, u"-size"_qs, u"640x480"_qs, u"plasma:orange-teal"_qs, jpeg}),
             QString());
    QCOMPARE(test::imageMagickConvert(
                 {u"-size"_qs, u"2000x1000"_qs, u"gradient:navy-gold"_qs, m_files.path(u"panorama.png"_qs)}),
             QString());
    QCOMPARE(test::imageMagickConvert({jpeg, u"-resize"_qs, u"400x300"_qs, m_files.path(u"photo.heic"_qs)}),
             QString());
    m_files.file(u"drawing.svg"_qs, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                                    "<rect width=\"200\" height=\"100\" fill=\"#0b808a\"/></svg>\n");
    // The same JPEG under a name without extension: its type is read from its bytes.
    const QByteArray jpegBytes = readAll(jpeg);
    m_files.file(u"photo sans extension"_qs, jpegBytes);
    m_files.file(u"truncated.jpg"_qs, jpegBytes.left(jpegBytes.size() / 3));
    m_files.file(u"fake.png"_qs, "not a picture at all");

    // PDFs: LibreOffice's, one of three landscape pages rewritten by cairo, one behind a password.
    QFile::copy(sourceData(u"libreoffice-invoice.pdf"_qs), m_files.path(u"invoice.pdf"_qs));
    test::PDFPage landscape;
    landscape.width = 842;
    landscape.height = 595;
    test::PDFPage first = landscape;
    first.content = test::redCornerSquare(200);
    const QString handWritten = m_files.file(u"hand.pdf"_qs, test::makePDF({first, landscape, landscape}));
    QCOMPARE(
        QProcess::execute(u"pdftocairo"_qs, {u"-pdf"_qs, handWritten, m_files.path(u"three pages.pdf"_qs)}),
        0);
    m_files.file(u"locked.pdf"_qs, test::makePDF({test::PDFPage()}, test::PDFEncryption{"secret", "owner"}));

    // Texts: UTF-8 with a tab and Windows line ends, Windows-1252, a long one, an empty one.
    m_files.file(u"notes.txt"_qs, "Liste de courses\r\n\tcaf\xc3\xa9 moulu\r\n\tpain\r\n");
    m_files.file(u"ancien.txt"_qs, "Caf\xe9 cr\xe8me\n");
    QByteArray lines;
    for (int i = 1; i <= 100; ++i)
        lines += "ligne " + QByteArray::number(i) + '\n';
    m_files.file(u"long.log"_qs, lines);
    m_files.file(u"empty.txt"_qs, "");

    // A video written through FFmpeg's libraries, and the same cut short.
    const QString clip = m_files.path(u"clip.mp4"_qs);
    test::writeClip(clip, test::Clip{});
    m_files.file(u"truncated.mp4"_qs, readAll(clip).left(1500));

    m_files.folder(u"Dossier"_qs);
    m_files.file(u"archive.zip"_qs, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

void QuickLookTest::placement_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QPoint>("origin");

    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("room on the right") << QRect(200, 100, 600, 400) << screen << QPoint(812, 100);
    // The window ends exactly at the screen's edge: still on the right.
    QTest::newRow("right, to the pixel") << QRect(828, 50, 600, 400) << screen << QPoint(1440, 50);
    QTest::newRow("one pixel short: left") << QRect(829, 50, 600, 400) << screen << QPoint(337, 50);
    QTest::newRow("left, to the pixel") << QRect(492, 50, 1000, 400) << screen << QPoint(0, 50);
    QTest::newRow("neither: centred, tops aligned")
        << QRect(491, 300, 1000, 400) << screen << QPoint(751, 300);
    QTest::newRow("centred, odd width rounds") << QRect(491, 300, 999, 400) << screen << QPoint(751, 300);
    // The screen on the right of the main one, below a panel: its own edges count.
    const QRect second(1920, 32, 1280, 992);
    QTest::newRow("second screen, right") << QRect(1930, 40, 500, 600) << second << QPoint(2442, 40);
    QTest::newRow("second screen, left") << QRect(2600, 40, 500, 600) << second << QPoint(2108, 40);
    QTest::newRow("second screen, neither") << QRect(2000, 40, 1000, 600) << second << QPoint(2260, 40);
}

void QuickLookTest::placement()
{
    QFETCH(QRect, anchor);
    QFETCH(QRect, bounds);
    QFETCH(QPoint, origin);
    QCOMPARE(QuickLookPlacement::origin(anchor, bounds), origin);
}

void QuickLookTest::boundsAreTheAnchorScreens()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect inside(screen->geometry().center(), QSize(100, 100));
    QCOMPARE(QuickLookPlacement::bounds(inside), screen->availableGeometry());
    // Off every screen: the main one.
    QCOMPARE(QuickLookPlacement::bounds(QRect(-50000, -50000, 10, 10)), screen->availableGeometry());
}

void QuickLookTest::loadsWhatOtherProgramsWrote_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pageCount");

    QTest::newRow("JPEG") << u"photo.jpg"_qs << Kind::image << QSize(640, 480) << QString() << 0;
    QTest::newRow("JPEG without extension")
        << u"photo sans extension"_qs << Kind::image << QSize(640, 480) << QString() << 0;
    QTest::newRow("SVG") << u"drawing.svg"_qs << Kind::image << QSize(200, 100) << QString() << 0;
    QTest::newRow("large PNG, reduced")
        << u"panorama.png"_qs << Kind::image << QSize(960, 480) << QString() << 0;
    QTest::newRow("HEIC") << u"photo.heic"_qs << Kind::image << QSize(400, 300) << QString() << 0;
    // A4 portrait fitted into 960 × 720.
    QTest::newRow("LibreOffice PDF") << u"invoice.pdf"_qs << Kind::pdfPage << QSize(509, 720) << QString()
                                     << 1;
    QTest::newRow("cairo PDF, landscape")
        << u"three pages.pdf"_qs << Kind::pdfPage << QSize(960, 678) << QString() << 3;
    QTest::newRow("UTF-8 text") << u"notes.txt"_qs << Kind::text << QSize(0, 0)
                                << u"Liste de courses\n    café moulu\n    pain"_qs << 0;
    QTest::newRow("Windows-1252 text")
        << u"ancien.txt"_qs << Kind::text << QSize(0, 0) << u"Café crème"_qs << 0;
    QString forty;
    for (int i = 1; i <= QuickLookLoader::textLines; ++i)
        forty += (i > 1 ? u"\n"_qs : QString()) + u"ligne "_qs + QString::number(i);
    QTest::newRow("long log, first lines") << u"long.log"_qs << Kind::text << QSize(0, 0) << forty << 0;
    QTest::newRow("MP4 poster frame") << u"clip.mp4"_qs << Kind::video << QSize(320, 180) << QString() << 0;
}

void QuickLookTest::loadsWhatOtherProgramsWrote()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(QSize, pictureSize);
    QFETCH(QString, text);
    QFETCH(int, pageCount);

    const QString path = m_files.path(name);
    const QuickLookContent content = QuickLookLoader::load(path);
    QCOMPARE(content.kind, kind);
    QCOMPARE(content.path, path);
    QCOMPARE(content.name, name);
    QCOMPARE(content.size, std::optional<qint64>(QFileInfo(path).size()));
    QVERIFY(!content.iconName.isEmpty());
    QCOMPARE(content.picture.size(), pictureSize);
    QCOMPARE(content.text, text);
    QCOMPARE(content.pageCount, pageCount);
    if (kind == Kind::pdfPage) {
        // The paper is white: no transparent page reaches the window.
        QCOMPARE(content.picture.pixelColor(content.picture.width() - 2, 2), QColor(Qt::white));
    }
    if (name == u"three pages.pdf"_qs) {
        // The red square in the lower-left corner of the first page.
        const QColor corner = content.picture.pixelColor(20, content.picture.height() - 20);
        QVERIFY2(corner.red() > 200 && corner.green() < 60, qPrintable(corner.name()));
    }
}

void QuickLookTest::fallsBackToTheCard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("hasSize");
    QTest::addColumn<QString>("genericIcon");

    QTest::newRow("truncated JPEG") << u"truncated.jpg"_qs << false << true << u"image-x-generic"_qs;
    QTest::newRow("text named .png") << u"fake.png"_qs << false << true << QString();
    QTest::newRow("PDF behind a password") << u"locked.pdf"_qs << false << true << QString();
    QTest::newRow("empty text") << u"empty.txt"_qs << false << true << QString();
    QTest::newRow("video cut short") << u"truncated.mp4"_qs << false << true << u"video-x-generic"_qs;
    QTest::newRow("archive") << u"archive.zip"_qs << false << true << u"package-x-generic"_qs;
    QTest::newRow("folder") << u"Dossier"_qs << true << false << u"folder"_qs;
    QTest::newRow("gone") << u"missing.jpg"_qs << false << false << u"image-x-generic"_qs;
}

void QuickLookTest::fallsBackToTheCard()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    QFETCH(bool, hasSize);
    QFETCH(QString, genericIcon);

    const QString path = m_files.path(name);
    const QuickLookContent content = QuickLookLoader::load(path);
    QCOMPARE(content.kind, Kind::card);
    QCOMPARE(content.name, name);
    QCOMPARE(content.isFolder, isFolder);
    QCOMPARE(content.size.has_value(), hasSize);
    if (hasSize)
        QCOMPARE(*content.size, QFileInfo(path).size());
    QVERIFY(content.picture.isNull());
    QVERIFY(content.text.isEmpty());
    if (!genericIcon.isEmpty())
        QCOMPARE(content.genericIconName, genericIcon);
}

void QuickLookTest::unreadableFileIsACardWithItsSize()
{
    TempTree tree;
    const QString path = tree.file(u"secret.txt"_qs, "nobody reads this");
    const QString pipe = tree.special(TempTree::Special::namedPipe, u"pipe.txt"_qs);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
    test::WithoutAdminRights rights;
    if (!rights.permissionsApply())
        QSKIP("permission bits cannot be made to bind here");
    const QuickLookContent content = QuickLookLoader::load(path);
    QCOMPARE(content.kind, Kind::card);
    // What the folder tells of the file still shows.
    QCOMPARE(content.size, std::optional<qint64>(17));
    // A named pipe is never opened for reading: no writer would ever come.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(QuickLookLoader::load(pipe).kind, Kind::card);
    QVERIFY(clock.elapsed() < 5000);
}

void QuickLookTest::onlyTheNewestRequestIsLoaded()
{
    QuickLookLoader loader;
    QSignalSpy loaded(&loader, &QuickLookLoader::loaded);
    // Results come back through the event loop, so the first read is still under way when the
    // next requests come.
    loader.request(m_files.path(u"clip.mp4"_qs));
    loader.request(m_files.path(u"invoice.pdf"_qs));
    loader.request(m_files.path(u"notes.txt"_qs));
    QVERIFY(loader.isBusy());
    QTRY_VERIFY(!loader.isBusy());
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.at(0).at(0).value<QuickLookContent>().name, u"notes.txt"_qs);

    loader.request(m_files.path(u"photo.jpg"_qs));
    loader.cancel();
    QTRY_VERIFY(!loader.isBusy());
    QCOMPARE(loaded.size(), 1);
}

// A picture still being decoded when the window closes is given up at once, its decoder with it. The
// decoder is held where it is once it is at work on an 80-megapixel lossless WebP, so that the
// picture is still being decoded when the window closes: within a second of it the loader is free,
// nothing was loaded, and the decoder is gone.
void QuickLookTest::closingGivesThePictureUp()
{
    TempTree tree;
    const QString panorama = tree.file("panorama.webp", test::imageDataFile("cwebp-gradient-10000.webp"));
    QuickLookLoader loader;
    QSignalSpy loaded(&loader, &QuickLookLoader::loaded);
    loader.request(panorama);
    // Gone before the loader: a decoder still held is let go before the loader waits for its read.
    std::optional<test::HeldDecoder> decoder = test::HeldDecoder::hold(panorama);
    QVERIFY2(decoder, "no decoder was seen at work on the picture");
    QVERIFY(loader.isBusy());
    loader.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isBusy(), 1000);
    QCOMPARE(loaded.size(), 0);
    QVERIFY(decoder->isGone());
}

void QuickLookTest::viewFollowsTheFileAndForgetsIt()
{
    QuickLookView view;
    QCOMPARE(view.size(), QSize(480, 360));
    QCOMPARE(view.focusPolicy(), Qt::NoFocus);
    QSignalSpy shown(&view, &QuickLookView::contentShown);

    view.showFile(m_files.path(u"photo.jpg"_qs));
    QVERIFY(shown.wait());
    QCOMPARE(view.shown()->kind, Kind::image);
    QCOMPARE(view.accessibleName(), u"Coup d'œil sur photo.jpg"_qs);

    // Following the focus: the picture stays while the next file is read, then gives way.
    view.showFile(m_files.path(u"notes.txt"_qs));
    QVERIFY(view.isLoading());
    QCOMPARE(view.shown()->name, u"photo.jpg"_qs);
    QVERIFY(shown.wait());
    QCOMPARE(view.shown()->kind, Kind::text);
    QCOMPARE(view.file(), m_files.path(u"notes.txt"_qs));

    // Cleared while a file is read: nothing comes back.
    view.showFile(m_files.path(u"clip.mp4"_qs));
    view.clear();
    QVERIFY(!view.shown());
    QVERIFY(view.file().isEmpty());
    QTest::qWait(QuickLookView::placeholderDelay * 2);
    QVERIFY(!view.shown());
    QCOMPARE(shown.size(), 2);
}

void QuickLookTest::rendersEachKind_data()
{
    QTest::addColumn<platform::ColorScheme>("scheme");
    QTest::addColumn<QString>("name");
    const QStringList names = {u"photo.jpg"_qs, u"photo.heic"_qs,  u"invoice.pdf"_qs,   u"notes.txt"_qs,
                               u"clip.mp4"_qs,  u"archive.zip"_qs, u"truncated.jpg"_qs, u"Dossier"_qs};
    for (const auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
        for (const QString& name : names) {
            const QString row = test::schemeName(scheme) + u" "_qs + name;
            QTest::newRow(qPrintable(row)) << scheme << name;
        }
    }
}

void QuickLookTest::rendersEachKind()
{
    QFETCH(platform::ColorScheme, scheme);
    QFETCH(QString, name);
    m_appearance.setScheme(scheme);
    QuickLookView view;
    QSignalSpy shown(&view, &QuickLookView::contentShown);
    view.showFile(m_files.path(name));
    QVERIFY(shown.wait());
    const QImage image = test::render(&view);
    QVERIFY(image.save(test::outputPath(u"quick-look-%1-%2.png"_qs.arg(test::schemeName(scheme), name))));

    // The corners are cut round: the backdrop shows there, the panel's surface just inside.
    QCOMPARE(image.pixelColor(1, 1), Tokens::background.color());
    QCOMPARE(image.pixelColor(image.width() / 2, 4), Tokens::surface.color());
    // Pictures fill the middle of the panel; cards keep it for the icon.
    const QColor middle = image.pixelColor(image.width() / 2, int(image.height() * 0.42));
    if (view.shown()->kind == Kind::image || view.shown()->kind == Kind::video)
        QVERIFY2(middle != Tokens::surface.color(), qPrintable(middle.name()));
}

void QuickLookTest::besideTheSearchWindowOnALaptop_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("français") << u"fr"_qs;
    QTest::newRow("english") << u"en"_qs;
}

// Beside the search window as its panel stands on the laptop's screen (832 × 560, centred in the area
// the desktop's panels leave), in each language: the window whole inside that area.
void QuickLookTest::besideTheSearchWindowOnALaptop()
{
    QFETCH(QString, language);
    QVERIFY(Translations::install(language));
    const auto french = qScopeGuard([] { Translations::install(u"fr"_qs); });
    m_appearance.setScheme(platform::ColorScheme::light);
    QuickLookView view;
    view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    QSignalSpy shown(&view, &QuickLookView::contentShown);
    view.showFile(m_files.path(u"three pages.pdf"_qs));
    QVERIFY(shown.wait());
    const QRect area = test::laptopArea;
    const QRect search(area.x() + (area.width() - 832) / 2, area.y() + (area.height() - 560) / 2, 832, 560);
    view.move(QuickLookPlacement::origin(search, QuickLookPlacement::bounds(search)));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(test::render(&view).save(test::outputPath(u"quick-look-laptop-%1.png"_qs.arg(language))));
    const QStringList faults = test::layoutFaults(&view);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(QuickLookTest)
#include "tst_quick_look.moc"
