#include "FakeAppearance.h"
#include "FlowShell.h"
#include "app/FloatingPanel.h"
#include "app/usual/UsualFlow.h"
#include "intelligence/usual/DestinationStore.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/ToastView.h"
#include "ui/rosette/RosaceModel.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;
using Work = RosaceModel::Work;

namespace {

// What a pop-up menu showed, and the answer given to it.
struct MenuSeen
{
    QStringList titles;
    QStringList checked;
    QRect geometry;
    bool shown = false;
};

// Answers the next pop-up menu: picks the item of that title with Return, or closes it with Escape.
class MenuAnswerer : public QObject
{
public:
    explicit MenuAnswerer(std::optional<QString> pick)
        : m_pick(std::move(pick))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start();
    }
    MenuSeen seen;

private:
    void answer()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || seen.shown)
            return;
        seen.shown = true;
        m_timer.stop();
        seen.geometry = menu->geometry();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            seen.titles.append(action->text());
            if (action->isChecked())
                seen.checked.append(action->text());
            if (m_pick && action->text() == *m_pick)
                chosen = action;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    }
    std::optional<QString> m_pick;
    QTimer m_timer;
};

// Opens the menu of a file and answers it.
MenuSeen answerMenu(Coordinator& coordinator, const Path& file, const std::optional<QString>& pick)
{
    MenuAnswerer answerer(pick);
    coordinator.chooseDestination(file);
    return answerer.seen;
}

std::optional<qint64> rowOf(const PlanPreviewModel& preview, const Path& file)
{
    for (const PlanPreviewContent::Row& row : preview.rows())
        if (row.file == file)
            return row.id;
    return std::nullopt;
}

std::optional<RowNote> noteOf(const PlanPreviewModel& preview, const Path& file)
{
    const std::optional<qint64> id = rowOf(preview, file);
    return id ? preview.rows().value(*id).note : std::nullopt;
}

// The note a suggestion gives its row.
RowNote suggestionNote(const UsualSuggestion& suggestion, const QList<Destination>& destinations)
{
    RowNote note;
    if (suggestion.level)
        note.confidence = *suggestion.level == ConfidenceLevel::sure     ? Confidence::sure
                          : *suggestion.level == ConfidenceLevel::likely ? Confidence::likely
                                                                         : Confidence::toCheck;
    note.reason = Intelligence::reasonText(suggestion, destinations);
    return note;
}

QString menuTitle(const QString& folder)
{
    return QStringLiteral("Documents / ") + folder;
}

// The user's three usual folders in Documents: photos, invoices (described) and notes, each with
// files of its own; and a desk with a photo, an invoice, a list and a folder.
struct Desk
{
    explicit Desk(FlowShell& shell)
    {
        TempTree& tree = shell.tree;
        for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg"})
            tree.file(QStringLiteral("Documents/Photos/") + name, "jpeg");
        tree.file("Documents/Factures/facture-2023-12.txt", "Facture d'électricité de décembre, 92 euros.");
        tree.file("Documents/Notes/idees.txt", "Idées de cadeaux pour Noël.");
        const std::shared_ptr<DestinationStore> store = shell.intelligence->destinationStore();
        for (const char* folder : {"Photos", "Factures", "Notes"})
            store->add(tree.path(QStringLiteral("Documents/") + folder));
        store->setDescription(QStringLiteral("Factures et devis de la maison"), store->all()[1].id);
        photo = tree.file("Bureau/IMG_9.jpg", "jpeg");
        invoice = tree.file("Bureau/facture-mars.txt", "Facture d'électricité de mars, 84 euros.");
        list = tree.file("Bureau/liste.txt", "Liste de courses : pain, lait, œufs.");
        folder = tree.folder("Bureau/Projets");
        filed = tree.path("Documents/Factures/facture-2023-12.txt");
    }
    QStringList selection() const { return {photo, invoice, list, folder, filed}; }

    Path photo, invoice, list, folder, filed;
};

} // namespace

// The usual folders through the coordinator's entry points (the petal stays greyed in the
// rosette), with the real assistant service and the tiny embedding model on real folders.
class TestUsualFlow : public QObject
{
    Q_OBJECT
    FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "2");
        platform::Appearance::install(&m_appearance);
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    // The petal picked: the analysis runs behind "Analyse de la sélection…", then the preview shows
    // every suggestion's reason and confidence, the photo sent by its type to the photos' folder,
    // the rows to check unchecked. Picked again after the preview closed, it shows at once.
    void previewOfTheSuggestions()
    {
        FlowShell shell(FlowShell::embedding);
        const Desk desk(shell);
        PetalLayout layout = PetalLayout::defaultLayout();
        layout.items.append(PetalItem::action(PetalAction::usual));
        shell->setLayout(layout);
        shell.show(desk.selection());
        shell->choosePetal(int(layout.items.size()) - 1);
        QVERIFY(shell->isUsualPending() && shell->usualAnalysis());
        QCOMPARE(shell.rosace().work(), std::optional<Work>(Work::running()));
        QTRY_VERIFY_WITH_TIMEOUT(shell->preview(), 60000);
        QVERIFY(!shell->usualAnalysis());
        QVERIFY(shell->usual() && shell->usual()->overrides.isEmpty());

        const Usual& usual = *shell->usual();
        const QList<Destination>& destinations = usual.sorting.destinations();
        QCOMPARE(destinations.size(), 3);
        const UsualSuggestion photo = usual.suggestions.value(desk.photo);
        QCOMPARE(photo.destination, 0);
        QCOMPARE(photo.level, std::nullopt);
        QVERIFY(!usual.suggestions.contains(desk.folder));

        const PlanPreviewModel& preview = *shell->preview();
        QCOMPARE(preview.content().title, QStringLiteral("Comme d'habitude"));
        QVERIFY(preview.content().canChangeDestination);
        QCOMPARE(noteOf(preview, desk.photo),
                 std::optional(RowNote{std::nullopt, "Photos reçoit les photos"}));
        QSet<Path> toCheck;
        for (const PlanPreviewContent::Row& row : preview.rows()) {
            const UsualSuggestion suggestion = usual.suggestions.value(row.file);
            QCOMPARE(row.note, std::optional(suggestionNote(suggestion, destinations)));
            if (suggestion.level == ConfidenceLevel::toCheck)
                toCheck.insert(row.file);
        }
        QSet<Path> unchecked;
        for (qint64 id : preview.unchecked())
            unchecked.insert(preview.rows().value(id).file);
        QCOMPARE(unchecked, toCheck);
        // Every operation moves its file into its suggested folder.
        for (const FileOperation& operation : preview.content().plan.operations)
            QCOMPARE(QFileInfo(operation.destination).absolutePath(),
                     destinations[usual.suggestions.value(operation.source).destination].folder);

        shell->closePreview();
        QVERIFY(!shell->isUsualPending());
        shell->useUsualDestinations();
        QVERIFY(shell->preview() && !shell->usualAnalysis());
    }

    // The per-file menu at the row: every folder but the one the file is in, the current one
    // checked; a choice re-plans in place with "Dossier choisi à la main", keeps the other rows'
    // checks and the focus, and is said aloud; the same choice again changes nothing; the suggested
    // folder again removes the choice; Escape changes nothing.
    void changingTheFolderOfOneFile()
    {
        FlowShell shell(FlowShell::embedding);
        const Desk desk(shell);
        shell.show(desk.selection());
        shell->useUsualDestinations();
        QTRY_VERIFY_WITH_TIMEOUT(shell->preview(), 60000);
        QCoreApplication::processEvents(); // the rows are laid out
        PlanPreviewModel& preview = *shell->preview();
        const Usual usual = *shell->usual();
        const QList<Destination>& destinations = usual.sorting.destinations();
        const UsualSuggestion suggested = usual.suggestions.value(desk.list);
        const QString suggestedTitle = menuTitle(destinations[suggested.destination].name());

        // The photo unchecked before the list's folder changes.
        const qint64 photoRow = *rowOf(preview, desk.photo);
        if (preview.isChecked(photoRow))
            preview.toggle(PlanPreviewItem::row(photoRow));

        // Asked from the row, as its button does; the menu hangs below the row, at its right end.
        const int other = suggested.ranking.at(1);
        const QString otherTitle = menuTitle(destinations[other].name());
        MenuAnswerer answerer(otherTitle);
        const QRectF frame = *preview.rowFrame(desk.list);
        const QPoint corner = shell->previewPanel()->content()->mapToGlobal(frame.bottomRight().toPoint());
        preview.changeDestination(*rowOf(preview, desk.list));
        QTRY_VERIFY(answerer.seen.shown);
        QTRY_COMPARE(shell->usual()->overrides, (QHash<Path, int>{{desk.list, other}}));
        QStringList titles;
        for (int i : suggested.ranking)
            titles.append(menuTitle(destinations[i].name()));
        QCOMPARE(answerer.seen.titles, titles);
        QCOMPARE(answerer.seen.checked, QStringList{suggestedTitle});
        QCOMPARE(answerer.seen.geometry.x() + answerer.seen.geometry.width(), corner.x());

        QCOMPARE(shell->preview(), &preview);
        QCOMPARE(noteOf(preview, desk.list), std::optional(RowNote{std::nullopt, UsualFlow::chosenByHand()}));
        for (const FileOperation& operation : preview.content().plan.operations)
            if (operation.source == desk.list)
                QCOMPARE(QFileInfo(operation.destination).absolutePath(), destinations[other].folder);
        QVERIFY(!preview.isChecked(*rowOf(preview, desk.photo)));
        // The row's button focused its row, which keeps the focus through the new plan.
        QCOMPARE(preview.focus(), std::optional(PlanPreviewItem::row(*rowOf(preview, desk.list))));
        QCOMPARE(shell.announcer.texts().constLast(), "liste.txt ira dans " + destinations[other].name());

        // The folder already checked: nothing at all.
        const qsizetype spoken = shell.announcer.spoken.size();
        MenuSeen again = answerMenu(*shell.coordinator, desk.list, otherTitle);
        QCOMPARE(again.checked, QStringList{otherTitle});
        QCOMPARE(shell.announcer.spoken.size(), spoken);
        QCOMPARE(shell->usual()->overrides.size(), 1);

        // Escape: nothing.
        answerMenu(*shell.coordinator, desk.list, std::nullopt);
        QCOMPARE(shell->usual()->overrides.size(), 1);

        // The choice stays for the selection: the preview closed and opened again shows it.
        shell->closePreview();
        shell->useUsualDestinations();
        QCOMPARE(noteOf(*shell->preview(), desk.list),
                 std::optional(RowNote{std::nullopt, UsualFlow::chosenByHand()}));

        // The suggested folder again: back to the suggestion and its note.
        answerMenu(*shell.coordinator, desk.list, suggestedTitle);
        QVERIFY(shell->usual()->overrides.isEmpty());
        QCOMPARE(noteOf(*shell->preview(), desk.list),
                 std::optional(suggestionNote(suggested, destinations)));

        // A file already in a usual folder never sees that folder; a folder, which has no
        // suggestion, sees every usual folder.
        const MenuSeen filed = answerMenu(*shell.coordinator, desk.filed, std::nullopt);
        QVERIFY(filed.shown);
        QVERIFY(!filed.titles.contains(menuTitle("Factures")));
        QCOMPARE(filed.titles.size(), 2);
        const MenuSeen folder = answerMenu(*shell.coordinator, desk.folder, std::nullopt);
        QCOMPARE(folder.titles,
                 (QStringList{menuTitle("Photos"), menuTitle("Factures"), menuTitle("Notes")}));
        QVERIFY(folder.checked.isEmpty());
    }

    // A selection already in place opens the preview on "Déjà rangé.", with the file chosen beside
    // it whose name is not UTF-8 first under the ignored files, and counted.
    void alreadyInPlace()
    {
        FlowShell shell(FlowShell::embedding);
        const Desk desk(shell);
        const QByteArray garbled = shell.tree.rawFile("Bureau", "IMG_\xe9.jpg", "jpeg");
        shell.show({shell.tree.path("Documents/Photos/IMG_1.jpg")});
        shell->setSelection(shell->selection(), {garbled});
        shell->useUsualDestinations();
        QTRY_VERIFY_WITH_TIMEOUT(shell->preview(), 60000);
        QCOMPARE(shell->preview()->operationCount(), 0);
        const PlanPreviewContent& content = shell->preview()->content();
        QCOMPARE(content.empty,
                 (EmptyMessage{"Déjà rangé.", "Chaque fichier est déjà dans son dossier de destination.",
                               std::nullopt}));
        const QString inPlace = shell.tree.path("Documents/Photos/IMG_1.jpg");
        QCOMPARE(content.ignored, (QList<PlanPreviewContent::IgnoredRow>{
                                      {0, "IMG_\uFFFD.jpg", "Nom illisible (pas de l'UTF-8)", {}},
                                      {1, "IMG_1.jpg", "Déjà à sa place", inPlace}}));
        QCOMPARE(content.subtitle, "2 éléments");
    }

    // Why the analysis cannot run, said in the rosette; the missing model is offered for download.
    void whyItCannotRun_data()
    {
        QTest::addColumn<int>("models");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no model") << int(FlowShell::none) << "" << UsualFlow::modelMissing() << true;
        QTest::newRow("model downloading")
            << int(FlowShell::none) << "downloading" << UsualFlow::modelDownloading() << false;
        QTest::newRow("no usual folder")
            << int(FlowShell::embedding) << "" << UsualFlow::noDestination() << false;
        QTest::newRow("unreadable store")
            << int(FlowShell::embedding) << "unreadable" << UsualFlow::analysisFailed() << false;
        QTest::newRow("folders gone")
            << int(FlowShell::embedding) << "gone" << UsualFlow::destinationsGone() << false;
    }
    void whyItCannotRun()
    {
        QFETCH(int, models);
        QFETCH(QString, setup);
        QFETCH(QString, scope);
        QFETCH(bool, offered);
        FlowShell shell(models);
        if (setup == "downloading") {
            shell.intelligence->setModelState(ModelState::downloading(0.2));
        } else if (setup == "unreadable") {
            shell.tree.file("Quorvane/dossiers.sqlite", "du texte, pas une base");
        } else if (setup == "gone") {
            shell.intelligence->destinationStore()->add(shell.tree.folder("Documents/Factures"));
            QVERIFY(QDir(shell.tree.path("Documents/Factures")).removeRecursively());
        }
        shell.show({shell.tree.file("Bureau/liste.txt", "Liste de courses")});
        shell->useUsualDestinations();
        QTRY_VERIFY(!shell->usualAnalysis());
        QCOMPARE(shell.rosace().scope(), scope);
        QVERIFY(!shell->preview() && !shell->usual());
        QVERIFY(shell->rosacePanel()->isVisible());
        if (!offered) {
            QCOMPARE(shell.rosace().scopeAction(), std::nullopt);
            return;
        }
        QCOMPARE(shell.rosace().scopeAction(),
                 std::optional(RosaceModel::ScopeAction{"Télécharger (310 Mo)", false}));
        shell.rosace().triggerScopeAction();
        QVERIFY(!shell->rosacePanel()->isVisible());
        QCOMPARE(shell.intelligence->modelState(), ModelState::downloading(0));
    }

    // The rosette closed while the analysis ran: its refusal becomes the waiting notice's failure.
    void refusalAfterTheRosetteClosed()
    {
        FlowShell shell(FlowShell::embedding);
        shell.show({shell.tree.file("Bureau/liste.txt", "Liste de courses")});
        shell->useUsualDestinations();
        shell->closePanels(true);
        QVERIFY(shell->isWaitingInBackground());
        QTRY_VERIFY(!shell->isWaitingInBackground());
        auto* toast = qobject_cast<ToastView*>(shell->toastPanel()->content());
        QVERIFY(toast && shell->toastPanel()->isVisible());
        QCOMPARE(toast->content(), ToastContent::failure(UsualFlow::noDestination()));
    }

    // The preview with a folder chosen by hand and the suggestions' notes, in light and dark.
    void renderedPreview()
    {
        FlowShell shell(FlowShell::embedding);
        const Desk desk(shell);
        shell.show({desk.photo, desk.invoice, desk.list});
        shell->useUsualDestinations();
        QTRY_VERIFY_WITH_TIMEOUT(shell->preview(), 60000);
        Usual usual = *shell->usual();
        usual.overrides.insert(desk.list, 2);
        shell->setUsual(usual);
        for (platform::ColorScheme scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
            m_appearance.setScheme(scheme);
            shell->closePreview();
            shell->useUsualDestinations();
            shell->preview()->setFocus(PlanPreviewItem::row(*rowOf(*shell->preview(), desk.invoice)));
            QCoreApplication::processEvents();
            shell->previewPanel()->fitToContent();
            const QString name = scheme == platform::ColorScheme::light ? "light" : "dark";
            QVERIFY(rendered(shell->previewPanel())
                        .save(QDir(testOutputFolder()).filePath("usual-preview-" + name + ".png")));
        }
    }
};

QTEST_MAIN(TestUsualFlow)
#include "tst_usual_flow.moc"
