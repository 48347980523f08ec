#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "core/Paths.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"
#include "ui/search/QueryBox.h"
#include "ui/search/SearchActionRow.h"
#include "ui/search/SearchResultsList.h"
#include "ui/search/SearchResultsModel.h"
#include "ui/search/SearchResultsView.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using test::FakeAppearance;
using test::TempTree;
using Item = SearchResultsModel::Item;
using Filter = SearchResultsModel::Filter;
using Content = SearchResultsView::Content;

namespace {

class ExaminedView final : public SearchResultsView
{
public:
    using SearchResultsView::actionButtons;
    using SearchResultsView::chips;
    using SearchResultsView::closeButton;
    using SearchResultsView::counterLabel;
    using SearchResultsView::list;
    using SearchResultsView::noResultBlock;
    using SearchResultsView::promptBlock;
    using SearchResultsView::queryBox;
    using SearchResultsView::refreshNow;
    using SearchResultsView::scrollArea;
    using SearchResultsView::SearchResultsView;
    using SearchResultsView::titleLabel;
};

QList<SearchResultsModel::Action> petals()
{
    const auto petal = [](const QString& label, const QString& symbol, bool enabled) {
        RosacePetal p;
        p.label = label;
        p.symbol = symbol;
        p.isEnabled = enabled;
        p.unavailableReason = u"Rien à proposer ici"_qs;
        p.color = PetalColor::blue;
        return p;
    };
    return {{0, petal(u"Par type"_qs, u"square.grid.2x2"_qs, true)},
            {1, petal(u"Par date"_qs, u"calendar"_qs, true)},
            {2, petal(u"À trier"_qs, u"tray"_qs, true)},
            {4, petal(u"Comme d'habitude, dans les dossiers de toujours"_qs, u"sparkles"_qs, false)}};
}

// Real files under a home folder of the test's own, dated some days back.
struct Files
{
    TempTree home;
    QStringList paths;

    Path add(const QString& relative, int daysAgo)
    {
        const Path path = home.file(relative);
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                              QFileDevice::FileModificationTime))
            qFatal("cannot date %s", qPrintable(path));
        paths.append(path);
        return path;
    }
};

// Shown as its panel shows it on the laptop's screen: centred, its top never above the area.
void show(QWidget& view)
{
    view.adjustSize();
    const QRect area = test::laptopArea;
    const QSize size = view.frameGeometry().size();
    view.move(area.x() + (area.width() - size.width()) / 2,
              std::max(area.y(), area.y() + (area.height() - size.height()) / 2));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    view.adjustSize();
}

// The picture, and the window whole inside the screen's available area, nothing cut or overlapping.
void save(QWidget& view, const QString& name)
{
    show(view);
    const QImage image = test::render(&view);
    QVERIFY(!image.isNull());
    QVERIFY(image.save(test::outputPath(name)));
    const QStringList faults = test::layoutFaults(&view);
    QVERIFY2(faults.isEmpty(), qPrintable(name + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
}

QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// The buttons of a built line: its check box, then the rest of it.
QList<PlainButton*> buttonsOf(QWidget* line)
{
    return line->findChildren<PlainButton*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class SearchResultsViewTest : public QObject
{
    Q_OBJECT
    FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        QVERIFY(test::useLaptopScreen());
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    void init() { m_appearance.setScheme(platform::ColorScheme::light); }

    void results_data();
    void results();
    void withoutResults_data();
    void withoutResults();
    void manyResults_data();
    void manyResults();
    void clicks();
    void fieldFollowsEditing();
    void petalLabelsAreWhole_data();
    void petalLabelsAreWhole();
    void namesKeepToOneLine();
};

void SearchResultsViewTest::petalLabelsAreWhole_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("whole");
    // The longest labels of the built-in petals, the longest first: all but the shortest of each
    // language. DejaVu Sans, which a desktop that names no family draws in, is wider than the
    // interface family.
    const QStringList french{u"Comme d'habitude"_qs, u"Par catégorie"_qs, u"Renommer"_qs,  u"Extensions"_qs,
                             u"Doublons"_qs,         u"Nettoyer"_qs,      u"Par sujet"_qs, u"Par date"_qs};
    const QStringList english{u"By category"_qs, u"Extensions"_qs, u"Duplicates"_qs, u"By subject"_qs,
                              u"Clean up"_qs,    u"As usual"_qs,   u"Rename"_qs,     u"By date"_qs};
    for (const QString& family : {test::interfaceFamily, u"DejaVu Sans"_qs})
        for (const auto& [language, labels] :
             {std::pair{"français", french}, std::pair{"english", english}}) {
            QTest::addRow("%s, eight, %s", language, qPrintable(family)) << family << labels << true;
            QTest::addRow("%s, seven, %s", language, qPrintable(family))
                << family << labels.mid(0, 7) << true;
        }
    // Names of one's own too long for any share of the bar: cut, the icon still beside them.
    QStringList own;
    for (int i = 1; i <= 8; ++i)
        own.append(u"Factures des Maraîchers de la Brenne, lot %1"_qs.arg(i));
    QTest::newRow("long names of one's own") << test::interfaceFamily << own << false;
}

// With seven or eight petals the buttons share the window's width; each shows its icon and its
// label on one line, whole for every built-in petal (set smaller when it must), cut with "…" only
// when a name of one's own is too long for the bar. The ink of the text lies in the box it is drawn
// in, beside the icon, and clear of the button's edges; the buttons stay apart, inside the bar.
void SearchResultsViewTest::petalLabelsAreWhole()
{
    QFETCH(QString, family);
    QFETCH(QStringList, labels);
    QFETCH(bool, whole);
    QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family + u" is not installed"_qs));
    const QFont before = QApplication::font();
    QFont font = before;
    font.setFamilies({family});
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });

    QList<SearchResultsModel::Action> actions;
    for (int i = 0; i < labels.size(); ++i) {
        RosacePetal petal;
        petal.label = labels.at(i);
        petal.symbol = u"folder"_qs;
        petal.isEnabled = true;
        actions.append({i, petal});
    }
    Files files;
    const FoundFiles found(u"facture"_qs, {files.add(u"a/facture.pdf"_qs, 0)}, u"Fichiers trouvés"_qs, true,
                           {u"facture"_qs});
    SearchResultsModel model(found, Filter::all, actions, files.home.path());
    ExaminedView view(model);
    view.refreshNow();
    show(view);
    const QList<PlainButton*>& buttons = view.actionButtons();
    QCOMPARE(buttons.size(), labels.size());
    const QRect bar = buttons.first()->parentWidget()->geometry();
    QVERIFY(bar.left() >= 16 && bar.right() < view.width() - 16);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        PlainButton* button = buttons[i];
        const QString label = button->accessibleName();
        QVERIFY(QRect(QPoint(), bar.size()).contains(button->geometry()));
        if (i > 0)
            QVERIFY(button->geometry().left() - buttons[i - 1]->geometry().right() - 1 >=
                    SearchActionRow::spacing);
        const SearchActionRow::Label shown =
            SearchActionRow::labelLayout(label, button->width(), button->height());
        if (whole)
            QCOMPARE(shown.text, label);
        else
            QVERIFY2(shown.text.endsWith(u"…"_qs) && label.startsWith(shown.text.chopped(1)),
                     qPrintable(shown.text));
        // The icon, then the text's ink, left to right, clear of the button's edges by the
        // smallest inset.
        const QFontMetricsF metrics(shown.font);
        const QRectF clear =
            QRectF(button->rect())
                .adjusted(SearchActionRow::smallestPadding, 0, -SearchActionRow::smallestPadding, 0);
        const QRectF icon(shown.iconCentre -
                              QPointF(SearchActionRow::iconSize, SearchActionRow::iconSize) / 2,
                          QSizeF(SearchActionRow::iconSize, SearchActionRow::iconSize));
        const QRectF ink = metrics.tightBoundingRect(shown.text).translated(shown.textRect.left(), 0);
        QVERIFY2(clear.contains(icon) && icon.right() < ink.left(), qPrintable(label));
        QVERIFY2(ink.left() >= shown.textRect.left() && ink.right() <= shown.textRect.right(),
                 qPrintable(QStringLiteral("%1: ink to %2, box to %3")
                                .arg(shown.text)
                                .arg(ink.right())
                                .arg(shown.textRect.right())));
        QVERIFY2(ink.right() <= clear.right(), qPrintable(label));
        QVERIFY(metrics.height() <= button->height());
    }
    // The row's name, in letters and dashes.
    const QString row =
        QString::fromUtf8(QTest::currentDataTag())
            .replace(QRegularExpression(u"\\W+"_qs, QRegularExpression::UseUnicodePropertiesOption), u"-"_qs);
    save(view, u"search_petals_%1.png"_qs.arg(row));
}

// A found file's name keeps to its line, its line break shown as a mark.
void SearchResultsViewTest::namesKeepToOneLine()
{
    Files files;
    const Path broken = files.add(u"a/ligne\nnouvelle.pdf"_qs, 2);
    const Path marked = files.add(u"a/ligne⏎nouvelle.pdf"_qs, 2);
    SearchResultsModel model(
        FoundFiles(u"ligne"_qs, files.paths, u"Fichiers trouvés"_qs, true, {u"ligne"_qs}), Filter::all,
        petals(), files.home.path());
    ExaminedView view(model);
    view.refreshNow();
    show(view);
    QVERIFY(test::drawnAlike(view.list()->line(Item::file(broken)), view.list()->line(Item::file(marked))));
}

void SearchResultsViewTest::results_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void SearchResultsViewTest::results()
{
    QFETCH(bool, dark);
    m_appearance.setScheme(dark ? platform::ColorScheme::dark : platform::ColorScheme::light);
    Files files;
    const Path longName =
        files.add(u"Documents/Factures/Fournisseurs/Maraîchers de la Brenne/facture "
                  u"maraîchers de la brenne, livraison de légumes de saison, mars 2025.pdf"_qs,
                  3);
    const Path april = files.add(u"Documents/Factures/facture avril.pdf"_qs, 0);
    const Path statement = files.add(u"Documents/Factures/relevé Brenne.pdf"_qs, 40);
    const Path download = files.add(u"Téléchargements/Facture-Ferrand-0425.pdf"_qs, 1);
    const FoundFiles found(u"facture"_qs, files.paths, u"Fichiers trouvés"_qs, true, {u"facture"_qs});
    SearchResultsModel model(found, Filter::all, petals(), files.home.path());
    ExaminedView view(model);
    model.select(Item::file(april));
    model.setCollapsed(parentPath(download), true);
    view.refreshNow();

    QCOMPARE(SearchResultsView::content(model), Content::results);
    QVERIFY(!view.chips().first()->isHidden());
    QCOMPARE(view.chips()[0]->text(), u"Tout · 4"_qs);
    QCOMPARE(view.chips()[1]->text(), u"Dans le nom · 3"_qs);
    QCOMPARE(view.chips()[2]->text(), u"Dans le texte · 1"_qs);
    QCOMPARE(view.queryBox()->field()->placeholderText(), u"Chercher dans le nom ou le texte"_qs);
    // Without an index that reads text, the field and the chip say that names alone are searched.
    model.setSearchesText(false);
    view.refreshNow();
    QCOMPARE(view.chips()[2]->text(), u"Texte non lu sans Tracker"_qs);
    QCOMPARE(view.queryBox()->field()->placeholderText(),
             u"Chercher dans le nom des fichiers : sans Tracker, leur texte n'est pas lu"_qs);
    model.setSearchesText(true);
    view.refreshNow();
    QCOMPARE(view.chips()[2]->text(), u"Dans le texte · 1"_qs);
    // With the text of some searched folders left unread, both name those folders.
    model.setFoldersWithoutText({files.home.path() + u"/Téléchargements"_qs, u"/srv/Archives/"_qs});
    view.refreshNow();
    QCOMPARE(view.chips()[2]->text(), u"Dans le texte · 1 (pas dans Téléchargements et Archives)"_qs);
    QCOMPARE(view.queryBox()->field()->placeholderText(),
             u"Chercher dans le nom ou le texte (le nom seulement dans Téléchargements et Archives)"_qs);
    QVERIFY(Translations::install(u"en"_qs));
    Wording::useLanguage(u"en"_qs);
    QCOMPARE(SearchResultsView::chipLabel(ActGroup::inText, 1, true, model.foldersWithoutText()),
             u"In the text · 1 (not in Téléchargements and Archives)"_qs);
    QCOMPARE(SearchResultsView::fieldPrompt(true, model.foldersWithoutText()),
             u"Search names or text (names only in Téléchargements and Archives)"_qs);
    QCOMPARE(SearchResultsView::chipLabel(ActGroup::inText, 0, true, {}, true),
             u"Text not read this time"_qs);
    QVERIFY(Translations::install(u"fr"_qs));
    Wording::useLanguage(u"fr"_qs);
    model.setFoldersWithoutText({});
    view.refreshNow();
    QCOMPARE(view.queryBox()->field()->placeholderText(), u"Chercher dans le nom ou le texte"_qs);
    QCOMPARE(view.titleLabel()->text(), Wording::whatToDo(3));
    QCOMPARE(view.counterLabel()->text(), u"sur 4 trouvés"_qs);
    QVERIFY(view.actionButtons()[0]->isEnabled());
    QVERIFY(!view.actionButtons()[3]->isEnabled());
    QCOMPARE(accessible(view.actionButtons()[3])->text(QAccessible::Description), u"Rien à proposer ici"_qs);

    // Folders: titles from the home folder down, the folded one announced as such.
    const QList<SearchResultsFolder>& folders = model.folders();
    QCOMPARE(folders[1].title, u"Documents / Factures"_qs);
    QWidget* folded = view.list()->line(Item::folder(folders[2].url));
    QVERIFY(folded);
    QCOMPARE(accessible(buttonsOf(folded)[1])->text(QAccessible::Value), u"replié"_qs);
    QCOMPARE(accessible(buttonsOf(folded)[1])->text(QAccessible::Name), u"Téléchargements, 1 élément"_qs);
    QCOMPARE(accessible(buttonsOf(folded)[0])->text(QAccessible::Name),
             u"Cocher le dossier Téléchargements"_qs);
    QVERIFY(!view.list()->line(Item::file(download)));
    QWidget* open = view.list()->line(Item::folder(folders[1].url));
    QCOMPARE(accessible(buttonsOf(open)[1])->text(QAccessible::Value), u"ouvert"_qs);

    // File lines: the check box says what pressing it does; the line reads its name, where the word
    // was found and its date.
    const QList<PlainButton*> statementLine = buttonsOf(view.list()->line(Item::file(statement)));
    QCOMPARE(accessible(statementLine[0])->text(QAccessible::Name), u"Cocher relevé Brenne.pdf"_qs);
    QVERIFY(accessible(statementLine[1])
                ->text(QAccessible::Name)
                .startsWith(u"relevé Brenne.pdf, dans le texte, "_qs));
    QCOMPARE(accessible(buttonsOf(view.list()->line(Item::file(longName)))[0])->text(QAccessible::Name),
             u"Décocher "_qs + lastComponent(longName));

    save(view, dark ? u"search_results_dark.png"_qs : u"search_results.png"_qs);
    QCOMPARE(view.width(), SearchResultsModel::windowWidth);
    // Opened from the command bar, the window leaves the keyboard to the list.
    QVERIFY(!view.queryBox()->field()->hasFocus());
    QVERIFY(!model.isEditing());
}

void SearchResultsViewTest::withoutResults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("content");

    QTest::newRow("no phrase, light") << QString() << false << int(Content::prompt);
    QTest::newRow("no phrase, dark") << QString() << true << int(Content::prompt);
    QTest::newRow("no result, light") << u"devis Ferrand"_qs << false << int(Content::noResult);
    QTest::newRow("no result, dark") << u"devis Ferrand"_qs << true << int(Content::noResult);
}

void SearchResultsViewTest::withoutResults()
{
    QFETCH(QString, text);
    QFETCH(bool, dark);
    QFETCH(int, content);
    m_appearance.setScheme(dark ? platform::ColorScheme::dark : platform::ColorScheme::light);

    const FoundFiles found = text.isEmpty() ? FoundFiles() : FoundFiles(text, {}, {}, true, text.split(u' '));
    SearchResultsModel model(found, Filter::all, petals(), u"/home/ana"_qs);
    ExaminedView view(model);
    QCOMPARE(int(SearchResultsView::content(model)), content);
    QCOMPARE(!view.promptBlock()->isHidden(), content == int(Content::prompt));
    QCOMPARE(!view.noResultBlock()->isHidden(), content == int(Content::noResult));
    QVERIFY(view.scrollArea()->isHidden());
    QVERIFY(view.chips().first()->parentWidget()->isHidden());
    QCOMPARE(view.titleLabel()->text(), u"Cherche des fichiers, puis choisis quoi en faire"_qs);
    QVERIFY(view.counterLabel()->text().isEmpty());
    for (PlainButton* button : view.actionButtons()) {
        QVERIFY(!button->isEnabled());
        // Greyed for want of a checked file, even when the petal itself is enabled.
        QCOMPARE(accessible(button)->text(QAccessible::Description), u"Rien à proposer ici"_qs);
    }
    save(view, u"search_results_%1%2.png"_qs.arg(text.isEmpty() ? u"prompt"_qs : u"none"_qs,
                                                 dark ? u"_dark"_qs : QString()));
}

void SearchResultsViewTest::manyResults_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("language");
    for (const int count : {100, 1000})
        for (const auto& [name, language] : {std::pair{"français", "fr"}, std::pair{"english", "en"}})
            QTest::addRow("%d, %s", count, name) << count << QString::fromLatin1(language);
}

// Many files, 25 to a folder: every folder starts folded. A hundred are found by a word, most in
// their names; a thousand by a search made only of conditions (no words), where no line shows
// where a word was found. Pictured in each language, whose sentences are not the same length.
void SearchResultsViewTest::manyResults()
{
    QFETCH(int, count);
    QFETCH(QString, language);
    QVERIFY(Translations::install(language));
    const auto french = qScopeGuard([] { Translations::install(u"fr"_qs); });
    const bool byWord = count < 1000;
    const int folders = count / 25;
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(u"/home/ana/Archives/Ferrand %1/%2 %3.pdf"_qs.arg(i % folders)
                         .arg(!byWord       ? u"scan"_qs
                              : i % 10 == 9 ? u"relevé"_qs
                                            : u"facture"_qs)
                         .arg(i));
    const FoundFiles found =
        byWord ? FoundFiles(u"facture"_qs, paths, Wording::searchTitle({}, count), true, {u"facture"_qs})
               : FoundFiles(u"pdf de plus d'un mois"_qs, paths, u"PDF"_qs, true, {});
    SearchResultsModel model(found, Filter::all, petals(), u"/home/ana"_qs);
    ExaminedView view(model);
    show(view);
    QCOMPARE(model.visibleItems().size(), folders);
    QCOMPARE(view.scrollArea()->height(), std::min(SearchResultsList::contentHeight(model.visibleItems()),
                                                   SearchResultsView::maximumListHeight));
    QVERIFY(view.list()->builtLineCount() < 40);

    for (const SearchResultsFolder& folder : model.folders())
        model.setCollapsed(folder.url, false);
    view.refreshNow();
    QCOMPARE(view.scrollArea()->height(), SearchResultsView::maximumListHeight);
    QCOMPARE(view.list()->contentHeight(), SearchResultsList::contentHeight(model.visibleItems()));
    // Only the lines in and near the 420 visible pixels are built.
    QVERIFY2(view.list()->builtLineCount() < 40, qPrintable(QString::number(view.list()->builtLineCount())));
    const QString name =
        accessible(buttonsOf(view.list()->line(Item::file(paths[0])))[1])->text(QAccessible::Name);
    const bool saysWhere =
        name.contains(Wording::matchPlace(false)) || name.contains(Wording::matchPlace(true));
    QVERIFY2(saysWhere == byWord, qPrintable(name));

    // The focus walks below the visible part: the list scrolls just enough to show it.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    for (int i = 0; i < 20; ++i)
        model.moveFocus(1);
    view.refreshNow();
    const QRect focused = *view.list()->lineRect(*model.focus());
    QCOMPARE(bar->value(), focused.bottom() + 1 - view.scrollArea()->height());
    QVERIFY(view.list()->line(*model.focus()));
    // Up again to a line above the visible part: its top meets the list's top.
    for (int i = 0; i < 19; ++i)
        model.moveFocus(-1);
    view.refreshNow();
    QCOMPARE(bar->value(), view.list()->lineRect(*model.focus())->top());

    // The last line, far below.
    model.setFocus(model.visibleItems().last());
    view.refreshNow();
    QCOMPARE(bar->value(), view.list()->lineRect(*model.focus())->bottom() + 1 - view.scrollArea()->height());
    QVERIFY(view.list()->line(*model.focus()));
    QVERIFY(view.list()->builtLineCount() < 40);
    save(view, language == u"fr"_qs ? u"search_results_%1.png"_qs.arg(count)
                                    : u"search_results_%1_%2.png"_qs.arg(count).arg(language));
}

void SearchResultsViewTest::clicks()
{
    const QStringList paths{u"/home/ana/Documents/facture Brenne.pdf"_qs,
                            u"/home/ana/Documents/relevé.pdf"_qs, u"/home/ana/Bureau/facture Ferrand.pdf"_qs};
    SearchResultsModel model(FoundFiles(u"facture"_qs, paths, u"Fichiers"_qs, true, {u"facture"_qs}),
                             Filter::all, petals(), u"/home/ana"_qs);
    ExaminedView view(model);
    show(view);
    QSignalSpy chosen(&model, &SearchResultsModel::choiceRequested);
    QSignalSpy closed(&model, &SearchResultsModel::closeRequested);
    const auto lineButtons = [&](const Item& item) {
        view.refreshNow();
        return buttonsOf(view.list()->line(item));
    };
    const Path documents = u"/home/ana/Documents"_qs;

    // The name of a file focuses its line, ends editing and leaves its check.
    model.setEditing(true);
    QTest::mouseClick(lineButtons(Item::file(paths[1]))[1], Qt::LeftButton);
    QCOMPARE(model.focus(), Item::file(paths[1]));
    QVERIFY(!model.isEditing());
    QVERIFY(!model.isChecked(paths[1]));
    // Its check box checks it.
    QTest::mouseClick(lineButtons(Item::file(paths[1]))[0], Qt::LeftButton);
    QVERIFY(model.isChecked(paths[1]));
    // A folder's check box: all checked, then none; a mixed one becomes checked.
    QTest::mouseClick(lineButtons(Item::folder(documents))[0], Qt::LeftButton);
    QCOMPARE(model.checkState(model.folders().first()), CheckState::unchecked);
    QTest::mouseClick(lineButtons(Item::file(paths[0]))[0], Qt::LeftButton);
    QCOMPARE(model.checkState(model.folders().first()), CheckState::mixed);
    QTest::mouseClick(lineButtons(Item::folder(documents))[0], Qt::LeftButton);
    QCOMPARE(model.checkState(model.folders().first()), CheckState::checked);
    // Its header folds it.
    QTest::mouseClick(lineButtons(Item::folder(documents))[1], Qt::LeftButton);
    QVERIFY(model.isCollapsed(documents));
    QCOMPARE(model.focus(), Item::folder(documents));

    // A chip chooses the filter; checked files hidden by it still go to the petal, in found order.
    QTest::mouseClick(view.chips()[2], Qt::LeftButton);
    QCOMPARE(model.filter(), Filter::inText);
    view.refreshNow();
    QTest::mouseClick(view.actionButtons()[1], Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first()[0].toLongLong(), 1);
    QCOMPARE(chosen.first()[1].value<QList<Path>>(), paths);
    // A greyed petal does nothing.
    QTest::mouseClick(view.actionButtons()[3], Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QTest::mouseClick(view.closeButton(), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(view.titleLabel()->text(), Wording::whatToDo(3));
}

void SearchResultsViewTest::fieldFollowsEditing()
{
    // The search key's window: the field holds the keyboard from the start.
    SearchResultsModel model(FoundFiles(), Filter::all, petals(), u"/home/ana"_qs);
    model.setEditing(true);
    ExaminedView view(model);
    show(view);
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QLineEdit* field = view.queryBox()->field();
    QTRY_VERIFY(field->hasFocus());
    QSignalSpy searched(&model, &SearchResultsModel::searchRequested);
    QTest::keyClicks(field, u"devis"_qs);
    QCOMPARE(model.query(), u"devis"_qs);
    QCOMPARE(searched.last().first().toString(), u"devis"_qs);

    // The result arrives while the search ran; the typed text stays.
    model.setSearching(true);
    view.refreshNow();
    QVERIFY(view.queryBox()->isSpinning());
    model.update(
        FoundFiles(u"devis"_qs, {u"/home/ana/devis Ferrand.pdf"_qs}, u"Fichiers"_qs, true, {u"devis"_qs}));
    view.refreshNow();
    QVERIFY(!view.queryBox()->isSpinning());
    QCOMPARE(field->text(), u"devis"_qs);

    // The keys leave the field: it gives the keyboard up. Ctrl+F brings it back.
    model.leaveField();
    QVERIFY(!field->hasFocus());
    save(view, u"search_results_list_keys.png"_qs);
    model.setEditing(true);
    QVERIFY(field->hasFocus());
    // A click elsewhere in the window ends editing.
    view.closeButton()->setFocusPolicy(Qt::StrongFocus);
    view.closeButton()->setFocus(Qt::MouseFocusReason);
    QVERIFY(!model.isEditing());
}

QTEST_MAIN(SearchResultsViewTest)
#include "tst_search_results_view.moc"
