/*
 * Drives the history page through Qt Test, from a single run's row up to the whole main window.
 * Hand-made rows go in through HistoryView::setContent(), and the tests read back visible labels,
 * button titles and accessible texts, while clicks come back through callbacks that append to
 * m_calls. One test instead puts a real executor and journal behind a HistoryTab and holds the
 * journal's read halfway, to look at the page while it waits. The expected texts are French unless
 * a test installs English, so a test that changes the language puts French back when it leaves.
 * The last test writes pictures and checks the window's layout.
 */
#include "ExecutionFixtures.h"
#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "StatementWatch.h"
#include "ViewRendering.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Translations.h"
#include "ui/mainwindow/EmptyHistory.h"
#include "ui/mainwindow/HistoryController.h"
#include "ui/mainwindow/HistoryRowView.h"
#include "ui/mainwindow/HistoryTab.h"
#include "ui/mainwindow/HistoryView.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowView.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using namespace quorvane;
using test::FakeAppearance;
using Status = HistoryRow::Status;
// QTest keeps table cells as QVariant, so Status must be a known metatype before statuses_data()
// can declare a column of it and QFETCH can read it back.
Q_DECLARE_METATYPE(Status)

namespace {

// Builds a run whose texts are fixed, so that tests vary just the id, period, status and files.
// Leaving items out is not the same as passing an empty list: without a value an open run shows a
// progress indicator, with an empty list it shows none, as files() checks.
HistoryRow row(std::int64_t id, HistoryPeriod period, Status status = Status::undoable(),
               std::optional<QList<HistoryRow::Item>> items = std::nullopt)
{
    return {id,
            QStringLiteral("Par type"),
            QStringLiteral("square.grid.2x2"),
            QStringLiteral("Hier, 18:42"),
            QStringLiteral("12 éléments · 2 à la corbeille"),
            period,
            status,
            items};
}

// isVisibleTo() asks whether a label would show if the view itself were shown. Labels hidden on
// purpose are left out, yet the helper also works on a view that was never shown, as in
// statuses().
QStringList texts(const QWidget& view)
{
    QStringList all;
    for (const QLabel* label : view.findChildren<QLabel*>())
        if (label->isVisibleTo(&view))
            all.append(label->text());
    return all;
}

// Uses the same visibility rule as texts(). Other kinds of button are left out, so a result can be
// compared with the whole list of expected titles.
QStringList buttonTitles(const QWidget& view)
{
    QStringList all;
    for (const CapsuleButton* button : view.findChildren<CapsuleButton*>())
        if (button->isVisibleTo(&view))
            all.append(button->text());
    return all;
}

} // namespace

class TestHistoryView : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    // The callbacks' names and run ids in the order they were called. init() empties the list
    // before each test function and each data row, so a test can compare it whole.
    QList<std::pair<QString, std::int64_t>> m_calls;

    std::unique_ptr<HistoryView> makeView()
    {
        // Makes a callback that notes its own name with the id it receives. The inner lambda
        // copies the pointer to the name, which stays valid after makeView() returns because the
        // names are string literals.
        auto record = [this](const char* what) {
            return [this, what](std::int64_t id) { m_calls.append({QString::fromLatin1(what), id}); };
        };
        auto view = std::make_unique<HistoryView>(record("toggle"), record("undo"), record("restore"));
        view->resize(720, 600);
        return view;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(test::useLaptopScreen());
        // Installed before the first widget is built, so that the views take their colours from
        // the fake and pictures() can switch the scheme.
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    // The fake is a member of this object, so it is uninstalled before the object goes away.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    void init() { m_calls.clear(); }

    // setContent() takes the rows, whether the journal is being read, whether reading it failed,
    // and the ids of the runs whose detail is open. This test goes through the empty, filled and
    // failed bodies on one view, so each change must also clear away the body before it.
    void bodies()
    {
        auto view = makeView();
        view->show();
        // Empty: the empty state, no subtitle.
        QVERIFY(view->findChild<EmptyHistory*>());
        QVERIFY(!texts(*view).contains(HistoryView::subtitle()));

        // Only yesterday and older: two sections in that order.
        view->setContent({row(3, HistoryPeriod::older), row(2, HistoryPeriod::yesterday)}, false, false, {});
        // The rows are passed with the older one first and yesterday still comes out first: the
        // order of sections follows the period, not the order of the rows.
        QCOMPARE(HistoryView::periods({row(3, HistoryPeriod::older), row(2, HistoryPeriod::yesterday)}),
                 (QList<HistoryPeriod>{HistoryPeriod::yesterday, HistoryPeriod::older}));
        QVERIFY(view->periodHeader(HistoryPeriod::yesterday));
        // A period without rows has no header at all, and periodHeader() answers null for it.
        QVERIFY(!view->periodHeader(HistoryPeriod::lastWeek));
        // The count is part of the header's accessible name and agrees in number: "1 rangement"
        // here, "2 rangements" in folding().
        QCOMPARE(view->periodHeader(HistoryPeriod::older)->accessibleName(),
                 QStringLiteral("Plus ancien, 1 rangement"));
        QVERIFY(texts(*view).contains(HistoryView::subtitle()));
        // No events are processed since setContent(), so the empty state must have left the widget
        // tree by the time that call returns. Handing it to deleteLater() while it is still a
        // child would fail here.
        QVERIFY(!view->findChild<EmptyHistory*>());

        // The journal unreadable: the error instead of the rows, the subtitle still there.
        view->setContent({row(3, HistoryPeriod::older)}, false, true, {});
        QVERIFY(texts(*view).contains(HistoryView::errorText()));
        QVERIFY(texts(*view).contains(HistoryView::subtitle()));
        // Row 3 was passed along with the failure and still gets no view: the error wins over the
        // rows.
        QVERIFY(!view->rowView(3));
    }

    // The tab opened while the journal's read is held: it says that it is reading, not that
    // nothing was tidied yet, then shows what the read answers.
    void readingThenRows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<bool>("tidied");
        QTest::newRow("French") << "fr"
                                << "Lecture de l'historique…" << true;
        QTest::newRow("English") << "en"
                                 << "Reading the history…" << true;
        // With an empty journal the page must still say that it is reading, because it can't know
        // the answer before the read ends.
        QTest::newRow("nothing tidied yet") << "fr"
                                            << "Lecture de l'historique…" << false;
    }

    void readingThenRows()
    {
        QFETCH(QString, language);
        QFETCH(QString, reading);
        QFETCH(bool, tidied);
        // Set up before the language changes, so French comes back even when a failed check
        // returns early. The other tests compare French texts.
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        QVERIFY(Translations::install(language));
        test::StatementWatch watch; // before the journal's connection is opened
        test::Workspace space;
        std::int64_t runID = 0;
        // One real move gives the journal a single run, whose id is looked for at the end. Without
        // it runID stays 0 and is not used.
        if (tidied)
            runID = space.executor
                        ->run(space.plan(
                            {FileOperation::move(space.file("work/in/a.txt"), space.path("work/out/a.txt"))}))
                        .runID;
        HistoryServices services;
        // Shares the pointer without owning it: built from an empty shared_ptr, it has no count
        // and deletes nothing. The workspace remains the owner and must outlive the tab, which it
        // does by being declared earlier.
        const std::shared_ptr<Executor> executor(std::shared_ptr<void>(), space.executor.get());
        services.executor = [executor] { return executor; };
        services.isUndoing = [] { return false; };
        services.symbolFor = [](const std::optional<QString>&) { return QStringLiteral("tray"); };

        // Armed after the run above is recorded and before the tab exists, so that the tab's first
        // read of the summaries is the one that gets held.
        watch.hold(QStringLiteral("GROUP BY run.id")); // the summaries
        // Whatever the verdict, the read ends before the journal does.
        const auto letGo = qScopeGuard([&watch] {
            // Releasing comes first because waitForDone() has no time limit here and a read still
            // held would block it forever. When the test passes, this is a second release. The
            // guard is declared after the workspace and before the tab, so it runs once the tab is
            // gone and while the journal still exists.
            watch.release();
            QThreadPool::globalInstance()->waitForDone();
        });
        HistoryTab tab(services);
        // Connected while the read is bound to be held, so the end of the reload can't slip by
        // unseen.
        QSignalSpy finished(tab.controller(), &HistoryController::reloadFinished);
        tab.resize(720, 600);
        tab.show();
        // Waits until the read has really reached the held statement. Without this the checks
        // below could pass merely because the read had not begun. The events processed next bring
        // the page up to date.
        QVERIFY(watch.waitUntilHeld(10000));
        QCoreApplication::processEvents();
        QVERIFY2(!tab.view()->findChild<EmptyHistory*>(), "the empty history shown while reading");
        QVERIFY(texts(*tab.view()).contains(reading));

        watch.release();
        // wait() counts signals that arrive after it starts, and it runs the event loop that
        // brings the read's result to this thread. Processing events between the release and this
        // line could use up the signal and make the wait time out.
        QVERIFY(finished.wait(10000));
        QVERIFY(!texts(*tab.view()).contains(reading));
        if (tidied) {
            QVERIFY(tab.view()->rowView(runID));
            QVERIFY(!tab.view()->findChild<EmptyHistory*>());
        } else {
            QVERIFY(tab.view()->findChild<EmptyHistory*>());
        }
    }

    // Folding belongs to the view: a click on a period's header hides that period's rows, leaves
    // the other periods alone and tells the owner nothing.
    void folding()
    {
        auto view = makeView();
        view->show();
        view->setContent(
            {row(1, HistoryPeriod::today), row(2, HistoryPeriod::today), row(3, HistoryPeriod::older)}, false,
            false, {});
        QCOMPARE(view->periodHeader(HistoryPeriod::today)->accessibleName(),
                 QStringLiteral("Aujourd'hui, 2 rangements"));
        QCOMPARE(view->periodHeader(HistoryPeriod::today)->accessibleValue, QStringLiteral("Ouvert"));
        view->periodHeader(HistoryPeriod::today)->click();
        QCoreApplication::processEvents();
        // A folded period has no row views, so rowView() answers null for run 1, while run 3 in
        // the other section is still found.
        QVERIFY(!view->rowView(1));
        QVERIFY(view->rowView(3));
        QCOMPARE(view->periodHeader(HistoryPeriod::today)->accessibleValue, QStringLiteral("Replié"));
        // Folding survives new values.
        view->setContent({row(1, HistoryPeriod::today, Status::undone()), row(2, HistoryPeriod::today),
                          row(3, HistoryPeriod::older)},
                         false, false, {});
        // Run 1 comes back with another status, so this is a real update, and its period must stay
        // folded. The fold is remembered by the view and is not part of the content passed in.
        QVERIFY(!view->rowView(1));
        view->periodHeader(HistoryPeriod::today)->click();
        QVERIFY(view->rowView(1));
        // Two clicks on the header and not one toggle, undo or restore was reported.
        QVERIFY(m_calls.isEmpty());
    }

    // Each row pairs a status with its text and the titles of its visible capsule buttons. An
    // empty text means that there is nothing to say, an empty list that the run offers no action.
    void statuses_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("undoable") << Status::undoable() << "annulable" << QStringList{"Annuler ce plan"};
        // The counts 3 and 1 check the plural and the singular, where both noun and verb change:
        // "3 fichiers ont bougé", "1 fichier a bougé".
        QTest::newRow("blocked 3") << Status::blocked(3)
                                   << "Annulation impossible\n3 fichiers ont bougé depuis" << QStringList{};
        QTest::newRow("blocked 1") << Status::blocked(1) << "Annulation impossible\n1 fichier a bougé depuis"
                                   << QStringList{};
        // A single modified file is named in the sentence; from two files on, the sentence gives
        // their number instead, and the button goes from "Le" to "Les".
        QTest::newRow("modified, one")
            << Status::modified({"devis.pdf"}) << "« devis.pdf » a été modifié depuis le rangement."
            << QStringList{"Le remettre quand même"};
        QTest::newRow("modified, two")
            << Status::modified({"a.pdf", "b.pdf"}) << "2 fichiers ont été modifiés depuis le rangement."
            << QStringList{"Les remettre quand même"};
        QTest::newRow("checking") << Status::checking() << "" << QStringList{};
        QTest::newRow("undoing") << Status::undoing() << "Annulation…" << QStringList{};
        QTest::newRow("undone") << Status::undone() << "Annulé" << QStringList{};
    }
    void statuses()
    {
        QFETCH(Status, status);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        QCOMPARE(HistoryRowView::statusText(status), text);
        // The row is built alone, closed and never shown. Its callbacks receive no id, unlike
        // those of HistoryView, so the tests write the 9 themselves.
        HistoryRowView view(
            row(9, HistoryPeriod::today, status), false, [] {},
            [this] {
                m_calls.append({"undo", 9});
            },
            [this] {
                m_calls.append({"restore", 9});
            });
        QCOMPARE(buttonTitles(view), buttons);
        QStringList expectedTexts;
        // For an undoable run the button stands in place of the text: "annulable" is read out in
        // the accessible name below but must not appear as a label.
        if (status.kind != Status::Kind::undoable && !text.isEmpty())
            expectedTexts.append(text);
        // The whole list is compared, so the run's title, date and summary must not turn up as
        // labels either.
        QCOMPARE(texts(view), expectedTexts);
        // The run reads as one: its texts and its status, those not empty.
        QStringList label{"Par type", "Hier, 18:42", "12 éléments · 2 à la corbeille"};
        if (!text.isEmpty())
            label.append(text);
        // For an undone run this gives "Par type, Hier, 18:42, 12 éléments · 2 à la corbeille,
        // Annulé". While checking, the text is empty and the name ends after the third part, with
        // no trailing comma.
        QCOMPARE(view.summaryButton()->accessibleName(), label.join(", "));
        // The cast gives null when the status has no capsule button, and the click is then
        // skipped. Whether a button should be there was already settled by comparing the titles.
        if (auto* button = qobject_cast<CapsuleButton*>(view.statusButton())) {
            button->click();
            QCOMPARE(m_calls.size(), 1);
            // One button serves two actions: on an undoable run it undoes, on a modified one it
            // puts the files back regardless.
            QCOMPARE(m_calls.first().first, status.kind == Status::Kind::undoable ? "undo" : "restore");
        }
    }

    void files()
    {
        auto view = makeView();
        view->show();
        view->setContent({row(1, HistoryPeriod::today)}, false, false, {1});
        // Run 1 is open but its files are not known yet, so an indicator stands in for them.
        QVERIFY(view->rowView(1)->findChild<QProgressBar*>());
        // The three fields are the file's name, the folder it left and the folder it went to. No
        // destination means the trash, and both texts below say so in words.
        const HistoryRow::Item trashed{"old.log", "~/Downloads", std::nullopt};
        const HistoryRow::Item moved{"facture.pdf", "~/Downloads", QString("~/Documents/Factures")};
        QCOMPARE(HistoryRowView::itemToolTip(trashed), QStringLiteral("~/Downloads/old.log → Corbeille"));
        QCOMPARE(HistoryRowView::itemLabel(trashed),
                 QStringLiteral("old.log, de ~/Downloads vers la corbeille"));
        QCOMPARE(HistoryRowView::itemLabel(moved),
                 QStringLiteral("facture.pdf, de ~/Downloads vers ~/Documents/Factures"));
        // The same run with its files: updated where it stands.
        HistoryRowView* before = view->rowView(1);
        view->setContent({row(1, HistoryPeriod::today, Status::undoable(), QList{moved, trashed})}, false,
                         false, {1});
        QCOMPARE(view->rowView(1), before);
        // A widget given to deleteLater() remains a child until its deferred deletion is handled,
        // which processEvents() may leave pending. Sending those events here lets findChild() see
        // what is really left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before->findChild<QProgressBar*>());
        QCOMPARE(before->summaryButton()->accessibleValue, QStringLiteral("détail ouvert"));
        // An empty list shows nothing under the line, and no indicator.
        view->setContent({row(1, HistoryPeriod::today, Status::undoable(), QList<HistoryRow::Item>{})}, false,
                         false, {1});
        QCoreApplication::processEvents();
        QVERIFY(!before->findChild<QProgressBar*>());
        before->summaryButton()->click();
        // HistoryView adds the run's id to the row's click. Exactly one entry also shows that the
        // updates above reported nothing.
        QCOMPARE(m_calls, (QList<std::pair<QString, std::int64_t>>{{"toggle", 1}}));
    }

    // A file's name in a run's detail keeps to its line, its line break shown as a mark.
    void namesKeepToOneLine()
    {
        // Builds a view with one open run holding one file of the given name. Both views have the
        // same size and otherwise equal content, so a difference in the drawing can come only from
        // the name.
        const auto detail = [this](const QString& name) {
            auto view = makeView();
            view->show();
            view->setContent({row(1, HistoryPeriod::today, Status::undoable(),
                                  QList{HistoryRow::Item{name, "~/Downloads", QString("~/Documents")}})},
                             false, false, {1});
            return view;
        };
        const auto broken = detail("ligne\nnouvelle.pdf");
        const auto marked = detail("ligne⏎nouvelle.pdf");
        // A line break drawn as such would make the row taller or cut the name, and the two
        // drawings would differ.
        QVERIFY(test::drawnAlike(broken->rowView(1), marked->rowView(1)));
    }

    void sidebar()
    {
        // Two logs keep apart what the sidebar asks for and what gets built: selected notes
        // requested tabs, built notes the pages created.
        QList<MainTab> selected;
        QStringList built;
        MainWindowView view(
            MainTab::history, [&](MainTab tab) { selected.append(tab); },
            [&](MainTab tab, QWidget* parent) {
                built.append(rawValue(tab));
                return new QWidget(parent);
            });
        view.resize(832, 448);
        view.show();
        // Just the starting tab's page is built; the others wait until they are selected.
        QCOMPARE(built, QStringList{"history"});
        view.row(MainTab::general)->click();
        QCOMPARE(selected, QList<MainTab>{MainTab::general});
        // The caller decides: nothing changes until it answers.
        QCOMPARE(built, QStringList{"history"});
        // Selected twice on purpose: the page must be built the first time and not again, so
        // "general" appears once in the list.
        view.setSelection(MainTab::general);
        view.setSelection(MainTab::general);
        QCOMPARE(built, (QStringList{"history", "general"}));
        QVERIFY(view.row(MainTab::general)->isSelected);
        QVERIFY(!view.row(MainTab::history)->isSelected);
        // The first row's top edge lies 50 below the top; the content column takes the rest.
        QCOMPARE(view.row(MainTab::history)->geometry().top(), 50);
        QCoreApplication::processEvents();
        // 832 less 208 leaves 624, the width also given to the empty view in pictures(). The
        // events processed before this let the layout settle.
        QCOMPARE(view.content()->width(), 832 - 208);
    }

    // The window as a person sees it, light and dark, for a look at the PNGs.
    void pictures()
    {
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        // Two languages in two schemes give four pictures of the filled page. Each light pass adds
        // one of the reading state, and the empty page comes last, which makes seven files.
        for (const QString language : {QStringLiteral("fr"), QStringLiteral("en")})
            for (const bool dark : {false, true}) {
                // Installed before the window and the view are built, so that their texts come out
                // in this language. The rows' own texts are given below and stay French in both.
                QVERIFY(Translations::install(language));
                m_appearance.setScheme(dark ? platform::ColorScheme::dark : platform::ColorScheme::light);
                MainWindow::Hooks hooks;
                MainWindow window(MainTab::history, {}, hooks);
                window.resize(MainWindow::defaultSize);
                auto view = makeView();
                // The view now has two owners, the unique_ptr and its parent. It is declared after
                // the window, so it is destroyed first and leaves its parent. In the other order
                // it would be deleted twice.
                view->setParent(window.view()->content());
                view->setContent({{1, "Par type", "square.grid.2x2", "Aujourd'hui, 09:05",
                                   "12 éléments · 2 à la corbeille", HistoryPeriod::today, Status::undoable(),
                                   QList<HistoryRow::Item>{{"facture-mars.pdf", "~/Téléchargements",
                                                            QString("~/Documents/Factures")},
                                                           {"setup.deb", "~/Téléchargements", std::nullopt}}},
                                  {2, "Par date", "calendar", "Aujourd'hui, 08:40", "3 éléments",
                                   HistoryPeriod::today, Status::modified({"devis.odt"}), std::nullopt},
                                  {3, "Rangement", "tray", "Hier, 18:42", "1 élément",
                                   HistoryPeriod::yesterday, Status::blocked(3), std::nullopt},
                                  {4, "Nettoyer", "trash", "3 déc., 10:00", "4 à la corbeille",
                                   HistoryPeriod::lastWeek, Status::undone(), std::nullopt}},
                                 false, false, {1});
                view->setGeometry(window.view()->content()->rect());
                // In place of the window's own tab, which has no history to show.
                for (HistoryView* own : window.findChildren<HistoryView*>())
                    if (own != view.get())
                        own->hide();
                window.show();
                // setParent() hides a widget, so showing the window is not enough to bring the
                // view back.
                view->show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                // Set a second time because the content column may get its final size only once
                // the window is shown and laid out.
                view->setGeometry(window.view()->content()->rect());
                QCoreApplication::processEvents();
                QVERIFY(test::render(&window).save(test::outputPath(
                    QStringLiteral("history_%1_%2.png").arg(dark ? "dark" : "light", language))));
                // On the laptop's screen: inside its available area, nothing cut or overlapping.
                const QStringList faults = test::layoutFaults(&window);
                QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
                if (dark)
                    continue;
                // While the journal is read.
                view->setContent({}, true, false, {});
                QCoreApplication::processEvents();
                QVERIFY(test::render(&window).save(
                    test::outputPath(QStringLiteral("history_reading_%1.png").arg(language))));
                const QStringList readingFaults = test::layoutFaults(&window);
                QVERIFY2(readingFaults.isEmpty(), qPrintable(readingFaults.join(QLatin1Char('\n'))));
            }
        m_appearance.setScheme(platform::ColorScheme::light);
        // A view that has received no content starts in the empty state, as bodies() also relies
        // on.
        auto empty = makeView();
        empty->resize(624, 400);
        empty->show();
        QVERIFY(test::render(empty.get()).save(test::outputPath("history_empty.png")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it or
// the test won't link.
QTEST_MAIN(TestHistoryView)
#include "tst_history_view.moc"
