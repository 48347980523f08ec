/*
 * Drives the command bar's model with no window and checks the rows it lists, the one thing it has
 * chosen, its titles and messages, and the signals it sends. Each test builds a Bar, feeds it
 * through setText, setUnavailable and showFound, then acts with move, launch or a select call. The
 * helpers rowsOf and choiceOf flatten the model's state into plain strings, so that the data
 * tables can spell out what they expect. Texts with a keyword are answered inside setText. Texts
 * that need the phrase vectors are answered only after the manual clock has passed the matcher's
 * pause and the event loop has run.
 */
#include "ManualClock.h"
#include "OptionalPrinting.h"
#include "ui/commandbar/CommandBarModel.h"
#include "ui/commandbar/CommandMatcher.h"
#include "ui/commandbar/CommandPhrases.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using namespace std::chrono_literals;
using A = PetalAction;
using Reasons = CommandBarModel::Reasons;

namespace {

// Bar takes this as its default petal order. The expected lists lean on that order: the
// suggestions start with byType and byDate, and so do the two closest actions for a text nobody
// understands.
const QList<PetalAction> everyAction = allPetalActions();

// Embeds every example phrase of an action along that action's own axis and a typed text along the
// axis given for it; anything else along a tenth axis.
class AxisVectors
{
public:
    // The action's enum value picks its axis, so the phrases of one action share a vector and two
    // actions are at right angles. The values must stay below 9 to remain apart from the axis used
    // for unknown phrases.
    AxisVectors()
    {
        for (PetalAction action : allPetalActions()) {
            for (const QString& phrase : CommandPhrases::frenchExamples(action))
                m_vectors.insert(phrase, axis(int(action)));
        }
    }
    // Call this before function(), which copies the table: a text added later is unknown to a
    // function already handed out and lands on axis 9.
    void setTyped(const QString& text, PetalAction action) { m_vectors.insert(text, axis(int(action))); }

    PhraseVectors function() const
    {
        // The hash is captured by value, so the function stays valid after this object is gone. It
        // returns one vector per phrase, in the order asked, and ignores the stop token, so a
        // superseded request still computes its answer.
        return [vectors = m_vectors](const QStringList& phrases, std::stop_token) {
            QList<QList<float>> result;
            for (const QString& phrase : phrases)
                result.append(vectors.value(phrase, axis(9)));
            return result;
        };
    }

private:
    static QList<float> axis(int index)
    {
        // A unit vector: axis(2) holds 1 at position 2 and 0 elsewhere. Its product with itself is
        // 1 and with another axis 0, so a match is either perfect or absent. The index must be
        // from 0 to 9.
        QList<float> vector(10, 0.f);
        vector[index] = 1;
        return vector;
    }
    QHash<QString, QList<float>> m_vectors;
};

// A bar on a matcher without the embedding model, with a clock nobody moves.
struct Bar
{
    // Without vectors the matcher has only its keywords, so setText settles the answer before it
    // returns. Tests of the delayed path pass AxisVectors::function().
    explicit Bar(const QString& text = {}, QList<PetalAction> order = everyAction,
                 std::optional<PhraseVectors> vectors = std::nullopt)
        : model(std::make_shared<CommandMatcher>(std::move(vectors), u"fr"_qs,
                                                 CommandMatcher::defaultThreshold,
                                                 CommandMatcher::defaultPause(), clock),
                std::move(order), text)
    {
    }
    // Keep the clock above the model: members are built in declaration order and the matcher
    // inside the model is given this clock. Being destroyed in reverse order, the clock also
    // outlives the model.
    test::ManualClock clock;
    CommandBarModel model;
};

// The choice as one word, after checking that at most one of the four fields is set.
QString choiceOf(const CommandBarModel& model)
{
    // Each term is 0 or 1, so the sum counts how many kinds of choice are set at once.
    const int set = int(model.selected().has_value()) + int(model.selectedGroup().has_value()) +
                    int(model.isShowAllSelected()) + int(model.selectedFile().has_value());
    // No test expects this word, so a model that holds two choices fails whichever comparison
    // comes next.
    if (set > 1)
        return u"several"_qs;
    if (model.selected())
        return rawValue(*model.selected());
    // The names stand in the order of ActGroup's enumerators, whose integer value is the index.
    // Reordering the enum means reordering this list.
    if (model.selectedGroup())
        return QStringList{u"all"_qs, u"byName"_qs, u"inText"_qs}.at(int(*model.selectedGroup()));
    if (model.isShowAllSelected())
        return u"showAll"_qs;
    // The file name alone is enough to tell the files of invoices() apart, as their names differ
    // even across folders.
    if (model.selectedFile())
        return QFileInfo(*model.selectedFile()).fileName();
    return u"none"_qs;
}

// The rows as "action" for an enabled row, "(action)" for a disabled one.
QStringList rowsOf(const CommandBarModel& model)
{
    QStringList rows;
    for (const CommandRow& row : model.rows())
        rows.append(row.isEnabled ? rawValue(row.action) : u"("_qs + rawValue(row.action) + u")"_qs);
    return rows;
}

// Three files for "facture": two named with the word (in two folders), one found in its text.
FoundFiles invoices(const QString& text = u"facture"_qs, bool canSave = false)
{
    // Only the text varies: the files and the searched word stay the same. That lets a test pair
    // them with another text, as moving() does with "doublons", and releve.pdf still counts as
    // found in its text because its name lacks "facture".
    return FoundFiles(text,
                      {u"/home/u/Documents/facture-mars.pdf"_qs, u"/home/u/Downloads/facture.pdf"_qs,
                       u"/home/u/Documents/releve.pdf"_qs},
                      u"Fichiers trouvés · 3"_qs, canSave, {u"facture"_qs});
}

} // namespace

// Lets the table of reasons travel through a test column, which stores its values as QVariant. It
// has to stand at global scope, ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(Reasons)

class CommandBarModelTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot ending in _data with the slot of the same name and runs the latter once
    // per row.
    void rowsTitlesAndMessages_data();
    void rowsTitlesAndMessages();
    void moving_data();
    void moving();
    void analysing();
    void lateAnswersAreDropped();
    void announcements();
    void foundFiles();
    void actingOnFoundFiles();
    void unavailableActions();
};

// The column names and types have to match the QFETCH lines of the test exactly, as the lookup is
// made by name while the test runs.
void CommandBarModelTest::rowsTitlesAndMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<PetalAction>>("order");
    QTest::addColumn<Reasons>("reasons");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("listTitle");
    QTest::addColumn<bool>("notUnderstood");
    QTest::addColumn<QString>("emptyMessage");

    const QString closest = u"Actions les plus proches"_qs;
    const QString none = u"Aucune action ne peut se lancer ici"_qs;
    const QStringList available{u"byType"_qs,  u"byDate"_qs, u"toSort"_qs,    u"duplicates"_qs,
                                u"cleanUp"_qs, u"rename"_qs, u"extensions"_qs};
    // The full petal order goes in, but actions that cannot run yet, such as bySubject, are
    // dropped from suggestions and not shown disabled. Seven remain.
    QTest::newRow("empty: suggestions, later actions left out")
        << QString() << everyAction << Reasons{} << available << u"byType"_qs << u"Suggestions"_qs << false
        << QString();
    // A text without letters counts as empty. The order given here puts rename before byDate and
    // the result keeps that, while usual is left out.
    QTest::newRow("punctuation only: suggestions in petal order")
        << u" ?! … "_qs << QList<A>{A::rename, A::usual, A::byDate} << Reasons{}
        << QStringList{u"rename"_qs, u"byDate"_qs} << u"rename"_qs << u"Suggestions"_qs << false << QString();
    // Suggestions drop an unavailable action altogether. A keyword hit treats it differently: the
    // row stays, disabled, as the "unavailable hit" case below expects.
    QTest::newRow("suggestions without unavailable ones")
        << QString() << QList<A>{A::byType, A::byDate} << Reasons{{A::byType, u"Choisis un dossier"_qs}}
        << QStringList{u"byDate"_qs} << u"byDate"_qs << u"Suggestions"_qs << false << QString();
    QTest::newRow("every action unavailable: the reason")
        << QString() << QList<A>{A::byType, A::byDate}
        << Reasons{{A::byType, u"Choisis un dossier"_qs}, {A::byDate, u"Choisis un dossier"_qs}}
        << QStringList{} << u"none"_qs << u"Suggestions"_qs << false << u"Choisis un dossier"_qs;
    // The table of reasons lists byType first, yet the message is that of byDate, the first action
    // in the petal order. Taking just any reason from the table would fail here.
    QTest::newRow("every action unavailable: the first petal's reason, not one off the rosette")
        << QString() << QList<A>{A::byDate, A::byType}
        << Reasons{{A::byType, u"Pas dans ta rosace"_qs}, {A::byDate, u"Choisis un dossier"_qs}}
        << QStringList{} << u"none"_qs << u"Suggestions"_qs << false << u"Choisis un dossier"_qs;
    QTest::newRow("no action at all") << QString() << QList<A>{} << Reasons{} << QStringList{} << u"none"_qs
                                      << u"Suggestions"_qs << false << none;
    QTest::newRow("one keyword hit") << u"Vire les doublons"_qs << everyAction << Reasons{}
                                     << QStringList{u"duplicates"_qs} << u"duplicates"_qs
                                     << u"Action correspondante"_qs << false << QString();
    // Two keywords hit, so the title is plural even though one row is disabled. The choice skips
    // bySubject and falls on duplicates, the first row that can run.
    QTest::newRow("a later action is listed disabled")
        << u"doublons par sujet"_qs << everyAction << Reasons{}
        << QStringList{u"(bySubject)"_qs, u"duplicates"_qs} << u"duplicates"_qs
        << u"Actions correspondantes"_qs << false << QString();
    // With a single disabled row there is nothing to fall back on: the choice stays empty, and no
    // empty message appears because a row is still listed.
    QTest::newRow("an unavailable hit is listed disabled, nothing chosen")
        << u"doublons"_qs << everyAction << Reasons{{A::duplicates, u"Choisis un dossier"_qs}}
        << QStringList{u"(duplicates)"_qs} << u"none"_qs << u"Action correspondante"_qs << false << QString();
    // With no vectors to rank by, the closest actions are the first two available ones in petal
    // order. The first of them is chosen, so Return still launches something.
    QTest::newRow("not understood: the first two available")
        << u"xyzzy"_qs << everyAction << Reasons{} << QStringList{u"byType"_qs, u"byDate"_qs} << u"byType"_qs
        << closest << true << QString();
    QTest::newRow("not understood, unavailable ones skipped")
        << u"xyzzy"_qs << everyAction << Reasons{{A::byType, u"Choisis un dossier"_qs}}
        << QStringList{u"byDate"_qs, u"toSort"_qs} << u"byDate"_qs << closest << true << QString();
}

void CommandBarModelTest::rowsTitlesAndMessages()
{
    QFETCH(QString, text);
    QFETCH(QList<PetalAction>, order);
    QFETCH(Reasons, reasons);
    QFETCH(QStringList, rows);
    QFETCH(QString, choice);
    QFETCH(QString, listTitle);
    QFETCH(bool, notUnderstood);
    QFETCH(QString, emptyMessage);

    // The bar starts on an empty text. For the rows whose text is empty too, setText repeats what
    // is there, so the list must already have followed setUnavailable on its own.
    Bar bar({}, order);
    bar.model.setUnavailable(reasons);
    bar.model.setText(text);
    QCOMPARE(rowsOf(bar.model), rows);
    QCOMPARE(choiceOf(bar.model), choice);
    QCOMPARE(bar.model.listTitle(), listTitle);
    // Compared as an optional, so an empty message is not taken for a missing one. The empty
    // message further down is unwrapped first and does not make that distinction.
    QCOMPARE(bar.model.notUnderstoodMessage(),
             notUnderstood ? std::optional(u"Quorvane ne sait pas encore faire ça."_qs) : std::nullopt);
    QCOMPARE(bar.model.emptyMessage().value_or(QString()), emptyMessage);
    QVERIFY(!bar.model.isAnalysing());

    // Titles and details: suggestions show the example phrase over the action's title; a hit shows
    // the title over the subtitle, or over why it cannot run.
    for (const CommandRow& row : bar.model.rows()) {
        // The kind of answer decides what a row's two texts mean, so the same action is checked
        // differently under suggestions and under a hit.
        if (bar.model.answer().kind == CommandAnswer::Kind::suggestions) {
            QCOMPARE(row.title, CommandMatcher::examplePhrase(row.action));
            QCOMPARE(row.detail, title(row.action));
        } else {
            QCOMPARE(row.title, title(row.action));
            // bySubject is disabled without being in the table, so its detail is fixed here. Other
            // rows show their reason if they have one and their subtitle if not: duplicates shows
            // "Choisis un dossier" when it is unavailable, else its own subtitle.
            const QString detail = row.action == A::bySubject
                                       ? u"Pas encore disponible"_qs
                                       : reasons.value(row.action, subtitle(row.action));
            QCOMPARE(row.detail, detail);
        }
    }

    // A disabled row is never chosen, launched or hovered into the choice.
    QSignalSpy launched(&bar.model, &CommandBarModel::launchRequested);
    for (const CommandRow& row : bar.model.rows()) {
        if (row.isEnabled)
            continue;
        // Both calls name the disabled action directly, as a click or hover might, and the choice
        // must come through unchanged.
        bar.model.selectRow(row.action);
        bar.model.launchAction(row.action);
        QCOMPARE(choiceOf(bar.model), choice);
    }
    QCOMPARE(launched.count(), 0);
    bar.model.launch();
    // This count includes the loop above, so 1 means that launch() alone sent a signal. With
    // nothing chosen, launch() is silent.
    QCOMPARE(launched.count(), choice == u"none"_qs ? 0 : 1);
}

void CommandBarModelTest::moving_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Reasons>("reasons");
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QStringList>("choices");

    // With three files and one row there are seven stops: two groups, the show-all line, three
    // files and the action. The eighth step therefore comes round to the first stop again.
    const QList<int> down(8, 1);
    QTest::newRow("down through everything, then round")
        << u"doublons"_qs << Reasons{} << 3 << down
        << QStringList{u"byName"_qs,      u"inText"_qs,     u"showAll"_qs,    u"facture-mars.pdf"_qs,
                       u"facture.pdf"_qs, u"releve.pdf"_qs, u"duplicates"_qs, u"byName"_qs};
    // The walk starts on duplicates, which showFound leaves chosen. The action rows come after the
    // files, so one step up reaches releve.pdf and the next facture.pdf.
    QTest::newRow("up from the first wraps to the last")
        << u"doublons"_qs << Reasons{} << 3 << QList<int>{-1, -1}
        << QStringList{u"releve.pdf"_qs, u"facture.pdf"_qs};
    // A single file makes one group, reported as all and not as byName, although its name holds
    // the word. Three steps from duplicates lead back to duplicates.
    QTest::newRow("one file: no show-all line")
        << u"doublons"_qs << Reasons{} << 1 << QList<int>{1, 1, 1}
        << QStringList{u"all"_qs, u"facture-mars.pdf"_qs, u"duplicates"_qs};
    // Moving with no stop to land on must leave the choice empty and not index into an empty list.
    QTest::newRow("no enabled row and no file: nothing to choose")
        << u"doublons"_qs << Reasons{{A::duplicates, u"Choisis un dossier"_qs}} << 0 << QList<int>{-1}
        << QStringList{u"none"_qs};
    // With byType gone the choice starts on byDate. One step up wraps to extensions, the last
    // suggestion, and two steps down give byDate and then toSort.
    QTest::newRow("suggestions wrap among enabled rows only")
        << QString() << Reasons{{A::byType, u"Choisis un dossier"_qs}} << 0 << QList<int>{-1, 1, 1}
        << QStringList{u"extensions"_qs, u"byDate"_qs, u"toSort"_qs};
}

void CommandBarModelTest::moving()
{
    QFETCH(QString, text);
    QFETCH(Reasons, reasons);
    QFETCH(int, fileCount);
    QFETCH(QList<int>, moves);
    QFETCH(QStringList, choices);

    Bar bar;
    bar.model.setUnavailable(reasons);
    bar.model.setText(text);
    if (fileCount > 0) {
        // The result has to carry the very text of the bar, since the model ignores one made for
        // another text. Cutting the list with replacingFiles keeps that text.
        const FoundFiles all = invoices(text);
        bar.model.showFound(all.replacingFiles(all.files().mid(0, fileCount)));
    }
    QStringList seen;
    for (int offset : moves) {
        bar.model.move(offset);
        // The choice is noted after each move, so the one the walk starts from does not appear in
        // the expected list.
        seen.append(choiceOf(bar.model));
    }
    QCOMPARE(seen, choices);
}

void CommandBarModelTest::analysing()
{
    AxisVectors vectors;
    vectors.setTyped(u"donne leur un titre clair"_qs, A::rename);
    // Typed texts are registered before function() is called, because the bar works on a copy of
    // the table.
    Bar bar({}, everyAction, vectors.function());
    QSignalSpy analysing(&bar.model, &CommandBarModel::analysingChanged);
    QSignalSpy launched(&bar.model, &CommandBarModel::launchRequested);

    // A keyword decides at once, model or not.
    bar.model.setText(u"doublons"_qs);
    // Nothing waits on the clock here: a keyword answers inside setText, so the analysing signal
    // has not been sent yet either.
    QVERIFY(!bar.model.isAnalysing());
    QCOMPARE(rowsOf(bar.model), QStringList{u"duplicates"_qs});

    // Without a keyword the model decides: the previous rows stay, but Return launches nothing.
    bar.model.setText(u"donne leur un titre clair"_qs);
    // The flag goes up as soon as the text is set, before the pause has passed. The duplicates row
    // still on screen answers the former text, which is why launch() must do nothing meanwhile.
    QVERIFY(bar.model.isAnalysing());
    QCOMPARE(analysing.count(), 1);
    QCOMPARE(bar.model.listTitle(), u"Analyse…"_qs);
    QCOMPARE(rowsOf(bar.model), QStringList{u"duplicates"_qs});
    bar.model.launch();
    QCOMPARE(launched.count(), 0);

    // The pause is measured on the manual clock, so recognition does not proceed until this line.
    // The answer then arrives through the event loop, which QTRY_VERIFY keeps running while it
    // waits.
    bar.clock.advance(CommandMatcher::defaultPause());
    QTRY_VERIFY(!bar.model.isAnalysing());
    // The typed text shares rename's axis, so it scores 1 against that action's examples and 0
    // against those of the others. Only rename can pass the threshold.
    QCOMPARE(bar.model.answer(), CommandAnswer::recognized({A::rename}));
    QCOMPARE(choiceOf(bar.model), u"rename"_qs);
    QCOMPARE(bar.model.listTitle(), u"Action correspondante"_qs);
    bar.model.launch();
    QCOMPARE(launched.count(), 1);
    // One signal for the start and one for the end; the keyword typed first added none.
    QCOMPARE(analysing.count(), 2);
}

void CommandBarModelTest::lateAnswersAreDropped()
{
    AxisVectors vectors;
    vectors.setTyped(u"donne leur un titre clair"_qs, A::rename);
    vectors.setTyped(u"photos plus legeres"_qs, A::extensions);
    Bar bar({}, everyAction, vectors.function());
    QSignalSpy answers(&bar.model, &CommandBarModel::answerChanged);

    // A newer text supersedes the recognition of the older one.
    bar.model.setText(u"donne leur un titre clair"_qs);
    // The clock has not moved between the two texts, so the first is still waiting out its pause
    // when the second replaces it.
    bar.model.setText(u"photos plus legeres"_qs);
    bar.clock.advance(CommandMatcher::defaultPause());
    QTRY_VERIFY(!bar.model.isAnalysing());
    QCOMPARE(bar.model.answer(), CommandAnswer::recognized({A::extensions}));
    // A single change of answer shows that the rename result did not slip in before the extensions
    // one.
    QCOMPARE(answers.count(), 1);

    // A keyword typed while the model decides ends the analysis; its answer never lands.
    bar.model.setText(u"donne leur un titre clair"_qs);
    QVERIFY(bar.model.isAnalysing());
    bar.model.setText(u"doublons"_qs);
    QVERIFY(!bar.model.isAnalysing());
    bar.clock.advance(CommandMatcher::defaultPause());
    // Showing that nothing arrives needs a real wait with the event loop running. A QTRY check
    // would pass at once, since the right answer is already there.
    QTest::qWait(50);
    QCOMPARE(bar.model.answer(), CommandAnswer::recognized({A::duplicates}));

    // Closing the bar silences a running recognition.
    bar.model.setText(u"donne leur un titre clair"_qs);
    // The answer from before the analysis stays in place after cancelling, so duplicates is still
    // what the model reports.
    bar.model.cancelRecognition();
    bar.clock.advance(CommandMatcher::defaultPause());
    QTest::qWait(50);
    QCOMPARE(bar.model.answer(), CommandAnswer::recognized({A::duplicates}));
}

void CommandBarModelTest::announcements()
{
    // What creation recognises is kept as the last sentence, told to nobody.
    Bar bar(u"doublons"_qs);
    // The sentence joins the list title and the action's title. Since it is remembered, the same
    // answer given again later can be recognised as already said.
    QCOMPARE(bar.model.lastAnnouncement(), std::optional(u"Action correspondante : Doublons"_qs));
    QSignalSpy said(&bar.model, &CommandBarModel::announcementRequested);
    QSignalSpy searched(&bar.model, &CommandBarModel::searchRequested);

    // Typing on without changing the answer says nothing again.
    bar.model.setText(u"doublons!"_qs);
    QCOMPARE(said.count(), 0);
    // A search depends on the text and not on the answer: "doublons!" asks for a new one although
    // it recognises the same action.
    QCOMPARE(searched.count(), 1);
    bar.model.setText(u"xyzzy"_qs);
    bar.model.setText(u"xyzzyy"_qs);
    // Two unknown texts in a row lead to the same sentence, which is spoken once.
    QCOMPARE(said.count(), 1);
    QCOMPARE(said.at(0).at(0).toString(), u"Quorvane ne sait pas encore faire ça."_qs);
    // Suggestions are not announced.
    bar.model.setText(QString());
    QCOMPARE(said.count(), 1);
    // The same text, canonically, is no change at all.
    bar.model.setText(u"e\u0301"_qs);
    // The count is taken after the decomposed form, a plain e followed by a combining accent. The
    // composed é that comes next is canonically equal to it and must not start another search.
    const int searches = int(searched.count());
    bar.model.setText(u"é"_qs);
    QCOMPARE(searched.count(), searches);
}

void CommandBarModelTest::foundFiles()
{
    Bar bar(u"facture"_qs);
    QSignalSpy layout(&bar.model, &CommandBarModel::layoutMayHaveChanged);
    QSignalSpy said(&bar.model, &CommandBarModel::announcementRequested);
    QCOMPARE(bar.model.rows().size(), 2); // not understood: the two closest

    // A result for another text is ignored.
    bar.model.showFound(invoices(u"factur"_qs));
    QVERIFY(!bar.model.found());

    // Files found: no closest rows or message any more, the first group is chosen and announced.
    bar.model.showFound(invoices());
    // The two closest rows give way to the files. In moving() the duplicates row stays beside
    // them, because there a keyword had recognised an action.
    QVERIFY(bar.model.rows().isEmpty());
    QVERIFY(!bar.model.notUnderstoodMessage());
    QVERIFY(!bar.model.emptyMessage());
    QCOMPARE(choiceOf(bar.model), u"byName"_qs);
    QCOMPARE(bar.model.actGroups(), (QList<ActGroup>{ActGroup::byName, ActGroup::inText}));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(said.count(), 1);
    QCOMPARE(said.at(0).at(0).toString(), u"Fichiers trouvés · 3 : agir sur eux avec Retour"_qs);

    // The same files re-ranked replace the list silently, the choice stays.
    bar.model.move(1);
    // From byName, one step reaches inText and the second the show-all line. That choice is
    // neither a group nor a file, so it tests that re-ranking keeps it as well.
    bar.model.move(1);
    QCOMPARE(choiceOf(bar.model), u"showAll"_qs);
    // The same three paths in another order: the height is unchanged, hence no layout signal, and
    // there is nothing new to announce.
    const QList<Path> reordered{invoices().files().at(2), invoices().files().at(0), invoices().files().at(1)};
    bar.model.showFound(invoices().replacingFiles(reordered));
    QCOMPARE(bar.model.found()->files(), reordered);
    QCOMPARE(choiceOf(bar.model), u"showAll"_qs);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(said.count(), 1);

    // A result without files while a group is chosen falls back to the rows.
    bar.model.selectActGroup(std::nullopt);
    // The text still matches, so the empty result is accepted. The two closest rows return with
    // byType chosen, the height changes, and an empty result is not announced.
    bar.model.showFound(invoices().replacingFiles({}));
    QCOMPARE(choiceOf(bar.model), u"byType"_qs);
    QCOMPARE(layout.count(), 2);
    QCOMPARE(said.count(), 1);

    // A text change drops the files and what was chosen among them, then asks for a new search.
    bar.model.showFound(invoices());
    bar.model.selectFile(invoices().files().at(1));
    // Created after the files are shown, so it counts only the search asked for by the text
    // change.
    QSignalSpy searched(&bar.model, &CommandBarModel::searchRequested);
    bar.model.setText(u"factures"_qs);
    QVERIFY(!bar.model.found());
    QVERIFY(!bar.model.selectedFile());
    QCOMPARE(searched.count(), 1);
    // A file that is not among the found ones cannot be chosen.
    bar.model.selectFile(invoices().files().at(1));
    QVERIFY(!bar.model.selectedFile());
}

void CommandBarModelTest::actingOnFoundFiles()
{
    Bar bar(u"facture"_qs);
    QSignalSpy acted(&bar.model, &CommandBarModel::actRequested);
    QSignalSpy shown(&bar.model, &CommandBarModel::showResultsRequested);
    QSignalSpy revealed(&bar.model, &CommandBarModel::revealRequested);
    QSignalSpy saved(&bar.model, &CommandBarModel::saveRequested);
    bar.model.showFound(invoices(u"facture"_qs, true));

    // Two files by name in two folders act at once; the one found in its text opens the window.
    QVERIFY(bar.model.actsDirectly(ActGroup::byName));
    QVERIFY(!bar.model.actsDirectly(ActGroup::inText));
    // showFound chose the byName group, so Return acts on its two files and leaves out releve.pdf.
    bar.model.launch();
    QCOMPARE(acted.count(), 1);
    QCOMPARE(acted.at(0).at(0).value<QList<Path>>(), invoices().filesByName());
    bar.model.act(ActGroup::inText);
    QCOMPARE(shown.count(), 1);
    // The second argument names the group the window should open on; the show-all call below
    // passes all instead.
    QCOMPARE(shown.at(0).at(1).value<ActGroup>(), ActGroup::inText);

    bar.model.showAllResults();
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.at(1).at(1).value<ActGroup>(), ActGroup::all);

    bar.model.selectFile(invoices().files().at(2));
    // What launch() does follows the choice: with a file chosen it reveals that file. The number
    // of act requests stays at 1, as the end of the test confirms.
    bar.model.launch();
    QCOMPARE(revealed.count(), 1);
    QCOMPARE(revealed.at(0).at(0).toString(), invoices().files().at(2));
    // Only a path among the found files is revealed, so this one is dropped without a signal.
    bar.model.reveal(u"/home/u/ailleurs.pdf"_qs);
    QCOMPARE(revealed.count(), 1);

    QVERIFY(bar.model.canSave());
    bar.model.save();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), u"facture"_qs);

    // More than 20 files go through the window.
    QList<Path> many;
    // The names run from facture-0 to facture-20, which makes 21 files, one above the limit. All
    // of them carry the word in their name, so only their number can send them to the window.
    for (int i = 0; i < 21; ++i)
        many.append(u"/home/u/Documents/facture-%1.pdf"_qs.arg(i));
    bar.model.showFound(FoundFiles(u"facture"_qs, many, u"Fichiers trouvés · 21"_qs, false, {u"facture"_qs}));
    QVERIFY(!bar.model.canSave());
    bar.model.launch();
    QCOMPARE(acted.count(), 1);
    QCOMPARE(shown.count(), 3);
}

void CommandBarModelTest::unavailableActions()
{
    Bar bar(u"doublons et nettoyage"_qs);
    QCOMPARE(rowsOf(bar.model), (QStringList{u"duplicates"_qs, u"cleanUp"_qs}));
    // Moves off the default choice, so that keeping cleanUp later cannot be mistaken for falling
    // back to the first row.
    bar.model.move(1);
    QCOMPARE(choiceOf(bar.model), u"cleanUp"_qs);
    QSignalSpy layout(&bar.model, &CommandBarModel::layoutMayHaveChanged);
    QSignalSpy changed(&bar.model, &CommandBarModel::unavailableChanged);

    // The chosen action still runs: the choice stays.
    bar.model.setUnavailable({{A::duplicates, u"Choisis un dossier"_qs}});
    QCOMPARE(choiceOf(bar.model), u"cleanUp"_qs);
    // It no longer runs: back to the first enabled row, none here.
    bar.model.setUnavailable(
        {{A::duplicates, u"Choisis un dossier"_qs}, {A::cleanUp, u"Choisis un dossier"_qs}});
    QCOMPARE(choiceOf(bar.model), u"none"_qs);
    // Two tables that differed, two signals, whether or not the choice moved.
    QCOMPARE(changed.count(), 2);
    // Recognized rows stay listed (disabled): the list keeps its height.
    QCOMPARE(layout.count(), 0);
    // The same table again changes nothing.
    bar.model.setUnavailable(
        {{A::duplicates, u"Choisis un dossier"_qs}, {A::cleanUp, u"Choisis un dossier"_qs}});
    QCOMPARE(changed.count(), 2);

    // Suggestions lose unavailable rows: the list's height changes.
    bar.model.setText(QString());
    bar.model.setUnavailable({});
    // Counts both calls: two recognised rows become five suggestions, seven less the two
    // unavailable ones, and then seven once the table is emptied.
    QCOMPARE(layout.count(), 2);
}

// No widget is created, so a core application will do. It still supplies the event loop on which
// the waits above depend. The moc file is included below because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(CommandBarModelTest)
#include "tst_command_bar_model.moc"
