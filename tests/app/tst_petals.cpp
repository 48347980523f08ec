/*
 * Runs the coordinator against real files in a temporary folder and follows a selection from the
 * rosette's petals to the planned outcomes, the preview and the run. The fixture builds a
 * coordinator on fake services and a small desk of files; showing a selection resets the rosette,
 * and analysing it fills the coordinator's outcomes in the background. Tests wait for the last
 * outcome before reading plans, then choose petals or hand key events straight to the coordinator.
 * The outcomes, the pending choice and the current preview all live in the coordinator, so a test
 * that starts a second analysis must first clear what the former one left.
 */
#include "FakeConnectivity.h"
#include "FakeFileStatusReader.h"
#include "ImageFiles.h"
#include "RecordingAnnouncer.h"
#include "RunShell.h"
#include "TempTree.h"
#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/PetalChoice.h"
#include "core/ConversionFamily.h"
#include "platform/ActiveWindowWatcher.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/ToastView.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosaceView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>
#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::test;

// QVariant can carry an optional index only once the type is declared, as when a signal spy
// records an argument of that type. The macro specialises a Qt template, so it has to stay at
// global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The same id goes into the custom action and into the petal that shows it: the layout ties the
// two together through it, so they must not drift apart.
const QUuid invoicesId = QUuid::fromString(QStringLiteral("{6f1c2a4e-3b5d-4c7e-9a10-2b3c4d5e6f70}"));

// Every kind of petal: the five rule actions, the conversions, a custom action and renaming.
PetalLayout everyKindOfPetal(const QString& invoicesFolder)
{
    // The filter looks for "facture" in the name. On the desk built below only facture-mars.pdf
    // has it, which is why the tests expect this action to plan exactly one operation.
    CustomAction invoices;
    invoices.id = invoicesId;
    invoices.name = QStringLiteral("Factures");
    invoices.filter.nameContains = QStringLiteral("facture");
    invoices.destination = invoicesFolder;
    PetalLayout layout;
    // The position of an item here is the petal's index everywhere in the tests, from 0 for the
    // category petal to 7 for renaming. The enumeration in P repeats this order by hand, so a
    // petal added, removed or moved here must be changed there too.
    layout.items = {PetalItem::action(PetalAction::byType),  PetalItem::action(PetalAction::byDate),
                    PetalItem::action(PetalAction::toSort),  PetalItem::action(PetalAction::duplicates),
                    PetalItem::action(PetalAction::cleanUp), PetalItem::action(PetalAction::extensions),
                    PetalItem::custom(invoicesId),           PetalItem::action(PetalAction::rename)};
    layout.customActions = {invoices};
    return layout;
}

// The petals of that layout, in order.
struct P
{
    // Unscoped on purpose of use: the values turn into int by themselves, so they index petals()
    // and go to choose() without a cast. They count from byType = 0 to rename = 7, and 8 is
    // therefore the first index beyond the petals.
    enum
    {
        byType,
        byDate,
        toSort,
        duplicates,
        cleanUp,
        extensions,
        invoices,
        rename
    };
};

// A coordinator over a journal and user defaults in a temporary folder, with every kind of petal,
// and a desk of files that other programs made beside ours.
struct Shell
{
    // Declaration order matters. The settings take their path from the tree, so the tree comes
    // first; the coordinator keeps pointers to the announcer, the connectivity and the settings,
    // so it is declared after them and destroyed before them.
    TempTree tree;
    RecordingAnnouncer announcer;
    FakeConnectivity connectivity;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    // Read through a lambda each time the coordinator asks, not copied at construction, so a test
    // can change it on a Shell that is already built and the next selection shown sees the new
    // value.
    bool officeInstalled = true;
    std::unique_ptr<Coordinator> coordinator;
    QStringList desk;

    Shell()
    {
        // Only these backends are given. In particular no watcher of the active window is set,
        // which the tests on losing the keyboard depend on: one replaces the coordinator to add a
        // watcher, the other checks what happens without it.
        ShellBackends backends;
        backends.announcer = &announcer;
        backends.connectivity = &connectivity;
        backends.settings = &settings;
        backends.journalPath = tree.path("Quorvane/journal.sqlite");
        backends.canConvertDocuments = [this] { return officeInstalled; };
        coordinator = std::make_unique<Coordinator>(backends);
        coordinator->start();
        // The folder is made before the layout names it, so the custom action's destination exists
        // when its plan is checked.
        coordinator->setLayout(everyKindOfPetal(tree.folder("Factures")));
        desk = mixedDesk();
    }
    // Gives tests two ways in: "shell->" reaches the coordinator and "shell." the fixture itself.
    // The two differ where names are close, as shell.analyse(), which shows the selection first,
    // and shell->analyseOutcomes(), which only starts the planning.
    Coordinator* operator->() { return coordinator.get(); }
    RosaceModel& rosace() { return *coordinator->rosace(); }

    // A photograph by ImageMagick and its copy, a drawing by Qt, an invoice PDF, a workbook saved by
    // LibreOffice, notes and an installer.
    QStringList mixedDesk()
    {
        // Made first, since neither ImageMagick nor QFile::copy creates the missing folder of its
        // target.
        tree.folder("Bureau");
        const QString photo = tree.path("Bureau/photo.jpg");
        // Returns an empty string on success and a message otherwise. Where ImageMagick is not
        // usable, the next step writes a JPEG of the same 64 by 48 pixels with Qt, so the desk has
        // its photograph either way and the counts in the tests hold.
        const QString failure = imageMagickConvert(
            {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("gradient:red-blue"), photo});
        if (!failure.isEmpty())
            tree.file("Bureau/photo.jpg", encodedImage(quadrants(64, 48), "jpeg"));
        // A byte for byte copy, hence the one pair of duplicates on the desk: the duplicates plan
        // has one operation, for this copy.
        QFile::copy(photo, tree.path("Bureau/photo (copie).jpg"));
        tree.file("Bureau/dessin.png", encodedImage(quadrants(32, 32), "png"));
        {
            // The block ends the painter, then the writer, in reverse order of declaration. Only
            // then is the PDF complete on disk, and it must be before the folder is listed and
            // analysed.
            QPdfWriter pdf(tree.path("Bureau/facture-mars.pdf"));
            QPainter painter(&pdf);
            painter.drawText(100, 100, QStringLiteral("Facture"));
        }
        // The checkout comes from the test's environment, not its compile flags, so that ccache
        // serves the test in any checkout.
        if (!QFile::copy(qEnvironmentVariable("QUORVANE_SOURCE_DIR") +
                             QStringLiteral("/tests/execution/data/libreoffice-values.xlsx"),
                         tree.path("Bureau/tableau.xlsx")))
            qFatal("LibreOffice's workbook of the tests is not found: is QUORVANE_SOURCE_DIR set?");
        tree.file("Bureau/notes.txt", "Acheter du pain\n");
        tree.file("Bureau/outil.deb", "!<arch>\ndebian-binary\n");
        QStringList files;
        // Sorted by name, so that tests can rely on positions: 0 is dessin.png, 1
        // facture-mars.pdf, 2 notes.txt and 3 outil.deb, out of seven files. A new file whose name
        // sorts early would shift them and change the expected counts.
        for (const QString& name : QDir(tree.path("Bureau")).entryList(QDir::Files, QDir::Name))
            files.append(tree.path("Bureau/" + name));
        return files;
    }

    // What opening the rosette on a selection does before the analysis: the petals the layout can
    // offer enabled, the formats of the selection's family on offer, the former outcomes gone.
    void show(const QStringList& files)
    {
        // Placing the rosette again closes the preview.
        if (PlanPreviewModel* preview = coordinator->preview()) {
            // The order keeps pointers valid: the panel is hidden and drops its content, then the
            // coordinator forgets the model, and only then is the model deleted. Deleting it
            // earlier would leave a view or the coordinator holding a dead pointer.
            coordinator->previewPanel()->hide();
            coordinator->previewPanel()->setContent(nullptr);
            coordinator->setPreview(nullptr);
            delete preview;
        }
        // Without this, analysed() would find the clean-up outcome of the former selection and
        // return at once, before the new analysis had stored anything.
        coordinator->clearOutcomes();
        coordinator->setSelection(files);
        // The formats follow the family that has most files. The desk has three images against one
        // PDF, one text file and one workbook, so it gets the image formats.
        coordinator->setExtensionChoices(extensionChoices(ConversionFamily::dominant(files)));
        QList<RosacePetal> petals;
        // The enabled state comes from the layout alone here, as no plan exists yet; the outcomes
        // of an analysis grey petals afterwards. A test may therefore call show() and
        // analyseOutcomes() apart, to act on the rosette in between.
        for (const PetalItem& item : coordinator->layout().items)
            petals.append(
                RosacePetal::fromItem(item, coordinator->layout(), coordinator->layout().isAvailable(item)));
        rosace().setPetals(petals);
        rosace().setSubRing(std::nullopt);
        // Presented last, once the petals are set and any former sub-ring is gone.
        coordinator->rosacePanel()->present();
    }

    // Returns while the planning still goes on. Call analysed() before reading an outcome.
    void analyse(const QStringList& files)
    {
        show(files);
        coordinator->analyseOutcomes(files);
    }

    // Waits for the last outcome an analysis stores.
    bool analysed()
    {
        // Clean-up is the last outcome stored, so its presence means that the others of the same
        // analysis are there as well. The wait handles events, which lets results from the
        // background arrive, and gives up with false after 30 seconds. It is true at once if such
        // an outcome is already stored.
        return QTest::qWaitFor([this] { return coordinator->outcomes().contains(RuleAction::cleanUp()); },
                               30000);
    }

    // The action must have an outcome, so wait with analysed() first: the iterator is dereferenced
    // without a check. The reference points into the coordinator's table and holds only until that
    // table changes.
    const Outcome& outcome(const RuleAction& action) { return *coordinator->outcomes().constFind(action); }
};

// Builds a key press alone, with no release. Tests hand it directly to the coordinator's key
// handlers, so these checks depend neither on which window has the keyboard nor on the keyboard
// layout of the machine.
QKeyEvent key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
              bool autoRepeat = false)
{
    return QKeyEvent(QEvent::KeyPress, code, modifiers, text, autoRepeat);
}

} // namespace

// Qt Test calls the private slots in order, and a slot ending in _data supplies the rows for the
// one it is named after. Fixtures are local to each test, so no files or outcomes pass from one to
// the next. The language and the HOME variable belong to the whole process, and the tests that
// change them put them back through scope guards.
class TestPetals : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests and sends Qt's standard locations to test folders, so that
    // nothing written there lands among the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- Formats on offer -----------------------------------------------------------------------

    void formatsOfEachFamily_data()
    {
        // The family travels as an int because the column is declared so; the test turns it back
        // into the enumeration before asking for the formats.
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("images") << int(ConversionFamily::images)
                                << QStringList{"JPG", "PNG", "HEIC", "PDF", "Compresser"}
                                << QStringList{"En JPG", "En PNG", "En HEIC", "En PDF", "Compresser"};
        QTest::newRow("documents") << int(ConversionFamily::documents)
                                   << QStringList{"DOCX", "ODT", "RTF", "TXT", "HTML"}
                                   << QStringList{"En DOCX", "En ODT", "En RTF", "En TXT", "En HTML"};
        QTest::newRow("pdfs") << int(ConversionFamily::pdfs) << QStringList{"Images"}
                              << QStringList{"En images"};
        QTest::newRow("videos") << int(ConversionFamily::videos)
                                << QStringList{"MP4", "MOV", "Compresser", "Son"}
                                << QStringList{"En MP4", "En MOV", "Compresser", "Le son seul"};
        QTest::newRow("spreadsheets")
            << int(ConversionFamily::spreadsheets) << QStringList{"CSV"} << QStringList{"En CSV"};
    }
    void formatsOfEachFamily()
    {
        QFETCH(int, family);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, titles);
        const QList<ExtensionChoice> choices = extensionChoices(ConversionFamily::Case(family));
        QStringList shownLabels, shownTitles;
        QSet<qsizetype> actions;
        for (const ExtensionChoice& choice : choices) {
            shownLabels.append(choice.label);
            shownTitles.append(choice.title);
            QVERIFY(!choice.detail.isEmpty());
            // Equal actions have equal hashes, so as many different hashes as choices proves that
            // no two formats share an action. For images that is five choices and five hashes.
            actions.insert(qHash(choice.action));
            QCOMPARE(ConversionFamily::of(QStringLiteral("x.jpg")) == ConversionFamily::images, true);
        }
        QCOMPARE(shownLabels, labels);
        QCOMPARE(shownTitles, titles);
        QCOMPARE(actions.size(), choices.size()); // one distinct action per format
    }

    void formatsInEnglish()
    {
        // The language is set for the whole process. The guard brings French back even when a
        // check fails and leaves the function early; otherwise the later tests, which expect
        // French labels such as "En JPG", would fail for a reason of their own.
        QVERIFY(Translations::install(QStringLiteral("en")));
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        const QList<ExtensionChoice> images = extensionChoices(ConversionFamily::images);
        QCOMPARE(images[0].title, QStringLiteral("As JPG"));
        QCOMPARE(images[4].label, QStringLiteral("Compress"));
        QCOMPARE(images[4].title, QStringLiteral("Compress"));
        QCOMPARE(extensionChoices(ConversionFamily::documents)[1].title, QStringLiteral("As ODT"));
        QCOMPARE(extensionChoices(ConversionFamily::videos)[3].title, QStringLiteral("Sound only"));
    }

    void imagesUntilASelectionIsShown()
    {
        Shell shell;
        // The Shell has started its coordinator and set a layout, but show() was not called: what
        // is compared here is the state before any selection.
        QCOMPARE(shell->extensionChoices(), extensionChoices(ConversionFamily::images));
    }

    // ---- Rule action of each petal --------------------------------------------------------------

    void ruleActionsOfThePetals()
    {
        Shell shell;
        const CustomAction custom = shell->layout().customActions.first();
        // One entry per petal, in layout order. Positions 5 and 7 have none: the extensions petal
        // leads to a ring of formats, each with an action of its own, and renaming is no rule
        // action.
        const QList<std::optional<RuleAction>> expected{
            RuleAction::byType(),  RuleAction::byDate(), RuleAction::toSort(),       RuleAction::duplicates(),
            RuleAction::cleanUp(), std::nullopt,         RuleAction::custom(custom), std::nullopt};
        for (int petal = 0; petal < expected.size(); ++petal) {
            QCOMPARE(shell->ruleAction(petal), expected[petal]);
            // Where an action exists, looking up its petal must lead back to the same index, so
            // the two functions are each other's inverse.
            if (expected[petal])
                QCOMPARE(shell->petalIndex(*expected[petal]), std::optional<int>(petal));
        }
        // The petals run from 0 to 7, so these two calls try the first index on either side of the
        // range; both give no action instead of reading outside the list.
        QCOMPARE(shell->ruleAction(8), std::nullopt);
        QCOMPARE(shell->ruleAction(-1), std::nullopt);
        // Conversions sit in the sub-ring, so a format's action has no petal in the main ring.
        QCOMPARE(shell->petalIndex(RuleAction::convert(ConvertImages::Kind::toPNG)), std::nullopt);
        // With its item removed, the category action has no petal left. The lookup must follow the
        // layout in force, not a fixed numbering.
        PetalLayout withoutByType = shell->layout();
        withoutByType.items.removeFirst();
        shell->setLayout(withoutByType);
        QCOMPARE(shell->petalIndex(RuleAction::byType()), std::nullopt);
    }

    // ---- Every petal's outcome on a real desk ---------------------------------------------------

    void everyPetalPlannedOnARealDesk()
    {
        Shell shell;
        shell.analyse(shell.desk);
        QVERIFY(shell.analysed());

        // Reads the proposal without testing it, so an action may be passed only once the analysis
        // has given it one.
        const auto operations = [&](const RuleAction& action) {
            return shell.outcome(action).proposal->plan.operations.size();
        };
        QCOMPARE(operations(RuleAction::byType()), shell.desk.size());
        QVERIFY(operations(RuleAction::byDate()) > 0);
        QCOMPARE(operations(RuleAction::toSort()), shell.desk.size());
        // The copy of the photograph goes; clean-up adds the installer.
        QCOMPARE(operations(RuleAction::duplicates()), 1);
        QCOMPARE(operations(RuleAction::cleanUp()), 2);
        // The one file is facture-mars.pdf, the only name on the desk that contains "facture".
        QCOMPARE(operations(RuleAction::custom(shell->layout().customActions.first())), 1);
        // The desk holds mostly images: every image format was planned, JPG for the drawing alone.
        for (const ExtensionChoice& choice : extensionChoices(ConversionFamily::images))
            QVERIFY2(shell->outcomes().contains(choice.action), qPrintable(choice.label));
        QCOMPARE(operations(RuleAction::convert(ConvertImages::Kind::toJPEG)), 1);
        QVERIFY(!shell->toSortActivities().isEmpty());

        for (int petal :
             {P::byType, P::byDate, P::toSort, P::duplicates, P::cleanUp, P::extensions, P::invoices})
            QVERIFY2(shell.rosace().petals()[petal].isEnabled, qPrintable(QString::number(petal)));
        // Renaming by content is offered whatever can name the files: picking it says what is missing.
        QVERIFY(shell.rosace().petals()[P::rename].isEnabled);
    }

    void onlyThePetalsOnTheRosetteArePlannedBeyondTheRules()
    {
        Shell shell;
        // Put in place to see whether the analysis touches it. With no petal for files to sort,
        // that step is left out, and these activities must come through unchanged, as the
        // comparison at the end checks.
        const QHash<Path, ToSort::Activity> former{{shell.desk[0], {ToSort::Activity::Kind::opened, {}}}};
        shell->setToSortActivities(former);
        PetalLayout rulesOnly;
        rulesOnly.items = {PetalItem::action(PetalAction::duplicates),
                           PetalItem::action(PetalAction::byDate)};
        shell->setLayout(rulesOnly);
        shell.analyse({shell.desk[0]});
        QVERIFY(shell.analysed());
        // By category and clean-up are planned whatever the rosette holds; to sort and the formats
        // only with their petals.
        QVERIFY(shell->outcomes().contains(RuleAction::byType()));
        QVERIFY(!shell->outcomes().contains(RuleAction::toSort()));
        // Duplicates and date from the two petals, category and clean-up which are planned
        // regardless: 2 + 2 = 4, with no format among them.
        QCOMPARE(shell->outcomes().size(), 4);
        QCOMPARE(shell->toSortActivities(), former);
        // An outcome can thus exist for an action that has no petal on the rosette, so code that
        // applies outcomes must accept an empty index.
        QCOMPARE(shell->petalIndex(RuleAction::byType()), std::nullopt);
    }

    void openingTheRosetteOnAFolderPlansItsPetals()
    {
        Shell shell;
        // Takes the road of a real opening, with the coordinator listing the folder and starting
        // the analysis itself, where the other tests imitate it with show().
        QVERIFY(shell->openRosace(shell.tree.path("Bureau"), QPoint(400, 300), RosaceSource::folder));
        QVERIFY(shell->rosacePanel()->isVisible());
        QVERIFY(shell.analysed());
        QCOMPARE(shell->selection().size(), shell.desk.size());
        QCOMPARE(shell->extensionChoices(), extensionChoices(ConversionFamily::images));
        QVERIFY(shell.rosace().petals()[P::duplicates].isEnabled);
        QVERIFY(shell.rosace().petals()[P::rename].isEnabled);
        // Goes through the model, as a click would, so the link from the model's signal to the
        // coordinator is tested too.
        shell.rosace().choose(P::duplicates);
        QVERIFY(shell->preview());
        QCOMPARE(shell->preview()->operationCount(), 1);
    }

    // A file whose name is not UTF-8 lies on the desk, its name one the invoices' action would take:
    // every plan of the folder, renaming included, lists it first among the files it leaves alone,
    // the preview shows its name readably with the reason, and a run leaves it where it is.
    void aNameThatIsNotUtf8IsListedByEveryPlan()
    {
        Shell shell;
        // The byte 0xE9 begins a longer sequence in UTF-8, and the full stop after it cannot
        // continue one, so the name does not decode. The path is kept as raw bytes, the only form
        // that still names the file.
        const QByteArray garbled = shell.tree.rawFile("Bureau", "facture caf\xe9.pdf");
        const SkippedFile listed = SkippedFile::unreadable(garbled);
        // The bad byte becomes one replacement character. This text is for display: turned back
        // into bytes, it would name another file.
        QCOMPARE(listed.file, shell.tree.path("Bureau/facture caf\uFFFD.pdf"));
        QVERIFY(shell->openRosace(shell.tree.path("Bureau"), QPoint(400, 300), RosaceSource::folder));
        QVERIFY(shell.analysed());
        // The unreadable file is counted apart: seven files are in the selection and one in the
        // unreadable list, while the scope shown to the user speaks of 7 + 1 = 8 items.
        QCOMPARE(shell->selection().size(), shell.desk.size());
        QCOMPARE(shell->unreadableSelection(), QList<QByteArray>{garbled});
        QCOMPARE(shell.rosace().scope(), "Dossier Bureau, " + Wording::items(shell.desk.size() + 1));

        QList<RuleAction> expected{
            RuleAction::byType(),  RuleAction::byDate(),
            RuleAction::toSort(),  RuleAction::duplicates(),
            RuleAction::cleanUp(), RuleAction::custom(shell->layout().customActions.first())};
        for (const ExtensionChoice& choice : shell->extensionChoices())
            expected.append(choice.action);
        // Six rule actions and the five image formats make eleven outcomes. Comparing the totals
        // shows that no outcome escapes the loop below.
        QCOMPARE(shell->outcomes().size(), expected.size());
        for (const RuleAction& action : expected) {
            const std::optional<Proposal>& proposal = shell.outcome(action).proposal;
            QVERIFY2(proposal && !proposal->skipped.isEmpty() && proposal->skipped.first() == listed,
                     qPrintable(QString::number(int(action.kind()))));
            // Listed once, not once per step that meets the file: the check above only tells that
            // it comes first.
            QCOMPARE(proposal->skipped.count(listed), 1);
        }

        const auto firstIgnored = [&] {
            // An empty list gives an empty row, so a missing entry fails the comparison with a
            // readable message instead of reading past the end.
            const PlanPreviewContent& content = shell->preview()->content();
            return content.ignored.isEmpty() ? PlanPreviewContent::IgnoredRow{} : content.ignored.first();
        };
        const PlanPreviewContent::IgnoredRow row{
            0, "facture caf\uFFFD.pdf", "Nom illisible (pas de l'UTF-8)", {}};
        // A name supplied in advance for the drawing, so that the rename petal has something to
        // propose and its preview is open as soon as the petal is chosen.
        shell->setRenameNames(QHash<QString, QString>{{shell.desk[0], QStringLiteral("Dessin rouge")}});
        shell->choosePetal(P::rename);
        QVERIFY(shell->preview());
        QCOMPARE(firstIgnored(), row);
        shell->closePreview();

        shell->choosePetal(P::byType);
        QVERIFY(shell->preview());
        QCOMPARE(firstIgnored(), row);
        QCOMPARE(shell->preview()->content().subtitle,
                 Wording::items(shell.desk.size() + 1) + " dans Bureau");
        // The title counts eight items but the plan moves seven: the unreadable one is in the
        // ignored rows and has no operation.
        QCOMPARE(shell->preview()->operationCount(), shell.desk.size());
        shell->startRun();
        // The run goes on in the background, and the coordinator holds it until it is over. The
        // files may be checked only after that.
        QTRY_VERIFY_WITH_TIMEOUT(!shell->run(), 20000);
        QVERIFY(!QFile::exists(shell.desk[0]));
        // Asks the system with the original bytes, since a QString cannot spell this name. lstat
        // returning 0 means that the file is still at its old path.
        struct stat status;
        QCOMPARE(::lstat(garbled.constData(), &status), 0);
    }

    // The run does what the preview showed: a file it lists that became a folder before Valider
    // stays where it is (the rosette tidies no folder), counted among the items that did not move.
    void aFileBecomeAFolderSinceThePreviewStays()
    {
        Shell shell;
        QVERIFY(shell->openRosace(shell.tree.path("Bureau"), QPoint(400, 300), RosaceSource::folder));
        QVERIFY(shell.analysed());
        shell->choosePetal(P::byType);
        QVERIFY(shell->preview());
        QCOMPARE(shell->preview()->operationCount(), shell.desk.size());
        const QString drawing = shell.tree.path("Bureau/dessin.png");
        // The swap has to come after the preview has been built and before the run starts: the
        // plan still lists dessin.png as a file, while the disk now has a folder of that name with
        // a file in it.
        QVERIFY(QFile::remove(drawing));
        shell.tree.file("Bureau/dessin.png/dedans.txt", "x");
        shell->startRun();
        QTRY_VERIFY_WITH_TIMEOUT(!shell->run(), 20000);
        QCOMPARE(QFileInfo(drawing).isDir(), true);
        QCOMPARE(QDir(drawing).entryList(QDir::Files), QStringList{"dedans.txt"});
        QVERIFY(!QFileInfo::exists(shell.tree.path("Bureau/Images/dessin.png")));
        const auto* toast = qobject_cast<ToastView*>(shell->toastPanel()->content());
        QVERIFY(toast);
        // Of the seven operations six succeed and one does not, its reason being a source that
        // changed since the plan. The toast must show both counts, not just report a success.
        QCOMPARE(toast->content(),
                 ToastContent::tidied(shell.desk.size() - 1, 1, {FailureReason::Kind::sourceChanged}));
    }

    void emptyAndRefusedPlansGreyTheirPetals()
    {
        FakeFileStatusReader statuses; // the real disk until told otherwise; outlives the analyses
        Shell shell;
        const QStringList unique{shell.desk[0], shell.desk[1]}; // the drawing and the invoice
        // Shown without an analysis, so that the petal can be highlighted and its reason noted
        // while it is still enabled.
        shell.show(unique);
        shell.rosace().setHighlighted(P::duplicates);
        const QString reason = shell.rosace().petals()[P::duplicates].unavailableReason;
        shell->analyseOutcomes(unique);
        QVERIFY(shell.analysed());
        // An empty plan is still a proposal, not a refusal: the outcome exists and holds no
        // operation. Both cases grey the petal, and the second half of the test covers the other
        // one.
        QVERIFY(shell.outcome(RuleAction::duplicates()).proposal->plan.operations.isEmpty());
        QVERIFY(!shell.rosace().petals()[P::duplicates].isEnabled);
        // Greying changes only the enabled state; the explanation is the one the petal was given
        // when the selection was shown.
        QCOMPARE(shell.rosace().petals()[P::duplicates].unavailableReason, reason);
        // A petal that greys loses the highlight, or Return would be aimed at a choice that cannot
        // be made.
        QCOMPARE(shell.rosace().highlighted(), std::nullopt);
        QVERIFY(shell.rosace().petals()[P::byType].isEnabled);

        // The folder goes from under the selection between the planning, which still sees its files,
        // and the validation: every plan is refused as a whole.
        for (const QString& file : shell.desk)
            statuses.replaced.insert(file, *platform::LinuxFileStatusReader().status(file));
        // Only after the loop above: it reads each status from the real disk and dereferences the
        // result unchecked, so the files must still exist then.
        QVERIFY(QDir(shell.tree.path("Bureau")).removeRecursively());
        shell.analyse(shell.desk);
        QVERIFY(shell.analysed());
        QVERIFY(shell.outcome(RuleAction::byType()).isRefused());
        for (int petal : {P::byType, P::byDate, P::toSort, P::duplicates, P::cleanUp, P::invoices})
            QVERIFY2(!shell.rosace().petals()[petal].isEnabled, qPrintable(QString::number(petal)));
        // A refused plan opens no preview. The status line says why, and the rosette stays on
        // screen so that another petal can be chosen.
        shell->choosePetal(P::byType);
        QCOMPARE(shell.rosace().scope(), PetalChoice::cannotTidy());
        QVERIFY(!shell->preview());
        QVERIFY(shell->rosacePanel()->isVisible());
    }

    void resultsOfAnEarlierSelectionAreDropped()
    {
        Shell shell;
        // The selection changes while the desk is still being planned.
        shell.analyse(shell.desk);
        // Copied before the second analysis takes its place in the coordinator. The copy shares
        // the state of the original, so the cancellation shows through it.
        const Task first = *shell->analysis();
        const QStringList drawing{shell.desk[0]};
        shell.analyse(drawing);
        QVERIFY(first.isCancelled());
        QVERIFY(shell.analysed());
        QTest::qWait(200); // anything the first analysis still sends arrives by now
        for (const Outcome& outcome : shell->outcomes())
            for (const FileOperation& operation : outcome.proposal->plan.operations)
                QCOMPARE(operation.source, drawing.first());
        // A file alone has no twin. A count of 1 here would be the photograph's copy, left over
        // from the planning of the whole desk.
        QCOMPARE(shell.outcome(RuleAction::duplicates()).proposal->plan.operations.size(), 0);

        // A result carrying an older generation changes nothing.
        const QHash<RuleAction, Outcome> before = shell->outcomes();
        // Carries the generation before the current one, as a late result from a cancelled
        // analysis would. The generation is what rejects results already on their way when
        // cancelling came too late to stop them.
        shell->applyOutcome(std::nullopt, RuleAction::byType(), shell->analysisGeneration() - 1);
        QCOMPARE(shell->outcomes(), before);
        QVERIFY(shell.rosace().petals()[P::byType].isEnabled);
    }

    void cancelledDuringTheDuplicateScan()
    {
        Shell shell;
        // Large twins keep the scan busy long enough to stop it there.
        QByteArray big(64 << 20, 'q');
        // Both files hold the same 64 << 20 = 67,108,864 bytes, so neither their size nor their
        // first bytes tell them apart and the scan has to read on.
        shell.tree.file("Gros/a.bin", big);
        shell.tree.file("Gros/b.bin", big);
        const QStringList files{shell.tree.path("Gros/a.bin"), shell.tree.path("Gros/b.bin")};
        shell.analyse(files);
        // The outcome for files to sort is stored before the duplicates are looked for, so its
        // arrival marks the moment when cancelling hits the scan and not an earlier step.
        QVERIFY(QTest::qWaitFor([&] { return shell->outcomes().contains(RuleAction::toSort()); }, 10000));
        shell->analysis()->cancel();
        // Leaves time for an outcome sent despite the cancellation to arrive. Checked at once, the
        // two absences below would hold even if cancelling did nothing.
        QTest::qWait(1500);
        QVERIFY(!shell->outcomes().contains(RuleAction::duplicates()));
        QVERIFY(!shell->outcomes().contains(RuleAction::cleanUp()));
    }

    // ---- Choosing a petal -----------------------------------------------------------------------

    void previewOfEachRuleAction_data()
    {
        QTest::addColumn<int>("petal");
        QTest::addColumn<QString>("fileInPreview");
        // The cast is needed because the column is declared as int, and Qt Test checks that each
        // value streamed into a row has exactly the type of its column.
        QTest::newRow("by type") << int(P::byType) << "dessin.png";
        QTest::newRow("by date") << int(P::byDate) << "dessin.png";
        QTest::newRow("to sort") << int(P::toSort) << "notes.txt";
        QTest::newRow("duplicates") << int(P::duplicates) << "photo (copie).jpg";
        // The installer is what sets clean-up apart: the photograph's copy is in the duplicates
        // plan as well, so finding it would not prove which plan is shown.
        QTest::newRow("clean-up") << int(P::cleanUp) << "outil.deb";
        QTest::newRow("custom action") << int(P::invoices) << "facture-mars.pdf";
    }
    void previewOfEachRuleAction()
    {
        QFETCH(int, petal);
        QFETCH(QString, fileInPreview);
        Shell shell;
        shell.analyse(shell.desk);
        QVERIFY(shell.analysed());
        shell.rosace().choose(petal);

        PlanPreviewModel* preview = shell->preview();
        QVERIFY(preview);
        QCOMPARE(shell->previewAction(), shell->ruleAction(petal));
        QCOMPARE(preview->content().title, shell.rosace().petals()[petal].label);
        QCOMPARE(preview->content().plan, shell.outcome(*shell->ruleAction(petal)).proposal->plan);
        bool listed = false;
        // Any row will do, as the order of rows and the sections they stand under are not what
        // this test checks.
        for (const PlanPreviewContent::Row& row : preview->rows())
            listed = listed || row.name == fileInPreview;
        QVERIFY(listed);
        QVERIFY(shell->previewPanel()->isVisible());
        // The rosette goes once the preview has the keyboard.
        QTRY_VERIFY(!shell->rosacePanel()->isVisible());
        QCOMPARE(shell->pendingChoice(), std::nullopt);
        // Centred on the screen.
        const QRect area = shell->previewPanel()->screen()->availableGeometry();
        // One pixel of slack, because the centre of a QRect is rounded to whole pixels and an even
        // and an odd width round differently.
        QVERIFY(qAbs(shell->previewPanel()->geometry().center().x() - area.center().x()) <= 1);
    }

    void aPetalChosenBeforeItsOutcome()
    {
        Shell shell;
        shell.show(shell.desk);
        shell.rosace().choose(P::duplicates);
        // No outcome exists yet, so the choice is remembered by its index and the rosette shows
        // that work is going on. The outcome that arrives later finds this index and opens the
        // preview.
        QCOMPARE(shell->pendingChoice(), std::optional<int>(int(P::duplicates)));
        QCOMPARE(shell.rosace().work(), std::optional(RosaceModel::Work::running()));
        QVERIFY(!shell->preview());
        shell->analyseOutcomes(shell.desk);
        QVERIFY(QTest::qWaitFor([&] { return shell->preview() != nullptr; }, 30000));
        QCOMPARE(shell->previewAction(), std::optional(RuleAction::duplicates()));
        QCOMPARE(shell->pendingChoice(), std::nullopt);

        // With the rosette closed and nothing going on behind it, an outcome opens nothing.
        Shell closed;
        closed.show(closed.desk);
        closed.rosace().choose(P::byType);
        // The pending choice is made and the rosette hidden before the analysis starts. When the
        // outcome comes it must find nobody waiting: no preview opens, and the choice is forgotten
        // so that it cannot open one later.
        closed->rosacePanel()->hide();
        closed->analyseOutcomes(closed.desk);
        QVERIFY(closed.analysed());
        QVERIFY(!closed->preview());
        QCOMPARE(closed->pendingChoice(), std::nullopt);
    }

    void choicesInTheRosetteAreReported()
    {
        RunShell shell;
        QList<RosacePetal> petals = shell->rosace()->petals();
        // No analysis runs in this test, so the petals are enabled by hand to make the choice
        // below count.
        for (RosacePetal& petal : petals)
            petal.isEnabled = true;
        shell->rosace()->setPetals(petals);
        shell->rosace()->choose(1);
        const auto chosen = [&] {
            return shell.signalNames().count(QStringLiteral("Quorvane.Rosace.petalChosen"));
        };
        // One report for the choice made in the rosette. The count must still be 1 at the end,
        // after a call that serves a waiting choice and one with an index out of range.
        QCOMPARE(chosen(), 1);
        QCOMPARE(shell.analytics.parameters.last().value(QStringLiteral("petal")), QStringLiteral("byDate"));
        // A choice served once its plan arrives, and an index beyond the petals, are not reported.
        shell->choosePetal(1);
        shell->reportPetalChosen(40);
        QCOMPARE(chosen(), 1);
    }

    void toSortNotes()
    {
        Shell shell;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString recent = shell.desk[0], old = shell.desk[1], future = shell.desk[2],
                      unknown = shell.desk[3];
        // Three cases with a date and, by omission, one without: arrived 3 days ago, opened 45
        // days ago, and arrived 2 days in the future, as a wrong clock may give. The fourth file
        // has no activity at all.
        shell->setToSortActivities({
            {recent, {ToSort::Activity::Kind::arrived, now.addDays(-3)}},
            {old, {ToSort::Activity::Kind::opened, now.addDays(-45)}},
            {future, {ToSort::Activity::Kind::arrived, now.addDays(2)}},
        });
        QList<FileOperation> operations;
        for (const QString& file : {recent, old, future, unknown})
            operations.append(FileOperation::move(file, shell.tree.path("Bureau/À trier/x")));
        const QHash<Path, RowNote> notes = shell->toSortNotes(operations);
        // Four operations but three notes, as a file with no known activity gets none. The recent
        // and the future arrival are marked to be checked; the file opened 45 days ago has a
        // reason and no mark.
        QCOMPARE(notes.size(), 3);
        QCOMPARE(notes[recent].confidence, std::optional(Confidence::toCheck));
        QVERIFY(notes[recent].reason->startsWith(QStringLiteral("Arrivé ")));
        QCOMPARE(notes[old].confidence, std::nullopt);
        QVERIFY(notes[old].reason->startsWith(QStringLiteral("Ouvert ")));
        QCOMPARE(notes[future].confidence, std::optional(Confidence::toCheck));
        QVERIFY(!notes.contains(unknown));
    }

    void offlineLeavesOnlineOnlyFilesOut()
    {
        // Declared before the Shell, hence destroyed after it, since the coordinator's analyses
        // still consult it.
        FakeFileStatusReader statuses;
        Shell shell;
        // Files straight in the home folder, which a sync service keeps: the photograph's contents
        // are online only, and filing it into the Pictures folder would download it.
        TempTree home;
        // HOME belongs to the process, so the former value is saved and the guard restores it on
        // every way out, a failed check included.
        const QByteArray formerHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", formerHome); });
        const QString photo = home.path("photo.jpg");
        QVERIFY(QFile::copy(shell.tree.path("Bureau/photo.jpg"), photo));
        const QString drawing = home.file("dessin.png", encodedImage(quadrants(16, 16), "png"));
        statuses.dataless.insert(photo);
        const QStringList files{photo, drawing};
        shell.analyse(files);
        QVERIFY(shell.analysed());
        const Plan planned = shell.outcome(RuleAction::byType()).proposal->plan;
        const auto moves = [](const Plan& plan, const QString& file) {
            return std::count_if(plan.operations.cbegin(), plan.operations.cend(),
                                 [&](const FileOperation& operation) { return operation.source == file; });
        };
        // Planning keeps the online-only photograph: 1 operation for it, 1 for the drawing. The
        // connection is looked at when the petal is chosen, not here, so a change between the two
        // still counts.
        QCOMPARE(moves(planned, photo), 1);
        QCOMPARE(planned.operations.size(), 2);

        // Online: the plan as planned.
        shell->choosePetal(P::byType);
        QCOMPARE(shell->preview()->content().plan, planned);

        // Offline at the moment of the choice: the photograph is set aside, the rest stays.
        shell.connectivity.setOnline(false);
        shell->choosePetal(P::byType);
        // Refers to the content of the preview now open and is good only until the next choice
        // replaces that preview, as the conversion below does.
        const PlanPreviewContent& offline = shell->preview()->content();
        QCOMPARE(moves(offline.plan, photo), 0);
        QCOMPARE(moves(offline.plan, drawing), 1);
        QCOMPARE(offline.ignored.size(), 1);
        QCOMPARE(offline.ignored.first().file, photo);

        // A conversion plan is shown as planned (its builder already leaves online-only files out).
        shell->chooseConversion(1); // PNG
        // The connection is still off, yet the preview equals the plan, so the filtering applied
        // to the rule actions is not applied a second time to conversions.
        QCOMPARE(shell->preview()->content().plan,
                 shell.outcome(RuleAction::convert(ConvertImages::Kind::toPNG)).proposal->plan);
    }

    // ---- The format sub-ring --------------------------------------------------------------------

    void formatSubRingOfEachFamily_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("officeInstalled");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("reason");
        // Expected even on enabled formats: each one carries its explanation from the start, ready
        // for the moment when an outcome greys it.
        const QString nothing = PetalChoice::nothingToConvert();
        QTest::newRow("images") << "Bureau/dessin.png" << true
                                << QStringList{"JPG", "PNG", "HEIC", "PDF", "Compresser"} << true << nothing;
        QTest::newRow("documents") << "Bureau/notes.txt" << true
                                   << QStringList{"DOCX", "ODT", "RTF", "TXT", "HTML"} << true << nothing;
        QTest::newRow("documents without LibreOffice")
            << "Bureau/notes.txt" << false << QStringList{"DOCX", "ODT", "RTF", "TXT", "HTML"} << false
            << PetalChoice::officeMissing();
        // LibreOffice is set as missing here and the format stays enabled: turning a PDF into
        // images does not need it.
        QTest::newRow("PDF") << "Bureau/facture-mars.pdf" << false << QStringList{"Images"} << true
                             << nothing;
        QTest::newRow("workbook") << "Bureau/tableau.xlsx" << true << QStringList{"CSV"} << true << nothing;
        // No such file is on the desk. The row still works because showing a selection chooses the
        // family by name and no analysis is started.
        QTest::newRow("video") << "Bureau/clip.mp4" << true << QStringList{"MP4", "MOV", "Compresser", "Son"}
                               << true << nothing;
    }
    void formatSubRingOfEachFamily()
    {
        QFETCH(QString, file);
        QFETCH(bool, officeInstalled);
        QFETCH(QStringList, labels);
        QFETCH(bool, enabled);
        QFETCH(QString, reason);
        Shell shell;
        // Set before show(), early enough for the ring opened below to see it.
        shell.officeInstalled = officeInstalled;
        shell.show({shell.tree.path(file)});
        shell.rosace().setGroupPetal(P::extensions);
        shell.rosace().openGroup();

        const std::optional<RosaceModel::SubRing> ring = shell.rosace().subRing();
        QVERIFY(ring);
        QCOMPARE(ring->parent, int(P::extensions));
        QCOMPARE(ring->prompt, PetalChoice::formatPrompt());
        QStringList shown;
        for (const RosacePetal& petal : ring->petals) {
            shown.append(petal.label);
            QCOMPARE(petal.isEnabled, enabled);
            QCOMPARE(petal.unavailableReason, reason);
            QCOMPARE(petal.symbol, QStringLiteral("doc"));
        }
        QCOMPARE(shown, labels);
        // The ring is announced with its name and its formats, beginning with the first, for
        // example "Extensions : JPG".
        QVERIFY(shell.announcer.texts().last().startsWith(QStringLiteral("Extensions : ") + labels.first()));
        // A second opening keeps the ring as it is.
        shell.rosace().modifySubRing([](RosaceModel::SubRing& open) { open.highlighted = 0; });
        shell->openFormatChooser();
        QCOMPARE(shell.rosace().subRing()->highlighted, std::optional<int>(0));
    }

    void choosingAFormat()
    {
        Shell shell;
        const QStringList drawing{shell.tree.path("Bureau/dessin.png")};
        shell.show(drawing);
        shell->openFormatChooser();
        // Chosen before its outcome: waits, then previews.
        shell.rosace().chooseSub(0);
        // Choosing a format closes the ring at once, and the index is kept apart from the pending
        // petal, as the two count in different lists.
        QCOMPARE(shell->pendingConversion(), std::optional<int>(0));
        QCOMPARE(shell.rosace().subRing(), std::nullopt);
        shell->analyseOutcomes(drawing);
        QVERIFY(QTest::qWaitFor([&] { return shell->preview() != nullptr; }, 30000));
        QCOMPARE(shell->preview()->content().title, QStringLiteral("En JPG"));
        QCOMPARE(shell->preview()->content().summary,
                 std::optional<QString>(QStringLiteral("Une copie en JPG")));
        QCOMPARE(shell->previewAction(), std::optional(RuleAction::convert(ConvertImages::Kind::toJPEG)));
        // The preview opened on the first format's outcome while others were still being planned.
        // The analysis is left to finish before the selection is shown again.
        QVERIFY(shell.analysed());

        // The PNG already is a PNG: its format greys in the open ring, losing the highlight.
        shell.show(drawing);
        shell->openFormatChooser();
        // Highlights PNG, index 1, before the outcomes arrive, to see the highlight dropped when
        // that format greys. JPG, index 0, has a file to convert and stays enabled.
        shell.rosace().modifySubRing([](RosaceModel::SubRing& open) { open.highlighted = 1; });
        shell->analyseOutcomes(drawing);
        QVERIFY(shell.analysed());
        QVERIFY(shell.rosace().subRing()->petals[0].isEnabled);
        QVERIFY(!shell.rosace().subRing()->petals[1].isEnabled);
        QCOMPARE(shell.rosace().subRing()->highlighted, std::nullopt);

        // A refused conversion says so in the status line.
        shell->storeOutcome(RuleAction::convert(ConvertImages::Kind::toPDF), Outcome::refused());
        // Index 3 is PDF, the format just stored as refused. The outcome is put in by hand because
        // no file on this desk makes that conversion fail.
        shell->chooseConversion(3);
        QCOMPARE(shell.rosace().scope(), PetalChoice::cannotConvert());
        shell->chooseConversion(9); // out of range: nothing
    }

    // ---- Keys -----------------------------------------------------------------------------------

    void rosetteKeys_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("withRing");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("chosen");    // main petal chosen, -1 none
        QTest::addColumn<int>("subChosen"); // format chosen, -1 none
        QTest::addColumn<int>("highlight"); // after the key, -1 none; starts on petal 1
        QTest::addColumn<bool>("ringAfter");
        QTest::addColumn<bool>("visibleAfter");
        // Held as int since the column is one, and a Qt flag streamed as it is would not match its
        // type.
        const int none = Qt::NoModifier, alt = Qt::AltModifier, ctrl = Qt::ControlModifier;
        // code, modifiers, text, repeat, ring | handled, chosen, sub, highlight, ring after, visible
        QTest::newRow("digit 3") << int(Qt::Key_3) << none << "3" << false << false << true << 2 << -1 << 1
                                 << false << true;
        QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5" << false << false
                                  << true << 4 << -1 << 1 << false << true;
        // With Alt the event has no text, so the digit must come from the key code: 2 gives index
        // 1.
        QTest::newRow("digit with Alt")
            << int(Qt::Key_2) << alt << "" << false << false << true << 1 << -1 << 1 << false << true;
        // The ring has five formats, so 8 matches none. The key is still taken, and it does not
        // fall through to petal 8 of the main ring behind.
        QTest::newRow("digit past the petals")
            << int(Qt::Key_8) << none << "8" << false << true << true << -1 << -1 << 1 << true << true;
        // While the ring is open digits count its formats: 2 selects index 1, PNG, and the ring
        // closes.
        QTest::newRow("digit in the ring")
            << int(Qt::Key_2) << none << "2" << false << true << true << -1 << 1 << 1 << false << true;
        // The test greys renaming, index 7, so the key is taken but chooses nothing.
        QTest::newRow("digit on a greyed petal")
            << int(Qt::Key_8) << none << "8" << false << false << true << -1 << -1 << 1 << false << true;
        // A repeat is swallowed, so a digit kept down chooses once.
        QTest::newRow("held digit") << int(Qt::Key_3) << none << "3" << true << false << true << -1 << -1 << 1
                                    << false << true;
        QTest::newRow("Ctrl digit") << int(Qt::Key_3) << ctrl << "" << false << false << false << -1 << -1
                                    << 1 << false << true;
        // Compare with the row above: the first press with Ctrl is left to others, but its repeats
        // are swallowed, as the test for repeats comes before the one for modifiers.
        QTest::newRow("held Ctrl key")
            << int(Qt::Key_3) << ctrl << "" << true << false << true << -1 << -1 << 1 << false << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << "\r" << false << false << true << 1 << -1
                                << 1 << false << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << false << false
                               << true << 1 << -1 << 1 << false << true;
        // Moves the highlight from petal 1 to 2; Up in the next row moves it back to 0. Neither
        // chooses anything.
        QTest::newRow("Right") << int(Qt::Key_Right) << none << "" << false << false << true << -1 << -1 << 2
                               << false << true;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << "" << false << false << true << -1 << -1 << 0
                            << false << true;
        QTest::newRow("Backspace with a ring") << int(Qt::Key_Backspace) << none << "" << false << true
                                               << true << -1 << -1 << 1 << false << true;
        // Backspace is only a way back from the ring. With none open it is reported as not
        // handled.
        QTest::newRow("Backspace without a ring") << int(Qt::Key_Backspace) << none << "" << false << false
                                                  << false << -1 << -1 << 1 << false << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "" << false << false << true << -1 << -1
                                << 1 << false << false;
        // Alt is accepted with digits, not with letters, which the handler leaves to others.
        QTest::newRow("letter with Alt")
            << int(Qt::Key_F) << alt << "f" << false << false << false << -1 << -1 << 1 << false << true;
    }
    void rosetteKeys()
    {
        QFETCH(int, code);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, withRing);
        QFETCH(bool, handled);
        QFETCH(int, chosen);
        QFETCH(int, subChosen);
        QFETCH(int, highlight);
        QFETCH(bool, ringAfter);
        QFETCH(bool, visibleAfter);
        Shell shell;
        shell.show(shell.desk);
        shell.rosace().modifyPetal(P::rename, [](RosacePetal& petal) { petal.isEnabled = false; });
        shell.rosace().setHighlighted(1);
        if (withRing) {
            shell->openFormatChooser();
            // Gives Backspace something to forget: closing the ring must also drop a format chosen
            // and still waiting, or its preview would open afterwards.
            shell->setPendingConversion(0);
        }
        // The spies are set up after the rosette is prepared, so they record only what the key
        // itself causes.
        QSignalSpy petals(&shell.rosace(), &RosaceModel::petalChosen);
        QSignalSpy formats(&shell.rosace(), &RosaceModel::subPetalChosen);
        QKeyEvent event = key(code, Qt::KeyboardModifiers(modifiers), text, autoRepeat);
        QCOMPARE(shell->handleRosaceKey(&event), handled);
        // No signal becomes -1, the value for none in the rows; otherwise the first argument of
        // the first signal is the index chosen.
        QCOMPARE(petals.isEmpty() ? -1 : petals.first().first().toInt(), chosen);
        QCOMPARE(formats.isEmpty() ? -1 : formats.first().first().toInt(), subChosen);
        QCOMPARE(shell.rosace().highlighted().value_or(-1), highlight);
        QCOMPARE(shell.rosace().subRing().has_value(), ringAfter);
        QCOMPARE(shell->rosacePanel()->isVisible(), visibleAfter);
        if (code == Qt::Key_Backspace && withRing)
            QCOMPARE(shell->pendingConversion(), std::nullopt);
    }

    void previewKeys()
    {
        Shell shell;
        shell.analyse(shell.desk);
        QVERIFY(shell.analysed());
        QKeyEvent ret = key(Qt::Key_Return);
        // Without a preview the key is not taken, and the same event is used again at the end,
        // where it runs the plan.
        QVERIFY(!shell->handlePreviewKey(&ret)); // no preview yet
        shell->choosePetal(P::byType);
        PlanPreviewModel* preview = shell->preview();
        QVERIFY(preview);
        QSignalSpy validated(preview, &PlanPreviewModel::validated);
        QSignalSpy closing(preview, &PlanPreviewModel::closeRequested);

        QKeyEvent down = key(Qt::Key_Down);
        // The first Down puts the focus on a row and announces it. Movement is the one thing that
        // repeats while a key is held, as the next press shows.
        QVERIFY(shell->handlePreviewKey(&down));
        QVERIFY(preview->focus());
        QVERIFY(!shell.announcer.texts().isEmpty());
        const auto focused = preview->focus();
        QKeyEvent heldDown = key(Qt::Key_Down, Qt::NoModifier, {}, true);
        QVERIFY(shell->handlePreviewKey(&heldDown));
        QVERIFY(preview->focus() != focused); // a held Down keeps moving

        QKeyEvent space = key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(shell->handlePreviewKey(&space));
        // Counted after the first Space has changed the focused box. A repeat that acted would
        // change it back and the count would differ.
        const qint64 checked = preview->checkedCount();
        QKeyEvent heldSpace = key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QVERIFY(shell->handlePreviewKey(&heldSpace));
        QCOMPARE(preview->checkedCount(), checked); // a held Space acts once
        // Taken but without effect: a Return kept down since the petal was chosen must not
        // validate a plan nobody has had time to read.
        QKeyEvent heldReturn = key(Qt::Key_Return, Qt::NoModifier, {}, true);
        QVERIFY(shell->handlePreviewKey(&heldReturn));
        QCOMPARE(validated.size(), 0);

        QKeyEvent letter = key(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QVERIFY(!shell->handlePreviewKey(&letter));

        shell->quickLookPanel()->show();
        QKeyEvent ctrlY = key(Qt::Key_Y, Qt::ControlModifier);
        // Quick Look was opened directly on its panel above, so this checks the closing half of
        // the shortcut only.
        QVERIFY(shell->handlePreviewKey(&ctrlY));
        QVERIFY(!shell->quickLookPanel()->isVisible());

        // Escape closes Quick Look first, then the preview.
        shell->quickLookPanel()->show();
        QKeyEvent escape = key(Qt::Key_Escape);
        QVERIFY(shell->handlePreviewKey(&escape));
        QVERIFY(!shell->quickLookPanel()->isVisible());
        QCOMPARE(closing.size(), 0);
        // The same event sent twice: the first closed Quick Look and left the preview, the second
        // reaches the preview, since nothing lies over it any more.
        QVERIFY(shell->handlePreviewKey(&escape));
        QCOMPARE(closing.size(), 1);
        QVERIFY(!shell->preview()); // back to the rosette
        QVERIFY(shell->rosacePanel()->isVisible());

        // Return runs the checked plan.
        shell->choosePetal(P::byType);
        // Choosing the petal again made a new preview model, so it needs its own spy; those set up
        // earlier watch the former one.
        QSignalSpy run(shell->preview(), &PlanPreviewModel::validated);
        QVERIFY(shell->handlePreviewKey(&ret));
        QCOMPARE(run.size(), 1);
        // The preview goes as soon as the plan is validated, while the files are still being
        // moved. The change in the history tells that the run is over.
        QVERIFY(!shell->preview());
        QVERIFY(QTest::qWaitFor([&] { return shell->historyChanges() == 1; }, 30000));
        QVERIFY(QFile::exists(shell.tree.path("Bureau/Images/dessin.png")));
    }

    void previewLosingTheKeyboard_data()
    {
        // What comes once the preview has had the keyboard, in this order: "qt" Qt telling that the
        // preview is no longer active with no window of ours taking the keyboard, "desktop" the
        // desktop naming another application's window active, "ours" another window of ours taking
        // the keyboard (the main window), "own" a dialog the preview opened over itself taking it,
        // "closed" that window closing.
        QTest::addColumn<QStringList>("news");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Qt's news, then the desktop's") << QStringList{"qt", "desktop"} << true;
        QTest::newRow("the desktop's news, then Qt's") << QStringList{"desktop", "qt"} << true;
        QTest::newRow("the keyboard nowhere, no desktop's news") << QStringList{"qt"} << false;
        QTest::newRow("taken by our main window") << QStringList{"ours"} << true;
        QTest::newRow("lent to a dialog of its own") << QStringList{"own"} << false;
        QTest::newRow("lent to a dialog of its own that closed, then the desktop's news")
            << QStringList{"own", "closed", "desktop"} << true;
    }

    // The preview goes once it has lost the keyboard to another application or to a window of ours
    // it did not open, whichever of Qt's news and the desktop's comes first; focus that merely left
    // it for no window (focus following the pointer onto the desktop) keeps it, and so does a dialog
    // of its own that has the keyboard meanwhile.
    void previewLosingTheKeyboard()
    {
        QFETCH(QStringList, news);
        QFETCH(bool, closes);
        Shell shell;
        // The base class serves as the fake: the test emits its signals by hand, in the order each
        // row asks for.
        platform::ActiveWindowWatcher activeWindows;
        ShellBackends backends;
        backends.settings = &shell.settings;
        backends.journalPath = shell.tree.path("Quorvane/journal.sqlite");
        backends.activeWindows = &activeWindows;
        // The Shell's own coordinator has no watcher, so another takes its place, with the same
        // settings and journal. What the constructor did, starting it and setting the layout, is
        // therefore done again here.
        shell.coordinator = std::make_unique<Coordinator>(backends);
        shell->start();
        shell->setLayout(everyKindOfPetal(shell.tree.path("Factures")));
        shell.analyse(shell.desk);
        QVERIFY(shell.analysed());
        shell->choosePetal(P::byDate);
        QVERIFY(shell->preview());

        // The desktop focusing another window while the keyboard is still on its way to the preview
        // (the one the user typed in before the rosette): no loss, the preview stays.
        QVERIFY(!shell->previewPanel()->isActiveWindow());
        emit activeWindows.otherApplicationActivated(false);
        QVERIFY(shell->preview());
        // Waits until the preview really has the keyboard. Before that point news of another
        // application does not count as a loss, which the lines above check.
        QTRY_VERIFY(shell->previewPanel()->isActiveWindow());
        emit activeWindows.activeWindowChanged(); // the preview's, by the desktop's word
        // Starts a second analysis so that one is under way when the preview closes. Its task is
        // copied here and asked at the end whether it was cancelled.
        shell->analyseOutcomes(shell.desk);
        const Task analysis = *shell->analysis();

        QWidget mainWindow;
        // A guarded pointer, because the preview's own dialog is a child of its content and is
        // deleted with it; the pointer then turns null by itself.
        QPointer<QWidget> elsewhere;
        for (const QString& piece : news) {
            // Checked before each piece of news, so in the rows with several pieces the preview
            // must survive all but the last.
            QVERIFY(shell->preview());
            if (piece == "qt") {
                QApplication::setActiveWindow(nullptr);
                QVERIFY(!shell->previewPanel()->isActiveWindow());
            } else if (piece == "desktop") {
                emit activeWindows.activeWindowChanged();
                emit activeWindows.otherApplicationActivated(false);
            } else if (piece == "ours" || piece == "own") {
                // A dialog of the preview's goes with its content.
                elsewhere =
                    piece == "own" ? new QWidget(shell->previewPanel()->content(), Qt::Dialog) : &mainWindow;
                elsewhere->show();
                elsewhere->activateWindow();
                QTRY_VERIFY(elsewhere->isActiveWindow());
            } else {
                elsewhere->hide();
            }
        }
        // Delivers what was queued by the last piece of news, so that a closing put off to the
        // event loop has happened before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(!shell->preview(), closes);
        QCOMPARE(shell->previewPanel()->isVisible(), !closes);
        if (closes) {
            // Closed without the rosette shown again; the analysis stops.
            QVERIFY(!shell->rosacePanel()->isVisible());
            QVERIFY(analysis.isCancelled());
            // The action outlives the preview it belonged to, so it cannot be used to tell whether
            // a preview is open.
            QCOMPARE(shell->previewAction(), std::optional(RuleAction::byDate()));
        }
    }

    // Where nobody says which window is active, any loss of the keyboard closes the preview.
    void previewLosingTheKeyboardUnwatched()
    {
        Shell unwatched;
        unwatched.analyse(unwatched.desk);
        QVERIFY(unwatched.analysed());
        unwatched->choosePetal(P::byDate);
        QVERIFY(unwatched->preview());
        QTRY_VERIFY(unwatched->previewPanel()->isActiveWindow());
        // The preview is expected gone on the very next line, with no events handled in between:
        // with no watcher to wait for, Qt's word is enough.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!unwatched->preview());
    }

    // ---- Pictures -------------------------------------------------------------------------------

    void renderedRosetteAndPreview()
    {
        Shell shell;
        QList<QString> files = shell.desk;
        files.removeOne(shell.tree.path("Bureau/outil.deb"));
        files.removeOne(shell.tree.path("Bureau/photo (copie).jpg")); // no duplicates left: greyed
        shell.analyse(files);
        QVERIFY(shell.analysed());
        shell.rosace().setHighlighted(P::byType);
        auto* view = qobject_cast<RosaceView*>(shell->rosacePanel()->content());
        QVERIFY(view);
        // Makes sure that the picture shows what it is meant to, a greyed petal among enabled
        // ones, before it is saved.
        QVERIFY(!shell.rosace().petals()[P::duplicates].isEnabled);
        QVERIFY(render(view).save(outputPath(QStringLiteral("petals-rosette-outcomes.png"))));
        shell->openFormatChooser();
        QVERIFY(render(view).save(outputPath(QStringLiteral("petals-rosette-formats.png"))));
        // Closes the ring left open for the second picture, so that the choice below is made on
        // the main petals.
        shell.rosace().setSubRing(std::nullopt);
        shell.rosace().choose(P::toSort);
        QVERIFY(shell->preview());
        shell->preview()->moveFocus(1); // the section, then its first row, which shows when it arrived
        shell->preview()->moveFocus(1);
        QCoreApplication::processEvents();
        QVERIFY(render(shell->previewPanel()).save(outputPath(QStringLiteral("petals-preview-to-sort.png"))));
    }

private:
    static QImage render(QWidget* widget)
    {
        // Twice the pixels with a ratio of 2 keeps the logical size and doubles the detail: a
        // widget of 300 by 200 gives an image of 600 by 400. The white underneath replaces the
        // desktop, as only the children are drawn and not the window's background.
        QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        QPainter painter(&image);
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    static QString outputPath(const QString& name) { return QDir(testOutputFolder()).filePath(name); }
};

// Supplies a main() with a QApplication, which the panels need as widgets. The class is declared
// in a source file, so the output of moc has to be included after it for its slots to be found.
QTEST_MAIN(TestPetals)
#include "tst_petals.moc"
