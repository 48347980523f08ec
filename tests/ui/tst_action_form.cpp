#include "FakeAppearance.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/actions/ActionFormState.h"
#include "ui/foundation/Wording.h"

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

} // namespace

class ActionFormTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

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
};

QTEST_MAIN(ActionFormTest)
#include "tst_action_form.moc"
