// The command bar, the found-file search and the search window joined to the coordinator: real
// files walked in a temporary home with the desktop's French user folders, a clock moved by hand, a
// ranking and a Quick Look answered by the test, the file manager faked.
#include "CoordinatorShell.h"
#include "FakeFileManagerWindows.h"
#include "FakeFileRevealer.h"
#include "app/CommandBarFlow.h"
#include "app/FloatingPanel.h"
#include "app/FoundFileSearch.h"
#include "app/MainWindowModel.h"
#include "app/PendingTextIndex.h"
#include "app/QuickLookPreview.h"
#include "app/SearchPlacement.h"
#include "app/SearchWindowFlow.h"
#include "core/CustomAction.h"
#include "core/search/SearchRequest.h"
#include "platform/FileIndexError.h"
#include "platform/FolderWalkIndex.h"
#include "ui/commandbar/CommandBarModel.h"
#include "ui/commandbar/CommandMatcher.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Wording.h"
#include "ui/quicklook/QuickLookPlacement.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/search/SearchResultsModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPromise>
#include <QScreen>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

// The folders as they are, walked at each search, counting the walks; it may read the text too.
class CountingIndex final : public platform::FileIndex
{
public:
    bool searchesText() const override { return readsText; }
    QStringList files(const QStringList& scopes, std::stop_token stop) const override
    {
        ++walks;
        lastScopes = scopes;
        return m_walk.files(scopes, stop);
    }
    QSet<QString> filesWithText(const QString&, const QStringList&, std::stop_token) const override
    {
        if (textFails)
            throw platform::FileIndexError(platform::FileIndexError::Reason::queryFailed,
                                           "the extractor died of a signal");
        return withText;
    }
    QStringList foldersWithoutText(const QStringList& scopes) const override
    {
        askedWithoutText = scopes;
        return withoutText;
    }

    mutable std::atomic<int> walks{0};
    mutable QStringList lastScopes;
    // What the index says of the scopes' text, and the scopes it was asked about last.
    QStringList withoutText;
    mutable QStringList askedWithoutText;
    // Whether it reads the text, whether asking the text fails (Tracker's miner broken under it),
    // and the files whose text it finds for any word.
    bool readsText = false;
    std::atomic_bool textFails{false};
    QSet<QString> withText;

private:
    platform::FolderWalkIndex m_walk;
};

// An index of the text that finds one file for any word.
class TextIndex final : public platform::FileIndex
{
public:
    bool searchesText() const override { return true; }
    QStringList files(const QStringList&, std::stop_token) const override { return {}; }
    QSet<QString> filesWithText(const QString&, const QStringList&, std::stop_token) const override
    {
        return {QStringLiteral("/facture.pdf")};
    }
};

// The reordering by meaning, answered by the test.
struct Ranking
{
    struct Request
    {
        QList<Path> files;
        QString query;
        std::shared_ptr<QPromise<std::optional<QList<Path>>>> promise;
        std::stop_token stop;
    };
    QList<Request> requests;

    QFuture<std::optional<QList<Path>>> ask(const QList<Path>& files, const QString& query,
                                            std::stop_token stop)
    {
        auto promise = std::make_shared<QPromise<std::optional<QList<Path>>>>();
        promise->start();
        requests.append({files, query, promise, std::move(stop)});
        return promise->future();
    }
    static void answer(Request& request, const std::optional<QList<Path>>& files)
    {
        request.promise->addResult(files);
        request.promise->finish();
    }
};

// Quick Look's content: a plain widget that remembers its file.
class FakeQuickLook final : public QuickLookPreview
{
public:
    QWidget* show(QWidget* current, const Path& file) override
    {
        shown.append(file);
        if (current && current->property("quickLook").toBool()) {
            current->setProperty("file", file);
            return current;
        }
        auto* content = new QWidget;
        content->setProperty("quickLook", true);
        content->setProperty("file", file);
        ++made;
        return content;
    }
    void clear(QWidget* current) override
    {
        if (current)
            current->setProperty("file", QString());
    }

    QStringList shown;
    int made = 0;
};

QKeyEvent key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
              bool autoRepeat = false)
{
    return QKeyEvent(QEvent::KeyPress, code, modifiers, text, autoRepeat);
}

// A started coordinator in a home of its own (Bureau, Documents, Téléchargements as the desktop's
// user folders) holding real files, with its search, reveal, ranking, main window and Quick Look
// faked or counted.
struct SearchShell
{
    CountingIndex index;
    FakeFileRevealer revealer;
    FakeFileManagerWindows windows;
    MainWindowModel mainWindow;
    FakeQuickLook quickLook;
    Ranking ranking;
    bool hasModel = false;
    int vectorCalls = 0;
    CoordinatorShell shell;

    explicit SearchShell(std::optional<QString> journal = std::nullopt)
        : shell(journal, [this](ShellBackends& backends) {
            backends.fileIndex = &index;
            backends.fileRevealer = &revealer;
            backends.fileManagerWindows = &windows;
            backends.mainWindow = &mainWindow;
            backends.quickLook = &quickLook;
            backends.phraseVectors = [this]() -> std::optional<PhraseVectors> {
                if (!hasModel)
                    return std::nullopt;
                return PhraseVectors([](const QStringList& phrases, std::stop_token) {
                    return QList<QList<float>>(phrases.size(), QList<float>{1.0F, 0.0F});
                });
            };
            backends.rankFiles = [this](const QList<Path>& files, const QString& query,
                                        std::stop_token stop) {
                return ranking.ask(files, query, std::move(stop));
            };
        })
    {
        TempTree& tree = shell.tree;
        qputenv("HOME", tree.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", tree.path(".config").toUtf8());
        tree.file(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                            "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                            "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        // Newest first: the April invoice, the March one, the old one filed away; the notes match
        // no word, the copy outside the user folders is never searched.
        file("Téléchargements/facture-avril.pdf", 3);
        file("Documents/facture-mars.pdf", 2);
        file("Documents/Archives/facture-2019.pdf", 1);
        file("Bureau/notes.txt", 4);
        file("Ailleurs/facture-cachée.pdf", 5);
        shell->start();
    }
    Coordinator* operator->() { return shell.coordinator.get(); }
    Coordinator& coordinator() { return *shell.coordinator; }
    QString path(const QString& relative) const { return shell.tree.path(relative); }
    // A file modified `hoursAgo`... counted from the newest: a larger age is a newer file.
    void file(const QString& relative, int order)
    {
        const QString path = shell.tree.file(relative, "%PDF-1.4\n");
        QFile handle(path);
        handle.open(QIODevice::ReadWrite);
        handle.setFileTime(QDateTime::currentDateTimeUtc().addDays(order - 10),
                           QFileDevice::FileModificationTime);
    }
    QList<Path> invoices() const
    {
        return {path("Téléchargements/facture-avril.pdf"), path("Documents/facture-mars.pdf"),
                path("Documents/Archives/facture-2019.pdf")};
    }
    // The rosette on screen with nothing selected, as the rosette key leaves it before the reading.
    void showRosace()
    {
        shell->placeRosace(false);
        QVERIFY(shell->rosacePanel()->isVisible());
    }
    // A key pressed where the keyboard is: the panel's focused widget, else the panel; whether
    // something took it. The offscreen platform may make another window active (Quick Look when it
    // shows): the panel's own focused widget then stands for where the keyboard is.
    bool press(FloatingPanel* panel, QKeyEvent event)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != panel)
            focus = panel->focusWidget();
        QCoreApplication::sendEvent(focus ? focus : panel, &event);
        return event.isAccepted();
    }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    int enabledPetals()
    {
        int count = 0;
        for (const RosacePetal& petal : shell->rosace()->petals())
            count += petal.isEnabled;
        return count;
    }
};

} // namespace

class TestSearchWiring : public QObject
{
    Q_OBJECT
private slots:
    // ---- Where the panels go --------------------------------------------------------------------

    void placement_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("origin");
        const QRect screen(0, 30, 1920, 1050); // a top bar of 30
        QTest::newRow("bar a quarter below the top")
            << "quarter" << QSize(560, 101) << screen << QPoint(680, 293);
        QTest::newRow("odd sizes round to the nearest")
            << "quarter" << QSize(561, 10) << QRect(5, 7, 1001, 999) << QPoint(225, 257);
        QTest::newRow("results centred") << "centred" << QSize(832, 400) << screen << QPoint(544, 355);
        QTest::newRow("results taller than the screen keep their top")
            << "centred" << QSize(832, 1200) << screen << QPoint(544, 30);
        // A 1366×768 laptop with a top bar and a bottom panel: a window that would reach past the
        // bottom a quarter down goes up as far as it needs.
        const QRect laptop(0, 32, 1366, 696);
        QTest::newRow("laptop: bar a quarter below the top")
            << "quarter" << QSize(640, 120) << laptop << QPoint(363, 206);
        QTest::newRow("laptop: tall window moved up to end inside")
            << "quarter" << QSize(832, 600) << laptop << QPoint(267, 128);
        QTest::newRow("laptop: results centred")
            << "centred" << QSize(832, 560) << laptop << QPoint(267, 100);
    }
    void placement()
    {
        QFETCH(QString, formula);
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QPoint, origin);
        const QPoint placed = formula == "quarter" ? SearchPlacement::quarterBelowTop(size, available)
                                                   : SearchPlacement::centredBelowTop(size, available);
        QCOMPARE(placed, origin);
    }

    // ---- Search folders ---------------------------------------------------------------------

    void searchScopes_data()
    {
        QTest::addColumn<QStringList>("destinations");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("inside Documents: searched there")
            << QStringList{"/h/Documents/Factures"} << QStringList{};
        QTest::newRow("Documents itself is not searched twice")
            << QStringList{"/h/Documents"} << QStringList{};
        QTest::newRow("nor with a trailing slash") << QStringList{"/h/Documents/"} << QStringList{};
        QTest::newRow("another volume, after the user folders")
            << QStringList{"/media/u/Photos"} << QStringList{"/media/u/Photos"};
        QTest::newRow("a name that only starts like Documents")
            << QStringList{"/h/Documents anciens"} << QStringList{"/h/Documents anciens"};
        QTest::newRow("two actions into one folder: once")
            << QStringList{"/srv/tri", "/h/Bureau/x", "/srv/tri/"} << QStringList{"/srv/tri"};
    }
    void searchScopes()
    {
        QFETCH(QStringList, destinations);
        QFETCH(QStringList, extra);
        QList<CustomAction> actions;
        for (const QString& destination : destinations)
            actions.append(CustomAction{QUuid::createUuid(), "A", {}, destination, false});
        const QStringList user{"/h/Bureau", "/h/Documents", "/h/Téléchargements"};
        QCOMPARE(FoundFileSearch::searchScopes(user, actions), user + extra);
    }

    // The desktop's own user folders, read from its settings, are where a search looks.
    void scopesFromTheDesktop()
    {
        SearchShell s;
        QCOMPARE(s->searchScopes(),
                 (QStringList{s.path("Bureau"), s.path("Documents"), s.path("Téléchargements")}));
    }

    // ---- The delayed search -----------------------------------------------------------------

    // Typing quickly walks the folders once, a quarter of a second after the last key; the window
    // shows what was found newest first and is no longer searching.
    void typingSearchesOnceAfterThePause()
    {
        SearchShell s;
        s->toggleSearch();
        SearchResultsModel* results = s->results();
        QVERIFY(results);
        for (const QString text : {"f", "fa", "fac", "fact", "factu"}) {
            results->setQuery(text);
            s.shell.clock.advance(100ms);
        }
        QVERIFY(results->isSearching());
        s.shell.clock.advance(149ms);
        QTest::qWait(20);
        QCOMPARE(s.index.walks.load(), 0);
        s.shell.clock.advance(1ms);
        QTRY_COMPARE(results->found().files(), s.invoices());
        QCOMPARE(s.index.walks.load(), 1);
        QCOMPARE(s.index.lastScopes, s->searchScopes());
        QVERIFY(!results->isSearching());
        QCOMPARE(results->found().text(), QStringLiteral("factu"));

        // A text too short for a search leaves the list as it was, no longer searching.
        results->setQuery("f");
        QVERIFY(!results->isSearching());
        QVERIFY(!s->foundFileSearch().isDelayed());
        QCOMPARE(results->found().files(), s.invoices());
    }

    // A search whose text the index could not read this time (Tracker's extractor killed under it)
    // shows the names, and the window's chip says that the text was not read, not that no text
    // holds the word; the next search reads the text again and counts what it found there.
    void aSearchWithoutItsTextSaysSo()
    {
        SearchShell s;
        s.index.readsText = true;
        s.index.textFails = true;
        s.index.withText = {s.path("Bureau/notes.txt")};
        s->toggleSearch();
        SearchResultsModel* results = s->results();
        QVERIFY(results);
        QVERIFY(results->searchesText());
        const auto chips = [&s] {
            QStringList texts;
            for (const PlainButton* button : s->resultsPanel()->content()->findChildren<PlainButton*>())
                texts.append(button->text());
            return texts;
        };
        results->setQuery("facture");
        s.shell.clock.advance(250ms);
        QTRY_COMPARE(results->found().files(), s.invoices());
        QTRY_VERIFY2(chips().contains(QStringLiteral("Texte non lu cette fois")),
                     qPrintable(chips().join('\n')));
        QVERIFY2(!chips().join('\n').contains(QStringLiteral("Dans le texte")),
                 qPrintable(chips().join('\n')));

        s.index.textFails = false;
        results->setQuery("factur");
        s.shell.clock.advance(250ms);
        QTRY_COMPARE(results->found().files().size(), 4);
        QTRY_VERIFY2(chips().contains(QStringLiteral("Dans le texte · 1")), qPrintable(chips().join('\n')));
    }

    // A search with words over several files arrives twice when the model is installed: newest
    // first, then in the order of meaning. Without words, with one file or without the model, once.
    void reordering_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("model");
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("ranked");
        QTest::newRow("words and several files") << "facture" << true << 3 << true;
        QTest::newRow("without the model") << "facture" << false << 3 << false;
        QTest::newRow("only a kind of file") << "photos" << true << 0 << false;
        QTest::newRow("one file") << "avril" << true << 1 << false;
    }
    void reordering()
    {
        QFETCH(QString, text);
        QFETCH(bool, model);
        QFETCH(int, found);
        QFETCH(bool, ranked);
        SearchShell s;
        QList<FoundFiles> delivered;
        const auto deliver = [&delivered](const FoundFiles& files) { delivered.append(files); };
        const auto rankFiles = s->backends().rankFiles;
        const SearchRequest request = SearchRequest::parse(text);
        // Without the model the ranking answers nothing, as the real one does.
        s.ranking.requests.clear();
        s->startDelayedSearch(request, text, deliver);
        s.shell.clock.advance(250ms);
        QTRY_COMPARE(delivered.size(), 1);
        QCOMPARE(delivered[0].files().size(), found);
        QCOMPARE(delivered[0].text(), text);
        QCOMPARE(delivered[0].title(), Wording::searchTitle(request.filter, found));
        QCOMPARE(delivered[0].canSave(), !request.filter.isEmpty());
        QCOMPARE(s.ranking.requests.size(), found >= 2 ? 1 : 0);
        if (!s.ranking.requests.isEmpty()) {
            QCOMPARE(s.ranking.requests[0].query, text);
            QList<Path> reversed(delivered[0].files().crbegin(), delivered[0].files().crend());
            Ranking::answer(s.ranking.requests[0], model ? std::optional(reversed) : std::nullopt);
        }
        // The reordering's end: its rows delivered, or the ranking over without them.
        if (ranked)
            QTRY_COMPARE(delivered.size(), 2);
        QTRY_VERIFY(!s->foundFileSearch().isRanking());
        // A short look for a delivery too many: it has a moment to come, the wait decides nothing.
        QTest::qWait(50);
        QCOMPARE(delivered.size(), ranked ? 2 : 1);
        if (ranked)
            QCOMPARE(delivered[1], delivered[0].replacingFiles(QList<Path>(delivered[0].files().crbegin(),
                                                                           delivered[0].files().crend())));
        Q_UNUSED(rankFiles);
    }

    // A newer keystroke while the older search is being reordered: the older reordering is told to
    // stop, and its order never arrives.
    void newerSearchDropsTheOlderRanking()
    {
        SearchShell s;
        s.showRosace();
        s->openBar(QString());
        CommandBarModel* bar = s->bar();
        QVERIFY(bar);
        bar->setText("fac");
        s.shell.clock.advance(250ms);
        QTRY_VERIFY(bar->found().has_value());
        QCOMPARE(bar->found()->files(), s.invoices());
        QCOMPARE(s.ranking.requests.size(), 1);
        bar->setText("factur");
        QVERIFY(s.ranking.requests[0].stop.stop_requested());
        Ranking::answer(s.ranking.requests[0], QList<Path>{s.invoices().last()});
        QTest::qWait(50);
        QVERIFY(!bar->found() || bar->found()->text() == "fac");
        s.shell.clock.advance(250ms);
        QTRY_VERIFY(bar->found() && bar->found()->text() == "factur");
        QCOMPARE(bar->found()->files(), s.invoices());
    }

    // ---- The rosette on found files ---------------------------------------------------------

    // Files of one folder are first shown selected in it, and the rosette comes once the file
    // manager is in front; files of two folders show the rosette at once. Every petal starts
    // disabled, then those that can act are enabled and planned.
    void actOnFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("revealed");
        QTest::newRow("one folder") << QStringList{"Documents/facture-mars.pdf",
                                                   "Documents/Archives/../x.pdf"}
                                    << true;
        QTest::newRow("two folders") << QStringList{"Documents/facture-mars.pdf",
                                                    "Téléchargements/facture-avril.pdf"}
                                     << false;
    }
    void actOnFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, revealed);
        SearchShell s;
        QList<Path> paths;
        for (const QString& file : files)
            paths.append(QDir::cleanPath(s.path(file)));
        s.showRosace();
        s->openBar("fac");
        s->rosace()->setHighlighted(1);
        s->actOnFiles(paths);
        QVERIFY(!s->bar());
        QCOMPARE(s->selection(), paths);
        const QString scope = Wording::foundFiles(paths.size(), revealed ? 1 : 2);
        QCOMPARE(s->rosace()->scope(), scope);
        QCOMPARE(s->selectionLabel(), scope);
        QCOMPARE(s->rosace()->highlighted(), std::nullopt);
        QVERIFY(s.enabledPetals() > 0);
        QVERIFY(s->analysis().has_value());
        QCOMPARE(s.revealer.revealedTogether, revealed ? QList<QStringList>{paths} : QList<QStringList>{});
        QCOMPARE(s->rosacePanel()->isVisible(), !revealed);
        if (revealed) {
            s.windows.activate(true);
            QTRY_VERIFY(s->rosacePanel()->isVisible());
        }
    }

    // Without a journal nothing can act: the rosette shows the found files, every petal disabled.
    void foundFilesWithoutExecutor()
    {
        SearchShell s{QString()};
        s->prepareRosace(s.invoices());
        QVERIFY(!s->analyseFoundFiles());
        QCOMPARE(s.enabledPetals(), 0);
        QCOMPARE(s->selection(), s.invoices());
    }

    // ---- The command bar --------------------------------------------------------------------

    // The bar opens only over a visible rosette and once; Space opens it empty, a letter with that
    // letter, the write control empty. It hides the rosette, sits a quarter below the top of the
    // screen and says so.
    void openingTheBar()
    {
        SearchShell s;
        s->openBar("x");
        QVERIFY(!s->bar());
        s.showRosace();
        QVERIFY(s.press(s->rosacePanel(), key(Qt::Key_G, Qt::NoModifier, "g")));
        QVERIFY(s->bar());
        QCOMPARE(s->bar()->text(), QStringLiteral("g"));
        // The rosette goes once the bar has the keyboard.
        QTRY_VERIFY(!s->rosacePanel()->isVisible());
        QVERIFY(s->barPanel()->isVisible());
        QCOMPARE(s->barPanel()->pos(),
                 SearchPlacement::quarterBelowTop(s->barPanel()->size(), s.available()));
        QCOMPARE(s.shell.announcer.texts().last(), QStringLiteral("Barre Écrire ouverte"));
        CommandBarModel* first = s->bar();
        s->openBar("y");
        QCOMPARE(s->bar(), first);

        s->closeBar();
        QVERIFY(!s->barPanel()->isVisible());
        QVERIFY(!s->rosacePanel()->isVisible());
        s.showRosace();
        QVERIFY(s.press(s->rosacePanel(), key(Qt::Key_Space, Qt::NoModifier, " ")));
        QCOMPARE(s->bar()->text(), QString());
        s->closeBar();
        s.showRosace();
        s->rosace()->write();
        QVERIFY(s->bar());
        // Escape reaches the bar before its field and closes it.
        QVERIFY(s.press(s->barPanel(), key(Qt::Key_Escape)));
        QVERIFY(!s->bar());
    }

    // The matcher is kept between openings, and replaced when the embedding model comes or goes.
    void matcherFollowsTheModel()
    {
        SearchShell s;
        const auto first = s->currentMatcher();
        QVERIFY(!first->usesModel());
        QCOMPARE(first->threshold(), 0.84);
        QCOMPARE(first->pause(), std::chrono::milliseconds(120));
        QCOMPARE(s->currentMatcher(), first);
        s.hasModel = true;
        const auto withModel = s->currentMatcher();
        QVERIFY(withModel != first);
        QVERIFY(withModel->usesModel());
        QCOMPARE(s->currentMatcher(), withModel);
        s.hasModel = false;
        QVERIFY(!s->currentMatcher()->usesModel());
    }

    // Every disabled built-in petal gets the scope's text while nothing is selected (else the
    // general sentence), every action off the rosette the sentence that says so; enabled petals,
    // custom ones and the two not offered never appear.
    void unavailableReasons_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing selected, a scope") << false << "Lecture du dossier…"
                                                   << "Lecture du dossier…";
        QTest::newRow("nothing selected, no scope") << false << ""
                                                    << "Rien à proposer pour cette sélection";
        QTest::newRow("files selected") << true << "2 fichiers"
                                        << "Rien à proposer pour cette sélection";
    }
    void unavailableReasons()
    {
        QFETCH(bool, selected);
        QFETCH(QString, scope);
        QFETCH(QString, reason);
        SearchShell s;
        PetalLayout layout = PetalLayout::defaultLayout();
        const QUuid id = QUuid::createUuid();
        layout.customActions = {CustomAction{id, "Factures", {}, s.path("Documents"), false}};
        layout.items = {PetalItem::action(PetalAction::byType), PetalItem::action(PetalAction::byDate),
                        PetalItem::action(PetalAction::usual), PetalItem::custom(id)};
        s->setLayout(layout);
        s.showRosace();
        if (selected)
            s->setSelection(s.invoices());
        s->rosace()->setScope(scope);
        s->rosace()->modifyPetal(1, [](RosacePetal& petal) { petal.isEnabled = true; });
        const QString off = CommandBarFlow::offTheRosette();
        QCOMPARE(s->unavailableReasons(), (QMap<PetalAction, QString>{{PetalAction::byType, reason},
                                                                      {PetalAction::toSort, off},
                                                                      {PetalAction::duplicates, off},
                                                                      {PetalAction::cleanUp, off},
                                                                      {PetalAction::rename, off},
                                                                      {PetalAction::extensions, off}}));
    }

    // A named action whose petal can act hides the bar, shows the rosette and chooses the petal as
    // a click would; one that cannot keeps the bar open with its reasons refreshed.
    void launchingFromTheBar()
    {
        SearchShell s;
        s.showRosace();
        s->openBar("date");
        QSignalSpy chosen(s->rosace(), &RosaceModel::petalChosen);
        s->launchFromBar(PetalAction::byDate);
        QVERIFY(s->bar());
        QCOMPARE(chosen.size(), 0);
        QVERIFY(s->bar()->unavailable().contains(PetalAction::byDate));

        s->rosace()->modifyPetal(1, [](RosacePetal& petal) { petal.isEnabled = true; });
        QVERIFY(!s->bar()->unavailable().contains(PetalAction::byDate));
        s->launchFromBar(PetalAction::byDate);
        QVERIFY(!s->bar());
        QVERIFY(s->rosacePanel()->isVisible());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toInt(), 1);
    }

    // A phrase the catalogue gives for an action is read as that action, on the rosette or not:
    // off the rosette its row says why it cannot run and Return runs nothing, never the closest
    // petal; on the rosette Return chooses its petal.
    void phraseOfAnActionOffTheRosette_data()
    {
        QTest::addColumn<bool>("onRosette");
        QTest::newRow("off the rosette") << false;
        QTest::newRow("on the rosette") << true;
    }
    void phraseOfAnActionOffTheRosette()
    {
        QFETCH(bool, onRosette);
        SearchShell s;
        PetalLayout layout = PetalLayout::defaultLayout();
        if (onRosette)
            layout.items.append(PetalItem::action(PetalAction::extensions));
        s->setLayout(layout);
        s.showRosace();
        s->setSelection(s.invoices());
        for (int i = 0; i < s->rosace()->petals().size(); ++i)
            s->rosace()->modifyPetal(i, [](RosacePetal& petal) { petal.isEnabled = true; });
        s->openBar(QString());
        CommandBarModel* bar = s->bar();
        QVERIFY(bar);
        bar->setText(CommandMatcher::examplePhrase(PetalAction::extensions).toLower());
        QCOMPARE(bar->answer(), CommandAnswer::recognized({PetalAction::extensions}));
        QCOMPARE(bar->notUnderstoodMessage(), std::nullopt);
        QCOMPARE(bar->rows().size(), 1);
        const CommandRow row = bar->rows().first();
        QCOMPARE(row.action, PetalAction::extensions);
        QCOMPARE(row.isEnabled, onRosette);
        QCOMPARE(row.detail, onRosette ? subtitle(PetalAction::extensions) : CommandBarFlow::offTheRosette());

        QSignalSpy chosen(s->rosace(), &RosaceModel::petalChosen);
        QVERIFY(s.press(s->barPanel(), key(Qt::Key_Return)));
        if (onRosette) {
            QCOMPARE(chosen.size(), 1);
            QCOMPARE(chosen[0][0].toInt(), int(layout.items.size()) - 1);
            QVERIFY(!s->bar());
        } else {
            QCOMPARE(chosen.size(), 0);
            QCOMPARE(s->bar(), bar);
            QVERIFY(!s->preview());
        }
    }

    // A search saved as a petal becomes a draft named after its words whose filter finds what the
    // search found; the main window opens on its actions tab when it can be opened.
    void savingAsPetal_data()
    {
        QTest::addColumn<bool>("opener");
        QTest::newRow("main window can open") << true;
        QTest::newRow("no opener yet: the draft waits") << false;
    }
    void savingAsPetal()
    {
        QFETCH(bool, opener);
        SearchShell s;
        int opened = 0;
        if (opener)
            s.mainWindow.setOpen(OpenMainWindow{[&opened] { ++opened; }});
        s.showRosace();
        s->openBar(QString());
        s->bar()->setText("factures maraîchers de plus de 2 Mo");
        s->saveAsPetal(s->bar()->text());
        QVERIFY(!s->bar());
        QVERIFY(!s->rosacePanel()->isVisible());
        const std::optional<ActionDraft> draft = s.mainWindow.actionDraft();
        QVERIFY(draft);
        const SearchRequest request = SearchRequest::parse("factures maraîchers de plus de 2 Mo");
        QCOMPARE(draft->name, QStringLiteral("Factures maraichers"));
        QCOMPARE(draft->filter.nameContains, QStringLiteral("factures maraichers"));
        QCOMPARE(draft->filter.largerThanMegabytes, 2.0);
        FileFilter rest = draft->filter;
        rest.nameContains.clear();
        QCOMPARE(rest, request.filter);
        QCOMPARE(draft->destination, std::nullopt);
        QCOMPARE(draft->icon, std::nullopt);
        QCOMPARE(opened, opener ? 1 : 0);
        QCOMPARE(s.mainWindow.tab(), opener ? MainTab::actions : MainTab::history);
    }

    // Closing the bar ends the interaction it belonged to (the reading and, without a preview, the
    // analysis); dismissing it for another panel cancels only its own searches.
    void closingVersusDismissing()
    {
        SearchShell s;
        s.showRosace();
        s->openBar("fac");
        Task read, analysis;
        s->setSelectionRead(read);
        s->setAnalysis(analysis);
        s->setPendingChoice(2);
        s->searchFromBar("factur");
        QVERIFY(s->foundFileSearch().isDelayed());
        s->dismissBar();
        QVERIFY(!s->foundFileSearch().isDelayed());
        QVERIFY(!read.isCancelled() && !analysis.isCancelled());
        QCOMPARE(s->pendingChoice(), 2);

        s.showRosace();
        s->setSelectionRead(read);
        s->setAnalysis(analysis);
        s->setPendingChoice(2);
        s->openBar("fac");
        s->closeBar();
        QVERIFY(read.isCancelled() && analysis.isCancelled());
        QCOMPARE(s->pendingChoice(), std::nullopt);
        QVERIFY(!s->rosacePanel()->isVisible());
    }

    // Revealing a found file closes the bar and shows the file in its folder.
    void revealingFromTheBar()
    {
        SearchShell s;
        s.showRosace();
        s->openBar("fac");
        s->revealFromBar(s.invoices().first());
        QVERIFY(!s->bar());
        QCOMPARE(s.revealer.revealed, QStringList{s.invoices().first()});
    }

    // ---- The search window ------------------------------------------------------------------

    // The search key opens an empty window ready for typing a quarter below the top; the key again
    // closes it. A run or a visible preview keeps it shut.
    void toggling()
    {
        SearchShell s;
        s.showRosace();
        s->openBar("fac");
        s->toggleSearch();
        QVERIFY(!s->bar());
        QVERIFY(!s->rosacePanel()->isVisible());
        SearchResultsModel* results = s->results();
        QVERIFY(results);
        QVERIFY(results->isEditing());
        QCOMPARE(results->found(), FoundFiles());
        QVERIFY(s->resultsPanel()->isVisible());
        QCOMPARE(s->resultsPanel()->pos(),
                 SearchPlacement::quarterBelowTop(s->resultsPanel()->size(), s.available()));
        QCOMPARE(s.shell.announcer.texts().last(), SearchWindowFlow::editingAnnouncement());
        s->toggleSearch();
        QVERIFY(!s->results());
        QVERIFY(!s->resultsPanel()->isVisible());

        s->setRun(Task());
        s->toggleSearch();
        QVERIFY(!s->results());
        s->setRun(std::nullopt);
        s->previewPanel()->show();
        s->toggleSearch();
        QVERIFY(!s->results());
    }

    // The command bar's Ctrl+Return opens the window on the bar's files, centred, the list holding
    // the keyboard, with the conversions left out and an unreachable custom petal greyed.
    void resultsFromTheBar()
    {
        SearchShell s;
        PetalLayout layout = PetalLayout::defaultLayout();
        const QUuid id = QUuid::createUuid();
        layout.customActions = {CustomAction{id, "Ailleurs", {}, "/nulle/part/ici", false}};
        layout.items = {PetalItem::action(PetalAction::byType), PetalItem::action(PetalAction::extensions),
                        PetalItem::custom(id)};
        s->setLayout(layout);
        s.index.withoutText = {s.path("Téléchargements")};
        s.showRosace();
        s->openBar(QString());
        s->bar()->setText("fac");
        s.shell.clock.advance(250ms);
        QTRY_VERIFY(s->bar()->found().has_value());
        QVERIFY(s.press(s->barPanel(), key(Qt::Key_Return, Qt::ControlModifier)));
        QVERIFY(!s->bar());
        SearchResultsModel* results = s->results();
        QVERIFY(results);
        QVERIFY(!results->isEditing());
        // The window names the searched folders whose text the index does not read.
        QCOMPARE(s.index.askedWithoutText, s->searchScopes());
        QCOMPARE(results->foldersWithoutText(), s.index.withoutText);
        QCOMPARE(results->found().files(), s.invoices());
        QCOMPARE(s->resultsPanel()->pos(),
                 SearchPlacement::centredBelowTop(s->resultsPanel()->size(), s.available()));
        QVERIFY(s.shell.announcer.texts().last().startsWith(Wording::showAllResults(3) + ". "));
        QCOMPARE(results->actions().size(), 2);
        QCOMPARE(results->actions()[0].index, 0);
        QVERIFY(results->actions()[0].petal.isEnabled);
        QCOMPARE(results->actions()[1].index, 2);
        QVERIFY(!results->actions()[1].petal.isEnabled);
    }

    // A petal button closes the window, puts the rosette where it was and chooses the petal on the
    // checked files: pending while the analysis runs, then the preview.
    void petalOnCheckedFiles()
    {
        SearchShell s;
        s.showRosace();
        s->openBar(QString());
        s->bar()->setText("fac");
        s.shell.clock.advance(250ms);
        QTRY_VERIFY(s->bar()->found().has_value());
        s->bar()->showAllResults();
        const QPoint centre = QRectF(s->resultsPanel()->frameGeometry()).center().toPoint();
        s->results()->choose(s->results()->actions()[0]);
        QVERIFY(!s->results());
        QCOMPARE(s->selection(), s.invoices());
        QCOMPARE(QRectF(s->rosacePanel()->frameGeometry()).center(), QPointF(centre));
        QVERIFY(s->pendingChoice() == 0 || s->preview());
        QTRY_VERIFY(s->preview());
        QVERIFY(s->previewPanel()->isVisible());
    }

    // Return on the list opens the rosette on the checked files; a corrected query searches again
    // and keeps the window.
    void openingCheckedFiles()
    {
        SearchShell s;
        s->toggleSearch();
        s->results()->setQuery("facture");
        s.shell.clock.advance(250ms);
        QTRY_COMPARE(s->results()->found().files().size(), 3);
        QVERIFY(s.press(s->resultsPanel(), key(Qt::Key_Return)));
        QVERIFY(!s->results()->isEditing());
        QVERIFY(s.press(s->resultsPanel(), key(Qt::Key_Return)));
        QVERIFY(!s->results());
        QCOMPARE(s->selection(), s.invoices());
        QVERIFY(s->rosacePanel()->isVisible());
    }

    // Ctrl+Y shows the focused file beside the window without taking the keyboard, follows the
    // focus, hides on a folder; Escape closes Quick Look first, then the window.
    void quickLook()
    {
        SearchShell s;
        s->toggleSearch();
        s->results()->setQuery("facture");
        s.shell.clock.advance(250ms);
        QTRY_COMPARE(s->results()->found().files().size(), 3);
        FloatingPanel* results = s->resultsPanel();
        FloatingPanel* look = s->quickLookPanel();
        QVERIFY(s.press(results, key(Qt::Key_Down)));
        QVERIFY(s.press(results, key(Qt::Key_Y, Qt::ControlModifier)));
        QVERIFY(!look->isVisible()); // a folder has the focus
        QVERIFY(s.press(results, key(Qt::Key_Down)));
        const Path first = *s->results()->focusedFile();
        QVERIFY(s.press(results, key(Qt::Key_Y, Qt::ControlModifier)));
        QVERIFY(look->isVisible());
        QCOMPARE(s.quickLook.shown, QStringList{first});
        QCOMPARE(look->size(), QSize(QuickLookPreview::width, QuickLookPreview::height));
        QCOMPARE(look->pos(), QuickLookPlacement::origin(results->frameGeometry(), s.available()));
        // Held Down: the next line is a folder, and Quick Look goes.
        QVERIFY(s.press(results, key(Qt::Key_Down, Qt::NoModifier, {}, true)));
        QVERIFY(!look->isVisible());
        QVERIFY(s.press(results, key(Qt::Key_Down)));
        QVERIFY(s.press(results, key(Qt::Key_Y, Qt::ControlModifier)));
        QVERIFY(look->isVisible());
        QCOMPARE(s.quickLook.shown, (QStringList{first, *s->results()->focusedFile()}));
        QCOMPARE(s.quickLook.made, 1);
        QVERIFY(s.press(results, key(Qt::Key_Escape)));
        QVERIFY(!look->isVisible());
        QVERIFY(s->results());
        // A file gone meanwhile: Quick Look stays hidden.
        QFile::remove(*s->results()->focusedFile());
        QVERIFY(s.press(results, key(Qt::Key_Y, Qt::ControlModifier)));
        QVERIFY(!look->isVisible());
        QVERIFY(s.press(results, key(Qt::Key_Escape)));
        QVERIFY(!s->results());
    }

    // Quick Look follows the list wherever its focus goes, not only on Down and Up: a corrected
    // search, a chip or a fold that no longer shows the focused file take Quick Look away (it stood
    // over « Aucun fichier trouvé », or over another file, still showing the first); a search that
    // still finds it keeps it; a click on another file shows that one.
    void quickLookFollowsTheList_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("shown"); // relative path, empty: Quick Look gone
        QTest::newRow("a search that finds nothing") << "search zzqq"
                                                     << "";
        QTest::newRow("a search that finds another file") << "search mars"
                                                          << "";
        QTest::newRow("a search that still finds it") << "search avril"
                                                      << "Téléchargements/facture-avril.pdf";
        QTest::newRow("a chip that hides it") << "chip"
                                              << "";
        QTest::newRow("its folder folded") << "fold"
                                           << "";
        QTest::newRow("a click on another file") << "click"
                                                 << "Documents/facture-mars.pdf";
    }
    void quickLookFollowsTheList()
    {
        QFETCH(QString, road);
        QFETCH(QString, shown);
        SearchShell s;
        s->toggleSearch();
        SearchResultsModel* results = s->results();
        results->setQuery("facture");
        s.shell.clock.advance(250ms);
        QTRY_COMPARE(results->found().files().size(), 3);
        FloatingPanel* panel = s->resultsPanel();
        FloatingPanel* look = s->quickLookPanel();
        QVERIFY(s.press(panel, key(Qt::Key_Down)));
        QVERIFY(s.press(panel, key(Qt::Key_Down)));
        const Path first = s.path("Téléchargements/facture-avril.pdf");
        QCOMPARE(results->focusedFile(), std::optional<Path>(first));
        QVERIFY(s.press(panel, key(Qt::Key_Y, Qt::ControlModifier)));
        QVERIFY(look->isVisible());

        if (road.startsWith(QLatin1String("search "))) {
            const QString text = road.mid(7);
            QVERIFY(s.press(panel, key(Qt::Key_F, Qt::ControlModifier)));
            QVERIFY(results->isEditing());
            results->setQuery(text);
            s.shell.clock.advance(250ms);
            QTRY_COMPARE(results->found().text(), text);
        } else if (road == QLatin1String("chip")) {
            results->setFilter(SearchResultsModel::Filter::inText);
        } else if (road == QLatin1String("fold")) {
            results->toggleCollapsed(s.path("Téléchargements"));
        } else {
            results->select(SearchResultsItem::file(s.path("Documents/facture-mars.pdf")));
        }
        QCOMPARE(look->isVisible(), !shown.isEmpty());
        QCOMPARE(look->content()->property("file").toString(), shown.isEmpty() ? QString() : s.path(shown));
        QCOMPARE(s.quickLook.shown.last(), shown.isEmpty() ? first : s.path(shown));
        // Gone, it stays gone when the focus moves on to a file; shown, Ctrl+Y closes it.
        if (shown.isEmpty()) {
            if (const QList<Path> left = results->filteredFiles(); !left.isEmpty())
                results->select(SearchResultsItem::file(left.last()));
        } else {
            QVERIFY(s.press(panel, key(Qt::Key_Y, Qt::ControlModifier)));
        }
        QVERIFY(!look->isVisible());
    }

    // Quick Look on the preview forgets its file whenever the preview goes: run, closed, or made
    // way for the rosette on other files. Only hidden, a file still loading would load on and the
    // last picture stay in memory.
    void quickLookGoesWithThePreview_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("run") << "run";
        QTest::newRow("closed") << "closed";
        QTest::newRow("rosette opened again") << "reopened";
    }
    void quickLookGoesWithThePreview()
    {
        QFETCH(QString, road);
        SearchShell s;
        s->toggleSearch();
        s->results()->setQuery("facture");
        s.shell.clock.advance(250ms);
        QTRY_COMPARE(s->results()->found().files().size(), 3);
        s->results()->choose(s->results()->actions()[0]);
        QTRY_VERIFY(s->preview());
        QKeyEvent ctrlY = key(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(s->handlePreviewKey(&ctrlY));
        FloatingPanel* look = s->quickLookPanel();
        QVERIFY(look->isVisible());
        QCOMPARE(s.quickLook.shown.size(), 1);
        QCOMPARE(look->content()->property("file").toString(), s.quickLook.shown.first());
        // The keyboard lent to a dialog over the preview: the road alone must clear Quick Look, not a
        // preview that lost the keyboard.
        auto* elsewhere = new QWidget(s->previewPanel()->content(), Qt::Dialog);
        elsewhere->show();
        elsewhere->activateWindow();
        QTRY_VERIFY(elsewhere->isActiveWindow());

        if (road == QLatin1String("run")) {
            QKeyEvent ret = key(Qt::Key_Return);
            QVERIFY(s->handlePreviewKey(&ret));
            QVERIFY(s->run());
        } else if (road == QLatin1String("closed")) {
            s->closePreview();
        } else {
            s.showRosace();
        }
        QVERIFY(!look->isVisible());
        QCOMPARE(look->content()->property("file").toString(), QString());
        QTRY_VERIFY(!s->run());
    }

    // ---- The index of the text, before the desktop has said whether it is there --------------

    // A search asked before the answer waits for it, on its own thread, then gets the index made
    // once for every search, or nothing in the text when it is not there.
    void theTextIndexWaitsForTheDesktopsAnswer_data()
    {
        QTest::addColumn<bool>("available");
        QTest::newRow("Tracker's miner") << true;
        QTest::newRow("no miner") << false;
    }

    void theTextIndexWaitsForTheDesktopsAnswer()
    {
        QFETCH(bool, available);
        QPromise<bool> answer;
        QFuture<bool> answered = answer.future();
        answer.start();
        std::atomic<int> made{0};
        const PendingTextIndex index([answered] { return answered.result(); },
                                     [&made]() -> std::unique_ptr<platform::FileIndex> {
                                         ++made;
                                         return std::make_unique<TextIndex>();
                                     });
        auto search = [&index] { return index.filesWithText(QStringLiteral("facture"), {}, {}); };
        std::future<QSet<QString>> first = std::async(std::launch::async, search);
        std::future<QSet<QString>> second = std::async(std::launch::async, search);
        QCOMPARE(first.wait_for(50ms), std::future_status::timeout);
        answer.addResult(available);
        answer.finish();
        const QSet<QString> expected =
            available ? QSet<QString>{QStringLiteral("/facture.pdf")} : QSet<QString>();
        QCOMPARE(first.get(), expected);
        QCOMPARE(second.get(), expected);
        QCOMPARE(index.searchesText(), available);
        QCOMPARE(made.load(), available ? 1 : 0);
    }
};

QTEST_MAIN(TestSearchWiring)
#include "tst_search_wiring.moc"
