#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "WindowReports.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionFormState.h"
#include "ui/actions/IconPicker.h"
#include "ui/actions/PetalBadge.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/WindowFit.h"
#include "ui/foundation/Wording.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>
#include <limits>

using namespace quorvane;
using quorvane::test::FakeAppearance;
using quorvane::test::TempTree;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<FileCategory>)

namespace {

const QString invitation =
    QStringLiteral("Choisis quels fichiers et où les ranger : cette phrase dira ce que fera le pétale.");

ActionFormState blank()
{
    return ActionFormState::seeded(std::nullopt, std::nullopt, std::nullopt);
}

// A window of ours kept inside the laptop's area, placed at (200,200) and on screen with the
// keyboard, inside that area.
bool showKeptInside(QWidget& window)
{
    window.resize(300, 200);
    window.move(200, 200);
    WindowFit::keep(&window);
    window.show();
    return QTest::qWaitForWindowActive(&window) &&
           QTest::qWaitFor([&] { return test::laptopArea.contains(window.frameGeometry()); });
}

// Where the window's content stands when its frame's top left is at `frame`, at the size given.
QRect contentFramedAt(const QWidget& window, const QPoint& frame, const QSize& size)
{
    return {frame + (window.geometry().topLeft() - window.frameGeometry().topLeft()), size};
}

} // namespace

class ActionFormTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    QList<std::pair<CustomAction, std::optional<PetalIcon>>> m_saved;
    std::optional<Path> m_folderAnswer; // what the folder dialog answers
    QList<std::optional<Path>> m_folderAsked;

    std::unique_ptr<ActionForm> makeForm(const std::optional<CustomAction>& original = std::nullopt,
                                         const std::optional<PetalIcon>& icon = std::nullopt,
                                         const std::optional<ActionDraft>& draft = std::nullopt)
    {
        return std::make_unique<ActionForm>(
            original, icon, draft,
            [this](const CustomAction& action, const std::optional<PetalIcon>& chosen) {
                m_saved.append({action, chosen});
            },
            [this](const std::optional<Path>& current) {
                m_folderAsked.append(current);
                return m_folderAnswer;
            });
    }

private slots:
    void initTestCase()
    {
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
        QVERIFY(test::useLaptopScreen());
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    void init()
    {
        m_saved.clear();
        m_folderAnswer.reset();
        m_folderAsked.clear();
    }

    void blankForm()
    {
        const ActionFormState state = blank();
        QVERIFY(!state.isEditing());
        QVERIFY(state.isBlank());
        QCOMPARE(state.summary(), invitation);
        QCOMPARE(state.name(), QString());
        QVERIFY(!state.canSave());
        QVERIFY(!state.showsMoreCriteria);
        QCOMPARE(state.category, std::nullopt);
        QCOMPARE(state.saved(QUuid::createUuid()), std::nullopt);
    }

    // Every criterion of the fields, the free number texts included.
    void derivedFilter_data()
    {
        QTest::addColumn<std::optional<FileCategory>>("category");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("megabytes");
        QTest::addColumn<std::optional<qint64>>("olderThanDays");
        QTest::addColumn<std::optional<double>>("largerThanMegabytes");
        const std::optional<FileCategory> any;
        const std::optional<qint64> noAge;
        const std::optional<double> noSize;
        QTest::newRow("nothing") << any << QString() << QString() << noAge << noSize;
        QTest::newRow("category") << std::optional<FileCategory>(FileCategory::videos) << QString()
                                  << QString() << noAge << noSize;
        QTest::newRow("whole days") << any << QStringLiteral("30") << QString() << std::optional<qint64>(30)
                                    << noSize;
        QTest::newRow("a fraction rounds up")
            << any << QStringLiteral("1,5") << QString() << std::optional<qint64>(2) << noSize;
        QTest::newRow("a small fraction is a day")
            << any << QStringLiteral("0.2") << QString() << std::optional<qint64>(1) << noSize;
        QTest::newRow("zero days") << any << QStringLiteral("0") << QString() << noAge << noSize;
        QTest::newRow("no digits") << any << QStringLiteral("trente") << QStringLiteral("beaucoup") << noAge
                                   << noSize;
        QTest::newRow("the sign is not read")
            << any << QStringLiteral("-3") << QString() << std::optional<qint64>(3) << noSize;
        QTest::newRow("words around the number")
            << any << QStringLiteral("plus de 45 jours") << QString() << std::optional<qint64>(45) << noSize;
        QTest::newRow("beyond 64 bits")
            << any << QStringLiteral("99999999999999999999") << QString()
            << std::optional<qint64>(std::numeric_limits<qint64>::max()) << noSize;
        QTest::newRow("grouped size with a comma")
            << any << QString() << QStringLiteral("1 000,5") << noAge << std::optional<double>(1000.5);
        QTest::newRow("narrow no-break group")
            << any << QString() << QStringLiteral("2\u202f500") << noAge << std::optional<double>(2500);
        QTest::newRow("zero size") << any << QString() << QStringLiteral("0,0") << noAge << noSize;
    }
    void derivedFilter()
    {
        QFETCH(std::optional<FileCategory>, category);
        QFETCH(QString, days);
        QFETCH(QString, megabytes);
        QFETCH(std::optional<qint64>, olderThanDays);
        QFETCH(std::optional<double>, largerThanMegabytes);
        ActionFormState state = blank();
        state.category = category;
        state.nameContains = QStringLiteral("  facture ");
        state.origin = QStringLiteral("exemple.fr");
        state.days = days;
        state.megabytes = megabytes;
        const FileFilter filter = state.filter();
        QCOMPARE(filter.categories, category ? QSet<FileCategory>{*category} : QSet<FileCategory>{});
        // The texts stay as typed.
        QCOMPARE(filter.nameContains, QStringLiteral("  facture "));
        QCOMPARE(filter.origin, QStringLiteral("exemple.fr"));
        QCOMPARE(filter.olderThanDays, olderThanDays);
        QCOMPARE(filter.largerThanMegabytes, largerThanMegabytes);
        // Folding the criteria changes nothing.
        state.showsMoreCriteria = !state.showsMoreCriteria;
        QCOMPARE(state.filter(), filter);
    }

    // The name follows the suggestion until it is typed, then the typed text wins.
    void name_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<std::optional<FileCategory>>("category");
        QTest::addColumn<bool>("hasDestination");
        QTest::addColumn<QString>("suggestion");
        const std::optional<FileCategory> any;
        QTest::newRow("name words") << QStringLiteral(" facture ")
                                    << std::optional<FileCategory>(FileCategory::videos) << true
                                    << QStringLiteral("Facture");
        QTest::newRow("single category") << QString() << std::optional<FileCategory>(FileCategory::videos)
                                         << true << QStringLiteral("Vidéos");
        QTest::newRow("destination folder") << QString() << any << true << QStringLiteral("Factures");
        QTest::newRow("nothing") << QStringLiteral("   ") << any << false << QString();
    }
    void name()
    {
        QFETCH(QString, words);
        QFETCH(std::optional<FileCategory>, category);
        QFETCH(bool, hasDestination);
        QFETCH(QString, suggestion);
        ActionFormState state = blank();
        state.nameContains = words;
        state.category = category;
        if (hasDestination)
            state.destination = QStringLiteral("/home/u/Documents/Factures");
        QCOMPARE(state.name(), suggestion);
        QCOMPARE(state.canSave(), hasDestination && !suggestion.isEmpty());
        // Typed, then emptied: no suggestion comes back.
        state.setName(QStringLiteral("Mes papiers"));
        state.nameContains = QStringLiteral("autre");
        QCOMPARE(state.name(), QStringLiteral("Mes papiers"));
        state.setName(QString());
        QCOMPARE(state.name(), QString());
        QVERIFY(!state.canSave());
        state.setName(QStringLiteral(" \t\u00a0"));
        QVERIFY(!state.canSave());
    }

    void seeding()
    {
        FileFilter filter;
        filter.categories = {FileCategory::images, FileCategory::videos};
        filter.nameContains = QStringLiteral("vacances");
        filter.origin = QStringLiteral("  ");
        const ActionDraft draft = ActionDraft::make(QString(), filter, QStringLiteral("/home/u/Photos"),
                                                    PetalIcon::emoji(QStringLiteral("🏖️")));
        ActionFormState state = ActionFormState::seeded(std::nullopt, std::nullopt, draft);
        // Two categories open on every type, and save none.
        QCOMPARE(state.category, std::nullopt);
        QVERIFY(state.filter().categories.isEmpty());
        // An empty draft name follows the suggestion; an origin of spaces keeps the criteria folded.
        QCOMPARE(state.typedName, std::nullopt);
        QCOMPARE(state.name(), QStringLiteral("Vacances"));
        QVERIFY(!state.showsMoreCriteria);
        QCOMPARE(state.icon, PetalIcon::emoji(QStringLiteral("🏖️")));

        FileFilter sized;
        sized.categories = {FileCategory::documents};
        sized.olderThanDays = 30;
        sized.largerThanMegabytes = 1000.5;
        const CustomAction action{QUuid::createUuid(), QStringLiteral("Gros"), sized,
                                  QStringLiteral("/home/u/Gros"), true};
        state = ActionFormState::seeded(action, PetalIcon::symbol(QStringLiteral("doc.text")), draft);
        QVERIFY(state.isEditing());
        QCOMPARE(state.typedName, QStringLiteral("Gros"));
        QCOMPARE(state.category, std::optional<FileCategory>(FileCategory::documents));
        QVERIFY(state.showsMoreCriteria);
        QCOMPARE(state.days, QStringLiteral("30"));
        QCOMPARE(state.megabytes, Wording::locale().toString(1000.5, 'f', QLocale::FloatingPointShortest));
        QCOMPARE(state.icon, PetalIcon::symbol(QStringLiteral("doc.text")));
        QCOMPARE(state.filter(), sized);
    }

    void summary()
    {
        ActionFormState state = blank();
        state.days = QStringLiteral("30");
        QVERIFY(!state.isBlank());
        QCOMPARE(state.summary(), Wording::actionSentence(state.filter(), std::nullopt));
        state.days = QStringLiteral("zéro");
        QCOMPARE(state.summary(), invitation);
        state.destination = QStringLiteral("/Factures");
        QCOMPARE(state.summary(), Wording::actionSentence(FileFilter{}, QStringLiteral("/Factures")));
        QCOMPARE(state.destinationText(), QStringLiteral("Factures"));
        state.destination = QStringLiteral("/home/u/Documents/Factures");
        QCOMPARE(state.destinationText(), QStringLiteral("Documents › Factures"));
    }

    // The folder's existence decides whether the saved action creates it; the id is kept or fresh.
    void save()
    {
        TempTree tree;
        ActionFormState state = blank();
        state.nameContains = QStringLiteral("facture");
        state.setName(QStringLiteral("  Factures \t"));
        state.icon = PetalIcon::symbol(QStringLiteral("banknote"));

        state.destination = tree.folder(QStringLiteral("Factures"));
        QVERIFY(!state.destinationIsMissing());
        const QUuid fresh = QUuid::createUuid();
        auto action = state.saved(fresh);
        QVERIFY(action);
        QCOMPARE(action->id, fresh);
        QCOMPARE(action->name, QStringLiteral("Factures"));
        QCOMPARE(action->filter, state.filter());
        QVERIFY(!action->createsDestination);

        state.destination = tree.file(QStringLiteral("fichier.txt"));
        QVERIFY(state.destinationIsMissing());
        QVERIFY(state.saved(fresh)->createsDestination);
        state.destination = tree.path(QStringLiteral("Disparu"));
        QVERIFY(state.destinationIsMissing());
        QVERIFY(state.saved(fresh)->createsDestination);
        // A folder removed after the action was made: the form says it will be created.
        const CustomAction original{
            QUuid::createUuid(), QStringLiteral("Vieux"), {}, tree.path(QStringLiteral("Disparu")), false};
        const ActionFormState editing = ActionFormState::seeded(original, std::nullopt, std::nullopt);
        QVERIFY(editing.destinationIsMissing());
        QCOMPARE(editing.saved(fresh)->id, original.id);
        QVERIFY(editing.saved(fresh)->createsDestination);
    }
    void blankFormView()
    {
        const auto form =
            makeForm(std::nullopt, std::nullopt, ActionDraft::make({}, {}, std::nullopt, std::nullopt));
        QCOMPARE(form->heading()->text(), QStringLiteral("Nouvelle action"));
        QCOMPARE(form->summaryLabel()->text(), invitation);
        QCOMPARE(form->summaryLabel()->palette().color(QPalette::WindowText), Tokens::textSecondary.color());
        QCOMPARE(form->typeBox()->currentText(), QStringLiteral("Tous les types"));
        QCOMPARE(form->typeBox()->count(), 9);
        QVERIFY(form->criteriaBox()->isHidden());
        QCOMPARE(form->moreCriteriaButton()->accessibleValue, QStringLiteral("Masqués"));
        QCOMPARE(form->destinationLabel()->text(), QStringLiteral("Aucun dossier choisi"));
        QVERIFY(form->missingFolderNote()->isHidden());
        QCOMPARE(form->nameField()->text(), QString());
        QCOMPARE(form->nameField()->placeholderText(), QStringLiteral("ex. Factures"));
        QCOMPARE(form->iconPreview()->look().symbol, QStringLiteral("folder"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("Créer l'action"));
        QVERIFY(!form->saveButton()->isEnabled());
    }

    // Words typed for the name give the name; a folder enables saving; the form closes on save.
    void createFromWords()
    {
        TempTree tree;
        const auto form = makeForm();
        QTest::keyClicks(form->nameWordsField(), QStringLiteral("facture"));
        QCOMPARE(form->nameField()->text(), QStringLiteral("Facture"));
        QCOMPARE(form->summaryLabel()->palette().color(QPalette::WindowText), Tokens::textPrimary.color());
        QVERIFY(!form->saveButton()->isEnabled());

        // A cancelled dialog changes nothing; then a folder is chosen.
        form->chooseButton()->click();
        QCOMPARE(form->destinationLabel()->text(), QStringLiteral("Aucun dossier choisi"));
        m_folderAnswer = tree.folder(QStringLiteral("Documents/Factures"));
        form->chooseButton()->click();
        QCOMPARE(m_folderAsked.last(), std::nullopt);
        QCOMPARE(form->destinationLabel()->text(), QStringLiteral("Documents › Factures"));
        QVERIFY(form->missingFolderNote()->isHidden());
        QVERIFY(form->saveButton()->isEnabled());

        form->saveButton()->click();
        QCOMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved.first().first.name, QStringLiteral("Facture"));
        QCOMPARE(m_saved.first().first.filter.nameContains, QStringLiteral("facture"));
        QCOMPARE(m_saved.first().second, std::nullopt);
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }

    void typedNameStays()
    {
        const auto form = makeForm();
        form->typeBox()->setCurrentIndex(4); // Vidéos
        QCOMPARE(form->nameField()->text(), QStringLiteral("Vidéos"));
        QTest::keyClick(form->nameField(), Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(form->nameField(), Qt::Key_Backspace);
        QCOMPARE(form->nameField()->text(), QString());
        form->typeBox()->setCurrentIndex(1);
        QCOMPARE(form->nameField()->text(), QString()); // no suggestion comes back
        m_folderAnswer = QStringLiteral("/nulle/part");
        form->chooseFolder();
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(!form->missingFolderNote()->isHidden());
    }

    // Escape closes without saving; Return saves only while saving is possible, from a field too.
    void keys()
    {
        TempTree tree;
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::keyClick(form.get(), Qt::Key_Return);
        QVERIFY(form->isVisible());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(m_saved.isEmpty());

        form = makeForm(std::nullopt, std::nullopt,
                        ActionDraft::make(QStringLiteral("Photos"), {}, tree.folder(QStringLiteral("Photos")),
                                          PetalIcon::symbol(QStringLiteral("photo"))));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->nameField()->setFocus();
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        QCOMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved.first().second, PetalIcon::symbol(QStringLiteral("photo")));
        QVERIFY(!form->isVisible());

        // Whatever control has the focus: the type list takes Return for the form, not to open.
        form = makeForm(std::nullopt, std::nullopt,
                        ActionDraft::make(QStringLiteral("Photos"), {}, tree.folder(QStringLiteral("Photos")),
                                          std::nullopt));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->typeBox()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->typeBox()->hasFocus());
        QTest::keyClick(form->typeBox(), Qt::Key_Return);
        QVERIFY(!form->typeBox()->view()->isVisible());
        QCOMPARE(m_saved.size(), 2);
        QVERIFY(!form->isVisible());
    }

    void editAction()
    {
        TempTree tree;
        FileFilter filter;
        filter.largerThanMegabytes = 1.5;
        const CustomAction action{QUuid::createUuid(), QStringLiteral("Gros fichiers"), filter,
                                  tree.folder(QStringLiteral("Gros")), false};
        const auto form = makeForm(action, PetalIcon::emoji(QStringLiteral("📦")));
        QCOMPARE(form->heading()->text(), QStringLiteral("Modifier l'action"));
        QCOMPARE(form->saveButton()->text(), QStringLiteral("Enregistrer"));
        QVERIFY(!form->criteriaBox()->isHidden());
        QCOMPARE(form->moreCriteriaButton()->accessibleValue, QStringLiteral("Affichés"));
        QCOMPARE(form->megabytesField()->text(),
                 Wording::locale().toString(1.5, 'f', QLocale::FloatingPointShortest));
        QCOMPARE(form->iconPreview()->look().emoji, QStringLiteral("📦"));
        QCOMPARE(form->iconPreview()->look().symbol, QStringLiteral("folder"));

        // Folding keeps the age typed in the sentence and in the saved filter.
        form->daysField()->setText(QStringLiteral("30"));
        form->moreCriteriaButton()->click();
        QVERIFY(form->criteriaBox()->isHidden());
        QVERIFY(form->summaryLabel()->text().contains(QStringLiteral("30 jours")));
        form->save();
        QCOMPARE(m_saved.first().first.id, action.id);
        QCOMPARE(m_saved.first().first.filter.olderThanDays, std::optional<qint64>(30));
    }

    // The icon popover reports into the form and stays open.
    void iconPopover()
    {
        const auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->iconPicker(), nullptr);
        form->iconButton()->click();
        IconPicker* picker = form->iconPicker();
        QVERIFY(picker);
        // Whole on the screen, wherever the form stands.
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY2(screen.contains(picker->window()->frameGeometry()),
                 qPrintable(test::layout::describe(picker->window()->frameGeometry())));
        QCOMPARE(picker->heading()->text(), QStringLiteral("Icône du pétale « Nouvelle action »"));
        QVERIFY(!picker->defaultButton()->isEnabled());
        picker->symbolButton(QStringLiteral("banknote"))->click();
        QCOMPARE(form->state().icon, PetalIcon::symbol(QStringLiteral("banknote")));
        QCOMPARE(form->iconPreview()->look().symbol, QStringLiteral("banknote"));
        QCOMPARE(form->iconPicker(), picker);
        picker->defaultButton()->click();
        QCOMPARE(form->state().icon, std::nullopt);
        QCOMPARE(form->iconPreview()->look().symbol, QStringLiteral("folder"));
        // Opened again, it starts afresh with the name as it is now.
        picker->searchField()->setText(QStringLiteral("photo"));
        form->nameField()->setText(QStringLiteral("Reçus"));
        emit form->nameField()->textEdited(QStringLiteral("Reçus"));
        form->iconButton()->click();
        QTRY_VERIFY(form->iconPicker() && form->iconPicker() != picker);
        QCOMPARE(form->iconPicker()->heading()->text(), QStringLiteral("Icône du pétale « Reçus »"));
        QCOMPARE(form->iconPicker()->query(), QString());
    }

    // The desktop may carry out late a move asked before it framed a window of ours (the form, the
    // main window), which leaves it past the area its panels leave; the window goes back inside, and
    // a move that keeps it inside stays.
    void aMovePastTheAreaIsUndone()
    {
        QWidget window;
        QVERIFY(showKeptInside(window));
        const QRect area = test::laptopArea;
        // Framed and moved inside once, as the desktop does when it maps the window: it stays.
        window.move(200, 220);
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(200, 220));
        // Then under the top bar, on the screen still.
        window.move(200, area.top() - 20);
        QTRY_VERIFY(area.contains(window.frameGeometry()));
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(200, area.top()));
        window.move(210, area.top() + 10);
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(210, area.top() + 10));
    }

    // Where the window system says a window of ours stands: a place we asked, which the desktop may
    // carry out late, once the window is framed, is kept inside the area; one nobody asked (the
    // person's drag or resize, the window manager's doing) is left as it is.
    void aReportedPlaceIsKeptInsideOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("asked");
        // The frame's place and the window's size the report gives, and the frame's place then.
        QTest::addColumn<QRect>("reported");
        QTest::addColumn<QPoint>("standsAt");
        const QRect area = test::laptopArea;
        QTest::newRow("asked, under the top bar")
            << true << QRect(200, area.top() - 20, 300, 200) << QPoint(200, area.top());
        QTest::newRow("asked, up and left past the area")
            << true << QRect(-198, area.top() - 10, 300, 200) << QPoint(area.left(), area.top());
        QTest::newRow("dragged under the top bar")
            << false << QRect(200, area.top() - 20, 300, 200) << QPoint(200, area.top() - 20);
        QTest::newRow("dragged up and left past the area")
            << false << QRect(-198, area.top() - 10, 300, 200) << QPoint(-198, area.top() - 10);
        QTest::newRow("dragged past the right edge")
            << false << QRect(area.right() - 100, 200, 300, 200) << QPoint(area.right() - 100, 200);
        QTest::newRow("made taller than the area by the person")
            << false << QRect(200, area.top() + 10, 300, area.height() + 50) << QPoint(200, area.top() + 10);
    }

    void aReportedPlaceIsKeptInsideOnlyWhenAsked()
    {
        QFETCH(bool, asked);
        QFETCH(QRect, reported);
        QFETCH(QPoint, standsAt);
        QWidget window;
        QVERIFY(showKeptInside(window));
        const QRect content = contentFramedAt(window, reported.topLeft(), reported.size());
        if (asked) {
            // Kept inside as we ask it; the desktop carries out what we asked first later.
            window.setGeometry(content);
            QTRY_VERIFY(test::laptopArea.contains(window.frameGeometry()));
        }
        // All the rest said and done: the report alone moves the window.
        QCoreApplication::processEvents();
        test::reportWindowGeometry(window.windowHandle(), content);
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry().topLeft(), standsAt);
        QCOMPARE(window.size(), reported.size());
    }

    // The desktop's panels grow over a window the person moved: one they left inside the area goes
    // inside the new one; one they left past its edge stays there.
    void aNewAreaKeepsInsideAWindowLeftInside_data()
    {
        QTest::addColumn<QPoint>("draggedTo"); // the frame's top left
        QTest::addColumn<QPoint>("standsAt");
        const QRect area = test::laptopArea;
        QTest::newRow("left inside") << QPoint(400, area.top() + 10) << QPoint(400, area.top() + 30);
        QTest::newRow("left past the right edge")
            << QPoint(area.right() - 100, area.top() + 10) << QPoint(area.right() - 100, area.top() + 10);
    }

    void aNewAreaKeepsInsideAWindowLeftInside()
    {
        QFETCH(QPoint, draggedTo);
        QFETCH(QPoint, standsAt);
        QWidget window;
        QVERIFY(showKeptInside(window));
        test::reportWindowGeometry(window.windowHandle(), contentFramedAt(window, draggedTo, window.size()));
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry().topLeft(), draggedTo);
        // A top bar 30 px taller.
        const auto restore = qScopeGuard([] { test::useLaptopScreen(); });
        QVERIFY(test::useLaptopScreen(test::laptopArea.adjusted(0, 30, 0, 0)));
        QCoreApplication::processEvents();
        QCOMPARE(window.frameGeometry().topLeft(), standsAt);
    }

    // Every appearance in each language: the English sentences are not the French ones' length.
    void pictures_data()
    {
        QTest::addColumn<platform::ColorScheme>("scheme");
        QTest::addColumn<QString>("language");
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")})
            for (const auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark})
                QTest::addRow("%s, %s", qPrintable(test::schemeName(scheme)), qPrintable(language))
                    << scheme << language;
    }
    void pictures()
    {
        QFETCH(platform::ColorScheme, scheme);
        QFETCH(QString, language);
        m_appearance.setScheme(scheme);
        QVERIFY(Translations::install(language));
        const auto restore = qScopeGuard([this] {
            Translations::install(QStringLiteral("fr"));
            m_appearance.setScheme(platform::ColorScheme::light);
        });
        const QString name = test::schemeName(scheme) + QLatin1Char('-') + language;
        // The type list and the name's words stand in line, and nothing is cut or out of place; the
        // window is inside the laptop's available area with its buttons whole.
        const auto check = [](ActionForm* form) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            const QRect type(form->typeBox()->mapTo(form, QPoint()), form->typeBox()->size());
            const QRect words(form->nameWordsField()->mapTo(form, QPoint()), form->nameWordsField()->size());
            QCOMPARE(type.top(), words.top());
            QCOMPARE(type.bottom(), words.bottom());
            // The fields as tall as they ask at their width: no part squeezed below what it needs;
            // they are all in view unless the window already takes the whole height of the area.
            const QWidget* page = form->scrollArea()->widget();
            QCOMPARE_GE(page->height(), page->layout()->totalHeightForWidth(page->width()));
            if (form->frameGeometry().height() < test::laptopArea.height())
                QCOMPARE_GE(form->scrollArea()->viewport()->height(), page->height());
            for (const QWidget* button :
                 {static_cast<QWidget*>(form->closeButton()), static_cast<QWidget*>(form->saveButton())})
                QVERIFY2(
                    test::laptopArea.contains(QRect(button->mapToGlobal(QPoint()), button->size())),
                    qPrintable(test::layout::describe(QRect(button->mapToGlobal(QPoint()), button->size()))));
            const QStringList faults = test::layoutFaults(form) + test::focusRingFaults(form);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        };
        auto form = makeForm();
        QVERIFY(test::render(form.get())
                    .save(test::outputPath(QStringLiteral("action-form-blank-%1.png").arg(name))));
        check(form.get());
        FileFilter filter;
        filter.categories = {FileCategory::documents};
        filter.nameContains = QStringLiteral("facture");
        filter.olderThanDays = 30;
        form = makeForm(CustomAction{QUuid::createUuid(), QStringLiteral("Factures"), filter,
                                     QStringLiteral("/home/u/Documents/Factures"), true},
                        PetalIcon::symbol(QStringLiteral("banknote")));
        QVERIFY(test::render(form.get())
                    .save(test::outputPath(QStringLiteral("action-form-edit-%1.png").arg(name))));
        check(form.get());
        // Its icon pop-up, beside « Changer l'icône »: inside the area too, nothing cut or overlapping.
        form->iconButton()->click();
        QVERIFY(form->iconPicker());
        QWidget* popup = form->iconPicker()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(
            test::render(popup).save(test::outputPath(QStringLiteral("action-form-icon-%1.png").arg(name))));
        const QStringList popupFaults = test::layoutFaults(popup);
        QVERIFY2(popupFaults.isEmpty(), qPrintable(popupFaults.join(QLatin1Char('\n'))));
        popup->hide();

        // On screen, a word typed and then a folder whose path makes the sentence longer by a line:
        // the window grows with it, once the layouts inside it have passed the change up.
        TempTree tree;
        form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTest::keyClicks(form->nameWordsField(), QStringLiteral("facture"));
        settle();
        const int summaryBefore = form->summaryLabel()->height();
        m_folderAnswer = tree.folder(QStringLiteral("Comptabilité de la maison/Factures reçues"));
        form->chooseButton()->click();
        settle();
        QVERIFY2(form->summaryLabel()->height() > summaryBefore, qPrintable(form->summaryLabel()->text()));
        QVERIFY(test::render(form.get())
                    .save(test::outputPath(QStringLiteral("action-form-folder-%1.png").arg(name))));
        check(form.get());

        // « Plus de critères » opened on the shown form, and a folder with a long path: the window
        // grows taller than the laptop's area leaves, and stays inside it, its fields scrolling and
        // its buttons in view; the folder's box keeps the end of the path, elided at its start.
        form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->moreCriteriaButton()->click();
        m_folderAnswer = tree.folder(
            QStringLiteral("Projects and clients 2026/Invoices, receipts and other paperwork to keep/"
                           "A very long folder name that keeps going for quite a while"));
        form->chooseButton()->click();
        settle();
        QVERIFY(test::render(form.get())
                    .save(test::outputPath(QStringLiteral("action-form-long-%1.png").arg(name))));
        check(form.get());
        QVERIFY2(form->scrollArea()->viewport()->height() < form->scrollArea()->widget()->height(),
                 "the fields no longer need to scroll on the laptop: the row proves nothing");
        const QString shown = form->destinationLabel()->text();
        QVERIFY2(shown.startsWith(QStringLiteral("…")) &&
                     shown.endsWith(QStringLiteral("keeps going for quite a while")),
                 qPrintable(shown));
        QCOMPARE(form->destinationLabel()->accessibleName(),
                 QStringLiteral("Invoices, receipts and other paperwork to keep › "
                                "A very long folder name that keeps going for quite a while"));
        // Its tooltip tells the whole path, not the two names the box shortens.
        QCOMPARE(form->destinationLabel()->toolTip(), *m_folderAnswer);
    }

private:
    // What the event loop does between two events a person gives: each box whose content changed
    // lays itself out again and asks the one around it to do the same, one level at a time, and the
    // window takes the size asked of it when the window system says it has. Each round handles what
    // the one before it brought.
    static void settle()
    {
        for (int round = 0; round < 8; ++round)
            QCoreApplication::processEvents();
    }
};

QTEST_MAIN(ActionFormTest)
#include "tst_action_form.moc"
