/*
 * Drives the plan preview panel through its real model and checks what it draws, what it says to
 * assistive technologies and what its clicks change. A test builds a content from file operations,
 * gives it to a model, and lays a view over that model. Clicks and focus go through the model, and
 * the test reads the outcome back from the model, the line widgets and the signals. Heights are
 * worked out by hand from a few fixed sizes: 28 for a header, 24 for a row, 32 for the overflow
 * banner and 12 around the list. Pictures of the panel are saved along the way and checked for
 * layout faults.
 */
#include "FakeAppearance.h"
#include "FakeFileStatusReader.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "core/Paths.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/DestinationButton.h"
#include "ui/preview/FooterSummary.h"
#include "ui/preview/GroupHeader.h"
#include "ui/preview/IgnoredHeader.h"
#include "ui/preview/IgnoredRow.h"
#include "ui/preview/OverflowBanner.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/PlanPreviewView.h"
#include "ui/preview/PlanRow.h"
#include "ui/preview/PreviewButton.h"
#include "ui/preview/PreviewGlyphs.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvane;
using test::FakeAppearance;
using test::FakeFileStatusReader;
using test::TempTree;
using Item = PlanPreviewItem;

namespace {

// The file keeps its name: "/home/ana/Bureau/a.pdf" moved to "/home/ana/F" ends at
// "/home/ana/F/a.pdf". A test that needs a new name at the destination calls FileOperation::move
// itself.
FileOperation moveTo(const QString& source, const QString& folder)
{
    return FileOperation::move(source, folder + "/" + lastComponent(source));
}

// Only the operations are required; the defaults stand for a plan with nothing skipped, no
// overflow, no notes and fixed destinations. The notes are keyed by the source path of the
// operation they describe. The overflow is passed on separately and is not part of the count made
// from operations and skipped files.
PlanPreviewContent contentOf(const QList<FileOperation>& operations, const QList<SkippedFile>& skipped = {},
                             qint64 overflow = 0, const QHash<Path, RowNote>& notes = {},
                             bool canChangeDestination = false,
                             const EmptyMessage& empty = {"Déjà rangé.", "Rien.", {}},
                             const std::optional<QString>& summary = std::nullopt)
{
    return PlanPreviewContent(
        "Par catégorie", summary,
        Proposal{Plan{{"/home/ana/Téléchargements"}, operations}, skipped, int(overflow)},
        operations.size() + skipped.size(), empty, notes, canChangeDestination);
}

// The 1000 operations of a full plan, 40 groups of 25.
QList<FileOperation> fullPlan()
{
    // Integer division makes the groups: files 0 to 24 go to "Dossier 0", and file 500 is the
    // first one of "Dossier 20". fullPlanWithOverflow relies on that position when it computes
    // where row 500 lies.
    QList<FileOperation> operations;
    for (int i = 0; i < 1000; ++i)
        operations.append(moveTo(QString("/home/ana/Téléchargements/fichier %1.pdf").arg(i),
                                 QString("/home/ana/Documents/Dossier %1").arg(i / 25)));
    return operations;
}

// The preview with its parts in reach.
class ExaminedPreview final : public PlanPreviewView
{
public:
    using PlanPreviewView::closeButton;
    using PlanPreviewView::footerSummary;
    using PlanPreviewView::footerText;
    using PlanPreviewView::header;
    using PlanPreviewView::lineWidget;
    using PlanPreviewView::packCard;
    using PlanPreviewView::PlanPreviewView;
    using PlanPreviewView::scrollArea;
    using PlanPreviewView::validateButton;
};

// Works on a view the test has already built and leaves it shown, so later checks see final
// geometry. A QVERIFY that fails here marks the test as failed but returns from this helper only:
// the calling test goes on with its next line.
void save(QWidget& view, const QString& name)
{
    // Shown as its panel shows it, centred on the laptop's screen, so that every child has its
    // final geometry; whole inside the screen's available area, nothing cut or overlapping.
    view.adjustSize();
    // The view must have its size before this line, as the centred position is derived from it.
    view.move(PlanPreviewView::centredFrame(view.frameGeometry().size(), test::laptopArea).topLeft());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Sized a second time because showing a widget polishes its style and fonts, which can change
    // the size it asks for.
    view.adjustSize();
    const QImage image = test::render(&view);
    QVERIFY(!image.isNull());
    QVERIFY(image.save(test::outputPath(name)));
    // One string per fault, so an empty list means success. The picture's name heads the message,
    // which tells which data row failed.
    const QStringList faults = test::layoutFaults(&view);
    QVERIFY2(faults.isEmpty(), qPrintable(name + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
}

// The interface belongs to Qt's accessibility cache, so callers must not delete it.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data feeds
// rows to the test it is named after. The one appearance is shared by all the tests, hence the
// reset in init().
class PlanPreviewViewTest : public QObject
{
    Q_OBJECT
    FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        QVERIFY(test::useLaptopScreen());
        // The application gets a pointer to a member of this object, which is why
        // cleanupTestCase() takes it back before the object goes away.
        platform::Appearance::install(&m_appearance);
        PreviewButton::installAccessibility();
        QVERIFY(test::useInterfaceFont());
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    // Runs before each test function and each of its data rows, so the dark scheme set by one row
    // does not leak into the next.
    void init() { m_appearance.setScheme(platform::ColorScheme::light); }

    void smallPlan_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void smallPlan()
    {
        QFETCH(bool, dark);
        // Set before the view is built, so that its first drawing already has the row's colours.
        m_appearance.setScheme(dark ? platform::ColorScheme::dark : platform::ColorScheme::light);
        TempTree home;
        TempTree other;
        // A real file of 4,200,000 bytes, marked below as not present on the disk. The size
        // checked later in the note and the tooltip is this one. The "/home/ana" paths, by
        // contrast, are used without being created.
        const Path cloudFile = home.file("Téléchargements/rapport annuel.pdf", QByteArray(4200000, 'x'));
        const Path disk = other.folder("Sauvegardes/Photos");
        // The reader is not handed to the model, so it is filled in before the model is built: the
        // statuses are then in place whenever they are asked for.
        FakeFileStatusReader reader;
        reader.dataless.insert(cloudFile);
        reader.putOnOtherVolume(disk);
        const Path photo = home.file("Téléchargements/IMG_2041.jpg");
        const Path facture = "/home/ana/Téléchargements/facture-edf-mars.pdf";
        const QHash<Path, RowNote> notes{
            {facture, RowNote{Confidence::sure, QString("Comme tes 12 autres factures EDF")}},
            {"/home/ana/Téléchargements/scan.pdf",
             RowNote{Confidence::toCheck, QString("Peu de texte lisible")}},
            {photo, RowNote{Confidence::likely, std::nullopt}},
        };
        // Six operations make five groups: two moves share "Factures", then come "Archives", the
        // other disk's "Photos", the rename and the Trash. The second move spells out its
        // destination because the file changes name on the way, to "scan 2.pdf".
        PlanPreviewModel model(contentOf(
            {
                moveTo(facture, "/home/ana/Documents/Factures"),
                FileOperation::move("/home/ana/Téléchargements/scan.pdf",
                                    "/home/ana/Documents/Factures/scan 2.pdf"),
                moveTo(cloudFile, other.path("Archives")),
                moveTo(photo, disk),
                FileOperation::rename("/home/ana/Téléchargements/IMG_0001.HEIC",
                                      "/home/ana/Téléchargements/Plage de Biarritz.HEIC"),
                FileOperation::trash("/home/ana/Téléchargements/Installer-2.3.deb"),
            },
            {SkippedFile{"/home/ana/Téléchargements/Projets", SkippedFile::Reason::Kind::isFolder}}, 0, notes,
            true));
        // The offer adds a card to the panel but nothing to listHeight(), whose expected value
        // below has no term for it.
        model.setPackOffer(PackOffer{Wording::packOffer(3, 1), 1300000000});
        model.setFocus(Item::row(0));
        // Declared after its model, and so destroyed before it: the view works on that model for
        // its whole life.
        ExaminedPreview view(model);
        save(view, dark ? "plan_preview_small_dark.png" : "plan_preview_small.png");

        QCOMPARE(view.width(), 640);
        // 12 + 5 headers (28) + 6 rows (24) + ignored header + 1 ignored row.
        QCOMPARE(PlanPreviewView::listHeight(model), 12 + 6 * 28 + 7 * 24);
        QCOMPARE(view.scrollArea()->height(), PlanPreviewView::listHeight(model));
        QCOMPARE(view.footerText(), model.summary());

        // Rows report their frames in the panel's coordinates, below the header.
        QVERIFY(model.rowFrames.contains(0));
        QVERIFY(model.rowFrames.value(0).top() > view.scrollArea()->y());
        QCOMPARE(model.rowFrames.value(0).height(), 24.0);
        // A row's frame can be asked for by its source path as well as by its index; both must
        // lead to the same rectangle.
        QCOMPARE(model.rowFrame(facture), std::optional<QRectF>(model.rowFrames.value(0)));

        // The focused row shows its reason; the download row shows its size, focused or not.
        QCOMPARE(PlanRow::trailingNote(*model.row(0), true), QString("Comme tes 12 autres factures EDF"));
        QCOMPARE(PlanRow::trailingNote(*model.row(0), false), QString());
        QCOMPARE(PlanRow::trailingNote(*model.row(2), true),
                 "Sera téléchargé · " + Wording::byteSize(4200000));
        QVERIFY(PlanRow::toolTipText(*model.row(2))
                    .endsWith(Wording::willDownloadFromCloud(4200000, std::nullopt)));
        // The other disk is on its group's header.
        const auto* photos =
            qobject_cast<GroupHeader*>(view.lineWidget(Item::group(parentPath(disk + "/x"))));
        QVERIFY(photos);
        // Of the long temporary path only the last two folders are spoken. One move goes there,
        // hence the singular "élément".
        QCOMPARE(photos->disclosureButton()->accessibleName(),
                 "Sauvegardes / Photos, 1 élément, sur un autre disque");
    }

    // The footer never hides what goes to the Trash or needs checking: the parts that matter less are
    // shortened first, and what is drawn fits the line before "Fermer".
    void footerKeepsTrashAndChecks_data()
    {
        QTest::addColumn<int>("each");
        QTest::addColumn<QString>("language");
        // A single file of each kind gives the shortest counts, two hundred the widest ones.
        // English is tried too because its words have other lengths.
        QTest::newRow("one of each") << 1 << QStringLiteral("fr");
        QTest::newRow("two hundred of each") << 200 << QStringLiteral("fr");
        QTest::newRow("two hundred of each, in English") << 200 << QStringLiteral("en");
    }
    void footerKeepsTrashAndChecks()
    {
        QFETCH(int, each);
        QFETCH(QString, language);
        QVERIFY(Translations::install(language));
        // A failed check returns early from the test; the guard puts French back even then, so the
        // tests that follow still find the words they expect.
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        TempTree home;
        TempTree other;
        FakeFileStatusReader reader;
        // Moves (the first one downloaded from the cloud), renames, files to the Trash, moves to
        // check (unchecked at first) and files left alone, `each` of every kind.
        const Path cloudFile = home.file("Téléchargements/rapport annuel.pdf", QByteArray(4200000, 'x'));
        reader.dataless.insert(cloudFile);
        QList<FileOperation> operations;
        QList<SkippedFile> skipped;
        QHash<Path, RowNote> notes;
        // Each turn adds four operations and one skipped file. With 200 turns that makes 800
        // operations, still under the 1000 a plan may hold, so no overflow comes into play.
        for (int i = 0; i < each; ++i) {
            const QString n = QString::number(i);
            // Only the first move uses the cloud file; the others are plain paths. All of them
            // share one destination, so they count as `each` moves in the footer.
            operations.append(moveTo(i == 0 ? cloudFile : "/home/ana/Téléchargements/facture " + n + ".pdf",
                                     other.path("Documents/Factures")));
            operations.append(FileOperation::rename("/home/ana/Téléchargements/IMG_" + n + ".HEIC",
                                                    "/home/ana/Téléchargements/Plage " + n + ".HEIC"));
            operations.append(FileOperation::trash("/home/ana/Téléchargements/Installer-" + n + ".deb"));
            const Path scan = "/home/ana/Téléchargements/scan " + n + ".pdf";
            operations.append(moveTo(scan, "/home/ana/Documents/Scans"));
            // This note is what makes the row one to check. Such rows start unchecked, so they are
            // counted apart from the moves.
            notes.insert(scan, RowNote{Confidence::toCheck, QString("Peu de texte lisible")});
            skipped.append(
                SkippedFile{"/home/ana/Téléchargements/Projets " + n, SkippedFile::Reason::Kind::isFolder});
        }
        PlanPreviewModel model(contentOf(operations, skipped, 0, notes, true));
        ExaminedPreview view(model);
        save(view, QString("plan_preview_footer_%1_%2.png").arg(each).arg(language));

        const FooterSummary* footer = view.footerSummary();
        QCOMPARE(footer->text(), model.summary());
        const QString shown = footer->shownText();
        // A guard on the test itself: were the whole sentence to fit, nothing would be shortened
        // and the checks below would prove nothing.
        QVERIFY2(shown != footer->text(), "the whole sentence fits: the case shows nothing");
        QVERIFY2(shown.contains(Wording::binned(each)), qPrintable(shown));
        QVERIFY2(shown.contains(Wording::toCheck(each)), qPrintable(shown));
        // With 200 of each, 400 files are moves in all, but the footer must open with 200: the
        // scans are unchecked and appear under what is to check.
        QVERIFY2(shown.startsWith(Wording::moves(each)), qPrintable(shown));
        // The count of files left alone is among the parts given up first, so it must be gone
        // here.
        QVERIFY2(!shown.contains(Wording::ignored(each)), qPrintable(shown));
        // The drawn sentence ends within its line, and the line ends before "Fermer".
        QVERIFY(QFontMetricsF(FooterSummary::textFont()).horizontalAdvance(shown) <= footer->width() + 0.5);
        // Both edges are mapped to the view, so they can be compared whatever widgets the footer
        // and the button sit in.
        QVERIFY(footer->mapTo(&view, QPoint(footer->width(), 0)).x() <=
                view.closeButton()->mapTo(&view, QPoint(0, 0)).x());
        // Assistive technologies read the whole sentence.
        QCOMPARE(footer->accessibleName(), model.summary());
    }

    // The header is one heading that reads the title, the summary and the subtitle, each once.
    void headerIsOneHeading()
    {
        // The summary is given here, unlike in the other tests, so that the spoken name has all
        // three parts to join.
        PlanPreviewModel model(contentOf({moveTo("/home/ana/Téléchargements/a.png", "/home/ana/Images")}, {},
                                         0, {}, false, {"Déjà rangé.", "Rien.", {}},
                                         QString("Une copie en JPG")));
        ExaminedPreview view(model);
        view.adjustSize();
        QAccessibleInterface* header = accessible(view.header());
        QCOMPARE(header->role(), QAccessible::Heading);
        QCOMPARE(header->text(QAccessible::Name),
                 "Par catégorie, Une copie en JPG, " + model.content().subtitle);
        // The labels inside must not appear as children, or a screen reader would read them again
        // after the heading.
        QCOMPARE(header->childCount(), 0);
        // Walking the panel as a screen reader does, the title comes up once.
        int readings = 0;
        // A std::function rather than a plain lambda, because the walk calls itself by name. The
        // boolean adds one for each element whose name holds the title, so the heading alone
        // brings the count to 1.
        const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* element) {
            readings += element->text(QAccessible::Name).contains("Par catégorie");
            for (int i = 0; i < element->childCount(); ++i)
                walk(element->child(i));
        };
        walk(accessible(&view));
        QCOMPARE(readings, 1);
    }

    void rowsAndBadgesSpeak()
    {
        const RowNote likely{Confidence::likely, QString("Comme tes autres factures")};
        PlanPreviewModel model(contentOf(
            {moveTo("/home/ana/Bureau/facture.pdf", "/home/ana/F"),
             FileOperation::rename("/home/ana/Bureau/a.txt", "/home/ana/Bureau/b.txt"),
             FileOperation::trash("/home/ana/Bureau/c.dmg"), FileOperation::trash("/home/ana/Bureau/d.dmg")},
            {SkippedFile{
                "/home/ana/Bureau/Un nom de fichier vraiment très long pour une seule ligne du panneau.pdf",
                SkippedFile::Reason::Kind::isFolder}},
            0, {{"/home/ana/Bureau/facture.pdf", likely}}, true));
        // One of the two Trash rows is unchecked and the other stays checked, which puts that
        // group in the mixed state tested further down.
        model.toggle(Item::row(3));
        ExaminedPreview view(model);
        view.adjustSize();

        auto* row = qobject_cast<PlanRow*>(view.lineWidget(Item::row(0)));
        QVERIFY(row);
        QAccessibleInterface* rowButton = accessible(row->rowButton());
        QCOMPARE(rowButton->text(QAccessible::Name),
                 QString("facture.pdf, Probable, Comme tes autres factures"));
        QCOMPARE(rowButton->text(QAccessible::Value), QString("coché"));
        QCOMPARE(rowButton->role(), QAccessible::CheckBox);
        // The confidence badge is part of the row's own name, not an element of its own to step
        // through.
        QCOMPARE(rowButton->childCount(), 0);
        QCOMPARE(row->rowButton()->toolTip(), QString("facture.pdf · Comme tes autres factures"));
        QAccessibleInterface* destination = accessible(row->destinationButton());
        QCOMPARE(destination->text(QAccessible::Name), QString("Choisir un autre dossier pour facture.pdf"));
        // The confidence is read as the button's value and the reason is its tooltip, so the
        // button's name can stay the action alone.
        QCOMPARE(destination->text(QAccessible::Value), QString("Probable"));
        QCOMPARE(row->destinationButton()->toolTip(), QString("Comme tes autres factures"));

        auto* renamed = qobject_cast<PlanRow*>(view.lineWidget(Item::row(1)));
        QCOMPARE(renamed->rowButton()->accessibleName(), QString("a.txt, renommé en b.txt"));
        QCOMPARE(renamed->rowButton()->toolTip(), QString("a.txt → b.txt"));
        // The rename has no note: the value is then empty and the tooltip falls back to naming the
        // action.
        QCOMPARE(accessible(renamed->destinationButton())->text(QAccessible::Value), QString());
        QCOMPARE(renamed->destinationButton()->toolTip(), QString("Choisir un autre dossier"));

        // The Trash group has a fixed key, where a group of moves is found by its folder's path.
        auto* trash = qobject_cast<GroupHeader*>(view.lineWidget(Item::group("corbeille")));
        // A mixed group offers to check everything, which is what its click does in clicks().
        QCOMPARE(accessible(trash->checkButton())->text(QAccessible::Name),
                 QString("Tout cocher dans Corbeille"));
        QCOMPARE(accessible(trash->checkButton())->text(QAccessible::Value), QString("coché en partie"));
        QCOMPARE(accessible(trash->disclosureButton())->text(QAccessible::Value), QString("ouvert"));
        QCOMPARE(GroupHeader::symbolName(PlanPreviewContent::Group::Kind::trash), QString("trash"));
        QCOMPARE(GroupHeader::symbolName(PlanPreviewContent::Group::Kind::rename), QString("folder"));
        QCOMPARE(GroupHeader::symbolName(PlanPreviewContent::Group::Kind::copy), QString("folder"));

        auto* ignored = view.lineWidget(Item::ignored(0));
        QVERIFY(ignored->accessibleName().endsWith(", ignoré : " +
                                                   Wording::skipReason(SkippedFile::Reason::Kind::isFolder)));
        // The name is too long for the row, so the tooltip has to give it from its beginning.
        QVERIFY(ignored->toolTip().startsWith("Un nom de fichier"));

        // Bars: three lit for sure, two for likely, one to check.
        QCOMPARE(PreviewGlyphs::litBars(Confidence::sure), 3);
        QCOMPARE(PreviewGlyphs::litBars(Confidence::likely), 2);
        QCOMPARE(PreviewGlyphs::litBars(Confidence::toCheck), 1);
        QCOMPARE(PreviewGlyphs::chevronSymbol(true), QString("chevron.right"));
        QCOMPARE(PreviewGlyphs::chevronSymbol(false), QString("chevron.down"));
        // The number goes through Wording::number so that the test does not depend on how
        // thousands are separated. One file left over takes the singular, 37 the plural.
        QCOMPARE(OverflowBanner::text(1),
                 "Un plan range " + Wording::number(1000) + " fichiers au plus. Le suivant reste en place.");
        QCOMPARE(OverflowBanner::text(37), "Un plan range " + Wording::number(1000) +
                                               " fichiers au plus. Les 37 suivants restent en place.");
    }

    void clicks()
    {
        PlanPreviewModel model(contentOf({moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F"),
                                          moveTo("/home/ana/Bureau/b.pdf", "/home/ana/F")},
                                         {SkippedFile{"/home/ana/x", SkippedFile::Reason::Kind::missing}}, 0,
                                         {}, true));
        // The three signals write to one list, so the single comparison below checks their order,
        // their arguments and that none came twice.
        QStringList calls;
        connect(&model, &PlanPreviewModel::destinationChangeRequested, this,
                [&](const Path& file) { calls << file; });
        connect(&model, &PlanPreviewModel::validated, this, [&] { calls << "validate"; });
        connect(&model, &PlanPreviewModel::closeRequested, this, [&] { calls << "close"; });
        ExaminedPreview view(model);
        // The view is sized but not shown: Qt Test delivers the clicks straight to the widgets.
        view.adjustSize();

        // The click both unchecks the row and gives it the focus. Line widgets are looked up anew
        // for each click instead of being kept, since a change in the model can remove them, as
        // the collapse does below.
        QTest::mouseClick(qobject_cast<PlanRow*>(view.lineWidget(Item::row(1)))->rowButton(), Qt::LeftButton);
        QVERIFY(!model.isChecked(1));
        QCOMPARE(model.focus(), std::optional<Item>(Item::row(1)));
        QTest::mouseClick(
            qobject_cast<GroupHeader*>(view.lineWidget(Item::group("/home/ana/F")))->checkButton(),
            Qt::LeftButton);
        QCOMPARE(model.unchecked(), QSet<qint64>{}); // a mixed group checks all
        // The same button again, now with both rows checked: this time it unchecks them all.
        QTest::mouseClick(
            qobject_cast<GroupHeader*>(view.lineWidget(Item::group("/home/ana/F")))->checkButton(),
            Qt::LeftButton);
        // Every row unchecked: "Valider" is disabled until one is checked again.
        QVERIFY(!view.validateButton()->isEnabled());
        QTest::mouseClick(qobject_cast<PlanRow*>(view.lineWidget(Item::row(0)))->rowButton(), Qt::LeftButton);
        QVERIFY(view.validateButton()->isEnabled());
        // Asking for another folder emits the row's source path, and the plan itself is left to
        // whoever listens.
        QTest::mouseClick(qobject_cast<PlanRow*>(view.lineWidget(Item::row(0)))->destinationButton(),
                          Qt::LeftButton);
        QTest::mouseClick(view.validateButton(), Qt::LeftButton);
        QTest::mouseClick(view.closeButton(), Qt::LeftButton);
        QCOMPARE(calls, (QStringList{"/home/ana/Bureau/a.pdf", "validate", "close"}));

        // The disclosure collapses; the ignored header too.
        const int open = PlanPreviewView::listHeight(model);
        QTest::mouseClick(
            qobject_cast<GroupHeader*>(view.lineWidget(Item::group("/home/ana/F")))->disclosureButton(),
            Qt::LeftButton);
        QVERIFY(model.isCollapsed(Item::group("/home/ana/F")));
        // The two rows of 24 go and the group's header stays.
        QCOMPARE(PlanPreviewView::listHeight(model), open - 2 * 24);
        QCOMPARE(view.lineWidget(Item::row(0)), nullptr);
        // The ignored header is clicked as a whole, where a group's header has separate buttons to
        // check and to collapse.
        QTest::mouseClick(view.lineWidget(Item::ignoredGroup()), Qt::LeftButton);
        QVERIFY(model.isCollapsed(Item::ignoredGroup()));
        QCOMPARE(model.focus(), std::optional<Item>(Item::ignoredGroup()));
    }

    void packOfferCard()
    {
        for (bool download : {false, true}) {
            PlanPreviewModel model(contentOf({moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F")}));
            QStringList calls;
            connect(&model, &PlanPreviewModel::packDownloadRequested, this, [&] { calls << "download"; });
            connect(&model, &PlanPreviewModel::packOfferDismissed, this, [&] { calls << "dismiss"; });
            connect(&model, &PlanPreviewModel::layoutChanged, this, [&] { calls << "layout"; });
            // The signals are already recorded at this point. As the list compared below has no
            // entry but the click's two, making the offer must not emit layoutChanged.
            model.setPackOffer(PackOffer{"Offre", 1250000000});
            ExaminedPreview view(model);
            view.adjustSize();
            const int withCard = view.height();
            QVERIFY(view.packCard());
            CapsuleButton* button = nullptr;
            // The buttons are told apart by their text; the download one carries the size of the
            // offer.
            for (auto* candidate : view.packCard()->findChildren<CapsuleButton*>())
                if (candidate->text() ==
                    (download ? "Télécharger (" + Wording::gigabytes(1250000000) + ")" : "Plus tard"))
                    button = candidate;
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            // Checked straight after the click, with no event loop in between: the card must be
            // gone at once.
            QCOMPARE(view.packCard(), nullptr);
            // The request comes first and the change of layout second.
            QCOMPARE(calls, (QStringList{download ? "download" : "dismiss", "layout"}));
            view.adjustSize();
            QVERIFY(view.height() < withCard);
        }
    }

    void fullPlanWithOverflow()
    {
        PlanPreviewModel model(contentOf(fullPlan(), {}, 37));
        ExaminedPreview view(model);
        save(view, "plan_preview_1000.png");
        // Every group collapsed: the banner and 40 headers, capped.
        QCOMPARE(model.visibleItems().size(), 40);
        // Uncapped, the list would be 12 + 32 + 40 × 28 = 1164 high.
        QCOMPARE(PlanPreviewView::listHeight(model), 420);
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        // What does not fit is left to scroll: 1164 - 420 = 744.
        QCOMPARE(bar->maximum(), 12 + 32 + 40 * 28 - 420);
        QVERIFY(view.lineWidget(Item::group("/home/ana/Documents/Dossier 0")));
        // Lines far below the visible part are not built.
        QCOMPARE(view.lineWidget(Item::group("/home/ana/Documents/Dossier 39")), nullptr);

        // The keyboard focus scrolls its line into view, without animation.
        for (int g = 0; g < 40; ++g)
            model.setCollapsed(Item::group(QString("/home/ana/Documents/Dossier %1").arg(g)), false);
        model.setFocus(Item::row(500));
        QCOMPARE(bar->maximum(), 12 + 32 + 40 * 28 + 1000 * 24 - 420);
        // Row 500 opens the 21st group. Above it lie the top margin of 4, the banner, 21 headers
        // and 500 rows: 4 + 32 + 588 + 12000 = 12624.
        const int top = 4 + 32 + 21 * 28 + 500 * 24;
        // Coming from above, the list scrolls just enough for the row's bottom edge to meet the
        // bottom of the visible part: 12624 + 24 - 420 = 12228.
        QCOMPARE(bar->value(), top + 24 - 420);
        QVERIFY(view.lineWidget(Item::row(500)));
        model.setFocus(Item::group("/home/ana/Documents/Dossier 0"));
        // Coming back up, the header's top edge meets the top of the visible part. The list stops
        // at 36 and does not go on to 0, so the banner stays out of sight.
        QCOMPARE(bar->value(), 4 + 32);
        save(view, "plan_preview_1000_expanded.png");
        // The footer counts the plan's operations; the 37 files over the limit are not in it.
        QCOMPARE(view.footerText(), Wording::moves(1000));
    }

    // The files left alone go by one word in each language: the section's heading, the footer's
    // count and what the heading and each row say aloud (in English they were "Ignored" above and
    // "skipped" below).
    void skippedFiles_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("footer");
        QTest::newRow("français") << "fr" << QString("1 déplacement · 4 ignorés");
        QTest::newRow("english") << "en" << QString("1 move · 4 skipped");
    }
    void skippedFiles()
    {
        QFETCH(QString, language);
        QFETCH(QString, footer);
        QVERIFY(Translations::install(language));
        // The language is set in two places, the translations and the wording, and the guard below
        // puts both back.
        Wording::useLanguage(language);
        const auto french = qScopeGuard([] {
            Translations::install("fr");
            Wording::useLanguage("fr");
        });
        QList<SkippedFile> skipped;
        const QList<SkippedFile::Reason::Kind> reasons{
            SkippedFile::Reason::Kind::isFolder, SkippedFile::Reason::Kind::alreadyInPlace,
            SkippedFile::Reason::Kind::missing, SkippedFile::Reason::Kind::offline};
        // The names are long on purpose, so that each row has to shorten its text beside the
        // reason.
        for (int i = 0; i < reasons.size(); ++i)
            skipped.append(SkippedFile{QString("/home/ana/Téléchargements/document numéro %1 avec un nom "
                                               "assez long pour être coupé au milieu.pdf")
                                           .arg(i),
                                       reasons[i]});
        PlanPreviewModel model(
            contentOf({moveTo("/home/ana/Téléchargements/a.pdf", "/home/ana/Documents/PDF")}, skipped));
        model.setFocus(Item::ignored(2));
        ExaminedPreview view(model);
        save(view, language == "fr" ? QString("plan_preview_skipped.png")
                                    : QString("plan_preview_skipped_%1.png").arg(language));
        const QStringList faults = test::layoutFaults(&view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // Two headers, the folder's and the ignored one, then one move and four ignored rows: 12 +
        // 56 + 120 = 188.
        QCOMPARE(PlanPreviewView::listHeight(model), 12 + 2 * 28 + 5 * 24);
        QCOMPARE(view.footerText(), footer);
        // The heading's word, singular or plural, in every other place that names these files.
        const QString heading = IgnoredHeader::title();
        // Dropping a final "s" gives a stem found in both the singular and the plural: "Ignorés"
        // becomes "ignoré", which matches "4 ignorés" as well as ", ignoré :". A heading without
        // that "s" is compared whole.
        const QString word = (heading.endsWith('s') ? heading.chopped(1) : heading).toLower();
        const QStringList others{view.footerText(), view.lineWidget(Item::ignoredGroup())->accessibleName(),
                                 view.lineWidget(Item::ignored(2))->accessibleName()};
        for (const QString& other : others)
            QVERIFY2(other.toLower().contains(word), qPrintable(heading + " / " + other));
    }

    // A name left alone keeps to its row's line, its line break shown as a mark.
    void namesKeepToOneLine()
    {
        const QString reason = Wording::skipReason(SkippedFile::Reason::Kind::missing);
        // The first row holds a real line break and the second the mark already in its place. If
        // the row replaces the break when drawing, the two pictures are the same.
        IgnoredRow broken({0, "ligne\nnouvelle.pdf", reason, "/home/ana/ligne\nnouvelle.pdf"});
        IgnoredRow marked({0, "ligne⏎nouvelle.pdf", reason, "/home/ana/ligne⏎nouvelle.pdf"});
        // Given the same size, so that a difference can only come from the text.
        for (IgnoredRow* row : {&broken, &marked})
            row->resize(480, 24);
        QVERIFY(test::drawnAlike(&broken, &marked));
    }

    // A name holding a right-to-left override (« rtl\u202etxt.exe », a program) is drawn with a
    // mark in its place and in its order, in French and English, where its row read « rtlexe.txt »
    // under « Installeurs »; its tooltip shows the mark too. The plan keeps the name as it is.
    void namesKeepTheirOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("français") << "fr";
        QTest::newRow("english") << "en";
    }
    void namesKeepTheirOrder()
    {
        QFETCH(QString, language);
        QVERIFY(Translations::install(language));
        const auto french = qScopeGuard([] { Translations::install("fr"); });
        const QString folder = "/home/ana/Téléchargements/Installeurs";
        // The escape takes exactly four hexadecimal digits, so the name goes on with "txt.exe"
        // right after the override character.
        const Path program = "/home/ana/Téléchargements/rtl\u202etxt.exe";
        PlanPreviewModel overridden(contentOf({moveTo(program, folder)}));
        PlanPreviewModel marked(contentOf({moveTo("/home/ana/Téléchargements/rtl⇄txt.exe", folder)}));
        // The mark is for display only: the operation must keep the real name, or it would point
        // to a file that does not exist.
        QCOMPARE(overridden.content().plan.operations.first().source, program);
        ExaminedPreview overriddenView(overridden);
        ExaminedPreview markedView(marked);
        for (ExaminedPreview* view : {&overriddenView, &markedView})
            view->adjustSize();
        auto* row = qobject_cast<PlanRow*>(overriddenView.lineWidget(Item::row(0)));
        QVERIFY(row);
        // Compared with a row whose name holds the mark itself, which checks both the mark and the
        // order of the letters around it.
        QVERIFY(test::drawnAlike(row, markedView.lineWidget(Item::row(0))));
        QCOMPARE(row->rowButton()->toolTip(), "rtl⇄txt.exe");
    }

    void emptyResult_data()
    {
        QTest::addColumn<qint64>("overflow");
        QTest::addColumn<int>("height");
        // The message takes 172 in place of the rows, and the list keeps its 12 around it: 184.
        // The banner brings the second case to 216.
        QTest::newRow("empty") << qint64(0) << 12 + 172;
        QTest::newRow("empty after overflow") << qint64(1) << 12 + 32 + 172;
    }
    void emptyResult()
    {
        QFETCH(qint64, overflow);
        QFETCH(int, height);
        // No operation and nothing skipped, so the message given here is what fills the list.
        PlanPreviewModel model(
            contentOf({}, {}, overflow, {}, false,
                      EmptyMessage{"Aucun doublon.",
                                   "Aucun doublon dans cette sélection : tous les fichiers sont différents.",
                                   QString("square.on.square")}));
        ExaminedPreview view(model);
        if (overflow == 0)
            save(view, "plan_preview_empty.png");
        QCOMPARE(PlanPreviewView::listHeight(model), height);
        QCOMPARE(view.footerText(), QString("Aucune opération"));
        // With nothing to carry out, "Valider" must be disabled, just as when all the rows are
        // unchecked.
        QVERIFY(!view.validateButton()->isEnabled());
    }

    void panelFrames_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("centred");
        // Half of the space left on each side: (1920 - 640) / 2 = 640 across and (1080 - 400) / 2
        // = 340 down.
        QTest::newRow("full hd") << QSize(640, 400) << QRect(0, 0, 1920, 1080) << QRect(640, 340, 640, 400);
        QTest::newRow("panel at the top")
            << QSize(640, 400) << QRect(0, 32, 1920, 1048) << QRect(640, 356, 640, 400);
        // The area's own origin is added: 1920 + (1280 - 640) / 2 = 2240. The odd height leaves
        // 423 to share, and 211.5 is rounded down to 211.
        QTest::newRow("second screen")
            << QSize(640, 601) << QRect(1920, 0, 1280, 1024) << QRect(2240, 211, 640, 601);
    }
    void panelFrames()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QRect, centred);
        // Both functions work on plain rectangles, so screens that are not there can be tested
        // without a window.
        QCOMPARE(PlanPreviewView::centredFrame(size, available), centred);
        // Fitting a new height keeps the top edge where it is.
        const QRect fitted = PlanPreviewView::fittedFrame(centred, QSize(640, size.height() - 100));
        QCOMPARE(fitted.top(), centred.top());
        QCOMPARE(fitted.left(), centred.left());
        QCOMPARE(fitted.height(), size.height() - 100);
    }
};

// The generated file is included at the end because the test class, with its Q_OBJECT, is declared
// in this .cpp and not in a header.
QTEST_MAIN(PlanPreviewViewTest)
#include "tst_plan_preview_view.moc"
