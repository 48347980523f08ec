/*
 * Checks what a toast says, how long it stays and how it is drawn, from a run's raw report to
 * pixels. Contents are built by hand or derived from real runs in a temporary Workspace, where
 * hooks make chosen operations fail, and are then compared as values and as sentences. Views are
 * built on those contents, on a RunProgress or on a RosaceModel, and their sizes, signals and
 * pictures are checked. The tests share one fake appearance and one installed language: the
 * appearance is reset before each test, and a test that switches language must put French back,
 * since the expected sentences are French.
 */
#include "ExecutionFixtures.h"
#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/ProgressBar.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/ProgressToastView.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastContent.h"
#include "ui/preview/ToastText.h"
#include "ui/preview/ToastView.h"
#include "ui/preview/WaitingToastView.h"
#include "ui/rosette/RosaceModel.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <tuple>

using namespace quorvane;
using namespace quorvane::test;
using platform::ColorScheme;
using Kind = ToastContent::Kind;

// Lets a ToastContent be the type of a test data column and be fetched back from it.
Q_DECLARE_METATYPE(quorvane::ToastContent)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace quorvane {
// QCOMPARE finds this overload through the namespace of its argument and prints its result on a
// mismatch. Qt Test frees the text with delete[], so it has to come from qstrdup.
char* toString(const ToastContent& content)
{
    // Indexed by the value of Kind, so the names must stay in the enumerators' order, and a new
    // kind needs its name at the matching place or the lookup reads the wrong entry or past the
    // end.
    static const char* const kinds[] = {"tidied",    "undone",     "binned",       "renamed",
                                        "converted", "compressed", "alreadyLight", "stopped",
                                        "failure",   "busy",       "packReady",    "packStopped"};
    const QByteArray text = QByteArray(kinds[int(content.kind())]) + ": " + content.message().toUtf8();
    return qstrdup(text.constData());
}
} // namespace quorvane

namespace {

// A hook that runs `action` before the nth operation of a run (counted from 1).
FaultInjection beforeOperation(QList<int> nths, std::function<void(int)> action)
{
    // The hook is stored as a std::function, which may be copied; a shared counter keeps every
    // copy on the same count. It starts at 0 for each hook made and is not reset between runs, so
    // a hook left in place goes on counting in the next run.
    auto count = std::make_shared<int>(0);
    return [=](FaultPoint point) {
        // Calls at other points of a run would upset the numbering, so they leave before the
        // count.
        if (point != FaultPoint::beforeOperation)
            return;
        ++*count;
        // With nths {1, 3} and three operations, the action runs before the first and the third,
        // and is told which one it is.
        if (nths.contains(*count))
            action(*count);
    };
}

// Moves of work/in/<i>.txt into work/out/, `count` of them.
QList<FileOperation> moves(Workspace& space, int count)
{
    // The sources are written during this call and not by the run, so calling it again puts back
    // files that an earlier run moved away. File i belongs to operation i, which lets hooks name
    // the file from the operation's number.
    QList<FileOperation> operations;
    space.tree.folder(QStringLiteral("work/out"));
    for (int i = 1; i <= count; ++i)
        operations.append(FileOperation::move(space.file(QStringLiteral("work/in/%1.txt").arg(i), "x"),
                                              space.path(QStringLiteral("work/out/%1.txt").arg(i))));
    return operations;
}

// Reductions that write a copy lighter than its original for files whose name holds "big", a
// heavier one for the others.
ConversionRegistry reducingSteps()
{
    // The registry lets a Workspace run image conversions without a real encoder: only the size
    // and the name of the source matter, never its contents.
    ConversionRegistry conversions;
    conversions.add(ConversionFamily::images, [](const ConversionRequest& request) {
        QFile file(request.temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const qint64 original = QFileInfo(request.source).size();
        const bool lighter = QFileInfo(request.source).fileName().contains(QLatin1String("big"));
        // A 4000-byte big1.png gives a copy of 1000 bytes, while a 100-byte small.png gives 110.
        // The fixed 10 extra bytes make the copy heavier than its original even for an empty file.
        file.write(QByteArray(lighter ? original / 4 : original + 10, 'r'));
    });
    return conversions;
}

} // namespace

// One instance serves all the tests, so m_appearance and the installed language carry over from
// one to the next unless they are put back.
class ToastsTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        // Sizes, placements and pictures depend on the screen and the font, so both are fixed
        // before any view exists; a failure here keeps the other tests from running on wrong
        // measures.
        QVERIFY(useLaptopScreen());
        platform::Appearance::install(&m_appearance);
        QVERIFY(useInterfaceFont());
        // Counts and file sizes are written in the locale's form, such as "1,2 Mo", so the locale
        // is set here instead of being taken from the machine.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        Translations::install(QStringLiteral("fr"));
    }
    // Runs before every test and every data row, so a dark scheme or reduced motion set by one of
    // them does not reach the next.
    void init() { m_appearance.set({}); }
    // The installed pointer is to a member of this object, so it is withdrawn before the object
    // goes.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    // ---- Run progress -------------------------------------------------------------------------

    void progressNotifiesOnlyRealChanges()
    {
        RunProgress progress(10);
        QSignalSpy done(&progress, &RunProgress::doneChanged);
        QSignalSpy notice(&progress, &RunProgress::noticeChanged);
        QCOMPARE(progress.done(), 0);
        QCOMPARE(progress.notice(), std::nullopt);

        // The count is already 0, so this first call is silent; moving to 3 announces once and the
        // repeated 3 does not, which leaves one signal.
        progress.setDone(0);
        progress.setDone(3);
        progress.setDone(3);
        QCOMPARE(done.count(), 1);

        // This spelling uses the single precomposed character, the one below a plain e followed by
        // a combining accent.
        progress.setNotice(QStringLiteral("Caf\u00e9"));
        progress.setNotice(QStringLiteral("Caf\u00e9"));
        QCOMPARE(notice.count(), 1);
        // The same text with a decomposed "é" is the same notice: stored, not announced.
        progress.setNotice(QStringLiteral("Cafe\u0301"));
        QCOMPARE(notice.count(), 1);
        QCOMPARE(*progress.notice(), QStringLiteral("Cafe\u0301"));
        // Removing the notice is a change and brings the count to 2; removing it again is not.
        progress.setNotice(std::nullopt);
        progress.setNotice(std::nullopt);
        QCOMPARE(notice.count(), 2);
        // An empty notice is still a notice.
        progress.setNotice(QString());
        // The count rises because an empty string differs from no notice at all, so the two must
        // not be merged into one state.
        QCOMPARE(notice.count(), 3);
        // None of the notice changes above announced a new count.
        QCOMPARE(done.count(), 1);
    }

    void progressNeverGoesBack_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<qint64>>("reports");
        QTest::addColumn<QList<qint64>>("seen");
        QTest::addColumn<double>("fraction");
        QTest::newRow("in order") << qint64(4) << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1, 2, 3, 4}
                                  << 1.0;
        // The report of 1 comes after 2 and is ignored, so the count reads 2, 2, 3 and the
        // fraction ends at 3 of 4.
        QTest::newRow("late report") << qint64(4) << QList<qint64>{2, 1, 3} << QList<qint64>{2, 2, 3} << 0.75;
        QTest::newRow("repeat") << qint64(3) << QList<qint64>{1, 1, 0} << QList<qint64>{1, 1, 1} << 1 / 3.0;
        // A total of zero must not divide by zero: nothing done gives 0.0 here, and 2 done in the
        // last row gives 2.0, as if the total were 1.
        QTest::newRow("none of none") << qint64(0) << QList<qint64>{0} << QList<qint64>{0} << 0.0;
        QTest::newRow("one of one") << qint64(1) << QList<qint64>{1} << QList<qint64>{1} << 1.0;
        // Beyond the total the count stays as it is; the bar clamps what it draws.
        QTest::newRow("past the total") << qint64(2) << QList<qint64>{3} << QList<qint64>{3} << 1.5;
        QTest::newRow("past none") << qint64(0) << QList<qint64>{2} << QList<qint64>{2} << 2.0;
    }

    void progressNeverGoesBack()
    {
        QFETCH(qint64, total);
        QFETCH(QList<qint64>, reports);
        QFETCH(QList<qint64>, seen);
        QFETCH(double, fraction);
        RunProgress progress(total);
        QList<qint64> observed;
        for (qint64 count : reports) {
            progress.report(count);
            // The count is read after each report, not just at the end, so that a step backwards
            // in the middle would be seen.
            observed.append(progress.done());
        }
        QCOMPARE(observed, seen);
        QCOMPARE(progress.fraction(), fraction);
        QCOMPARE(progress.total(), total);
        // The sentence has to use the count that was kept, not the last one reported: in the
        // "repeat" row that is 1, although the last report is 0.
        QCOMPARE(progress.sentence(), Wording::tidying(seen.last(), total));
    }

    // ---- Contents -----------------------------------------------------------------------------

    void sentencesSymbolsAndDurations_data()
    {
        QTest::addColumn<ToastContent>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("colour"); // in the light appearance
        QTest::addColumn<double>("duration");
        // The tokens are colours that depend on the appearance; resolving them once here gives
        // rows plain values to compare with what the view resolves later.
        const QColor success = Tokens::iconSuccess.resolved({});
        const QColor danger = Tokens::iconDanger.resolved({});
        const QColor warning = Tokens::iconWarning.resolved({});
        const QColor primary = Tokens::iconPrimary.resolved({});
        const QString check = "checkmark", triangle = "exclamationmark.triangle", info = "info.circle";

        // Most rows last 5 seconds; a complete undo and the two busy notices last 3.
        QTest::newRow("tidied") << ToastContent::tidied(3) << "3 éléments rangés" << check << success << 5.0;
        QTest::newRow("tidied one") << ToastContent::tidied(1) << "1 élément rangé" << check << success
                                    << 5.0;
        // No item and no failure still counts as a success, with the plural after zero. The next
        // row has the same zero but two failures, and turns into a danger sentence.
        QTest::newRow("tidied nothing")
            << ToastContent::tidied(0) << "0 éléments rangés" << check << success << 5.0;
        QTest::newRow("none moved") << ToastContent::tidied(0, 2) << "Aucun élément n'a pu être déplacé."
                                    << triangle << danger << 5.0;
        // The sentence opens with the failures and gives the rest as "the others"; the number of
        // successes is 4 and is not lowered by the failure.
        QTest::newRow("some failed") << ToastContent::tidied(4, 1)
                                     << "1 élément n'a pas pu être déplacé. Les 4 autres sont rangés."
                                     << triangle << danger << 5.0;
        // A single success cannot be called "the 1 others", so it has wording of its own.
        QTest::newRow("one other") << ToastContent::tidied(1, 2)
                                   << "2 éléments n'ont pas pu être déplacés. L'autre est rangé." << triangle
                                   << danger << 5.0;
        QTest::newRow("undone") << ToastContent::undone(5) << "Rangement annulé, 5 éléments remis en place"
                                << "arrow.uturn.backward" << primary << 3.0;
        // An unknown number of items and a number of zero both drop the count from the sentence,
        // so the user is never told that 0 items came back.
        QTest::newRow("undone unknown") << ToastContent::undone(std::nullopt) << "Rangement annulé"
                                        << "arrow.uturn.backward" << primary << 3.0;
        QTest::newRow("undone, all back already") << ToastContent::undone(0) << "Rangement annulé"
                                                  << "arrow.uturn.backward" << primary << 3.0;
        // An undo that is only partial is drawn as a warning, not in the danger colour used for
        // failed moves, and it stays as long as they do.
        QTest::newRow("undone in part")
            << ToastContent::undone(3, 1) << "Rangement annulé en partie, 1 n'a pas pu revenir" << triangle
            << warning << 5.0;
        QTest::newRow("undone in part unknown")
            << ToastContent::undone(std::nullopt, 2) << "Rangement annulé en partie, 2 n'ont pas pu revenir"
            << triangle << warning << 5.0;
        QTest::newRow("binned") << ToastContent::binned(1) << "1 élément mis à la corbeille" << check
                                << success << 5.0;
        QTest::newRow("renamed") << ToastContent::renamed(2) << "2 fichiers renommés" << check << success
                                 << 5.0;
        QTest::newRow("converted") << ToastContent::converted(1) << "1 copie créée" << check << success
                                   << 5.0;
        // Sizes are in decimal units: 3,000,000 bytes read as 3 Mo and 1,200,000 as 1,2 Mo.
        QTest::newRow("compressed") << ToastContent::compressed(2, 3'000'000, 1'200'000)
                                    << "2 copies créées, 3 Mo → 1,2 Mo" << check << success << 5.0;
        QTest::newRow("compressed, some light")
            << ToastContent::compressed(1, 3'000'000, 1'200'000, 1)
            << "1 copie créée, 3 Mo → 1,2 Mo, 1 fichier déjà assez léger laissé tel quel" << check << success
            << 5.0;
        // One file gets "this file" with no number; zero and many share the plural sentence with
        // the number in it.
        QTest::newRow("already light one")
            << ToastContent::alreadyLight(1) << "Ce fichier est déjà assez léger : aucune copie créée" << info
            << primary << 5.0;
        QTest::newRow("already light none")
            << ToastContent::alreadyLight(0) << "Ces 0 fichiers sont déjà assez légers : aucune copie créée"
            << info << primary << 5.0;
        // The expected text holds a narrow no-break space between 1 and 200; the test swaps it for
        // the separator the locale really uses.
        QTest::newRow("already light many")
            << ToastContent::alreadyLight(1200)
            << QString("Ces 1\u202f200 fichiers sont déjà assez légers : aucune copie créée") << info
            << primary << 5.0;
        QTest::newRow("stopped") << ToastContent::stopped(1, 4) << "Rangement arrêté, 1 élément rangé sur 4"
                                 << "stop.circle" << primary << 5.0;
        // The three numbers are items tidied, items planned and failures. A stop with failures
        // keeps the neutral stop symbol instead of the danger triangle.
        QTest::newRow("stopped with failures")
            << ToastContent::stopped(2, 4, 1)
            << "Rangement arrêté, 2 éléments rangés sur 4, 1 n'a pas pu être déplacé"
            << "stop.circle" << primary << 5.0;
        QTest::newRow("failure") << ToastContent::failure("L'Historique n'a pas pu s'ouvrir.")
                                 << "L'Historique n'a pas pu s'ouvrir." << triangle << danger << 5.0;
        QTest::newRow("busy run") << ToastContent::busy(false)
                                  << "Un rangement est en cours : attends qu'il se termine." << info
                                  << primary << 3.0;
        QTest::newRow("busy undo") << ToastContent::busy(true)
                                   << "Une annulation est en cours : attends qu'elle se termine." << info
                                   << primary << 3.0;
        QTest::newRow("pack ready")
            << ToastContent::packReady()
            << "Quorvane AI est prêt : tes photos, sons et vidéos peuvent être renommés" << check << success
            << 5.0;
        QTest::newRow("pack stopped")
            << ToastContent::packStopped(true) << "Le téléchargement de Quorvane AI s'est arrêté" << triangle
            << danger << 5.0;
    }

    void sentencesSymbolsAndDurations()
    {
        QFETCH(ToastContent, content);
        QFETCH(QString, message);
        QFETCH(QString, symbol);
        QFETCH(QColor, colour);
        QFETCH(double, duration);
        // The locale's grouping separator may be a narrow or a plain no-break space.
        QCOMPARE(content.message(), message.replace(QChar(0x202F), Wording::locale().groupSeparator()));
        QCOMPARE(content.duration(), duration);
        const ToastView::Symbol drawn = ToastView::symbol(content);
        // The symbol comes from the view's own static choice, so the name and colour are checked
        // without drawing anything.
        QCOMPARE(drawn.name, symbol);
        QCOMPARE(drawn.color.resolved({}), colour);
    }

    void everyLiteralSentenceIsTranslated()
    {
        // Each entry reaches a different fixed sentence, or a different branch of one; a new
        // literal sentence needs an entry here to be covered.
        const QList<ToastContent> contents{ToastContent::tidied(0, 1),    ToastContent::undone(2),
                                           ToastContent::undone({}),      ToastContent::undone(1, 1),
                                           ToastContent::alreadyLight(1), ToastContent::alreadyLight(3),
                                           ToastContent::busy(false),     ToastContent::busy(true),
                                           ToastContent::packReady(),     ToastContent::packStopped(true)};
        // A content keeps values, not text, and composes its message in the language installed at
        // the time of the call. The French messages therefore have to be collected before the
        // switch.
        QStringList french;
        for (const ToastContent& content : contents)
            french.append(content.message());
        const QString waiting = WaitingToastView::announcement(QStringLiteral("Renommer"));
        // The guard is set before the switch because a failed QVERIFY returns at once; without it
        // the following tests would run in English.
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        QVERIFY(Translations::install(QStringLiteral("en")));
        // Being different from the French is all that is asked here; an untranslated sentence
        // would come out the same and be named in the failure.
        for (int i = 0; i < contents.size(); ++i)
            QVERIFY2(contents[i].message() != french[i], qPrintable(french[i]));
        QVERIFY(WaitingToastView::announcement(QStringLiteral("Renommer")) != waiting);
        // The buttons' titles too.
        RunProgress progress(2);
        // The views are built while English is installed, since the titles are checked on fresh
        // buttons and not on buttons that lived through the change.
        RosaceModel rosace;
        QCOMPARE(ProgressToastView(&progress).stopButton()->text(), QStringLiteral("Stop"));
        QCOMPARE(WaitingToastView(QStringLiteral("Rename"), &rosace).stopButton()->text(),
                 QStringLiteral("Stop"));
        // Both buttons are asked for at once, so one toast shows both titles. Resume is offered
        // because this download kept something; the one below kept nothing and offers to try
        // again.
        const ToastView toast(ToastContent::packStopped(true),
                              ToastView::Button::undo | ToastView::Button::resume);
        QCOMPARE(toast.undoButton()->text(), QStringLiteral("Undo"));
        QCOMPARE(toast.resumeButton()->text(), QStringLiteral("Resume"));
        QCOMPARE(
            ToastView(ToastContent::packStopped(false), ToastView::Button::resume).resumeButton()->text(),
            QStringLiteral("Try again"));
    }

    void contentsCompareKindAndEveryValue()
    {
        QCOMPARE(ToastContent::undone(std::nullopt), ToastContent::undone(std::nullopt));
        // These two show the same sentence, yet they are different contents: equality looks at the
        // values, not at the message.
        QVERIFY(ToastContent::undone(std::nullopt) != ToastContent::undone(0));
        QVERIFY(ToastContent::tidied(2, 0) != ToastContent::tidied(2, 1));
        // Same number, different kind: without the kind in the comparison, two items in the bin
        // would equal two renamed files.
        QVERIFY(ToastContent::binned(2) != ToastContent::renamed(2));
        QVERIFY(ToastContent::packReady() != ToastContent::packStopped(true));
        QVERIFY(ToastContent::packStopped(true) != ToastContent::packStopped(false));
        // Only the size after compression differs, by one byte, which is enough.
        QVERIFY(ToastContent::compressed(1, 10, 5, 0) != ToastContent::compressed(1, 10, 6, 0));
        QVERIFY(ToastContent::stopped(1, 3, 0) != ToastContent::stopped(1, 4, 0));
        QVERIFY(ToastContent::busy(true) != ToastContent::busy(false));
        // Two ways of encoding the same accented letter are equal, as they are for a run's notice.
        QCOMPARE(ToastContent::failure(QStringLiteral("R\u00e9essaie.")),
                 ToastContent::failure(QStringLiteral("Re\u0301essaie.")));
        // The comparison forgives the encoding only: a missing full stop makes another content.
        QVERIFY(ToastContent::failure(QStringLiteral("Réessaie.")) !=
                ToastContent::failure(QStringLiteral("Réessaie")));
    }

    // ---- Contents from the executor's reports -------------------------------------------------

    void successfulRun()
    {
        Workspace space;
        // The plan goes to afterRun along with the report, because the kinds of its operations
        // decide the words and its length gives the total.
        const Plan plan = space.plan(moves(space, 3));
        const ExecutionReport report = space.executor->run(plan);
        QCOMPARE(ToastContent::afterRun(plan, report), ToastContent::tidied(3, 0));
    }

    void partialRun_data()
    {
        QTest::addColumn<QList<int>>("taken"); // operations whose destination someone takes first
        QTest::addColumn<ToastContent>("expected");
        QTest::addColumn<QString>("message");
        // Every row fails for the same cause, so the reason appears once however many operations
        // hit it.
        const QList<FailureReason> taken{FailureReason::Kind::destinationExists};
        QTest::newRow("one of three")
            << QList<int>{2} << ToastContent::tidied(2, 1, taken)
            << "1 élément n'a pas pu être déplacé. Les 2 autres sont rangés. Cause : un "
               "élément porte déjà son nom.";
        // With the first and third destinations taken, only file 2 moves: one success and two
        // failures.
        QTest::newRow("two of three")
            << QList<int>{1, 3} << ToastContent::tidied(1, 2, taken)
            << "2 éléments n'ont pas pu être déplacés. L'autre est rangé. Cause : un "
               "élément porte déjà son nom.";
        QTest::newRow("nothing moved")
            << QList<int>{1, 2, 3} << ToastContent::tidied(0, 3, taken)
            << "Aucun élément n'a pu être déplacé. Cause : un élément porte déjà son nom.";
    }

    void partialRun()
    {
        QFETCH(QList<int>, taken);
        QFETCH(ToastContent, expected);
        QFETCH(QString, message);
        Workspace space;
        const Plan plan = space.plan(moves(space, 3));
        // The file is put at the destination just before its own operation, after the plan was
        // made, so it is the execution that meets the conflict. The number n names the right file
        // because operations run in the plan's order.
        space.executor->setFaultInjection(beforeOperation(
            taken, [&](int n) { space.file(QStringLiteral("work/out/%1.txt").arg(n), "theirs"); }));
        const ExecutionReport report = space.executor->run(plan);
        // Checks the setup itself: each taken name must have caused exactly one failure before the
        // wording is judged.
        QCOMPARE(report.failures.size(), taken.size());
        const ToastContent content = ToastContent::afterRun(plan, report);
        QCOMPARE(content, expected);
        QCOMPARE(content.message(), message);
    }

    // A move the file system refuses for its name's length (a plan made elsewhere, 256 bytes) says
    // why in its toast, in French and English, and the log names the file and the system's words,
    // where the toast said « Aucun élément n'a pu être déplacé. » and the log nothing.
    void aFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("français")
            << "fr"
            << "Aucun élément n'a pu être déplacé. Cause : nom trop long pour le disque.";
        QTest::newRow("english") << "en"
                                 << "No item could be moved. Reason: name too long for the disk.";
    }
    void aFailureSaysWhy()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        Workspace space;
        // 252 letters and ".txt" make 256 bytes, one more than the 255 that common Linux file
        // systems accept for a name.
        const QString tooLong = QString(252, 'a') + ".txt";
        const Plan plan = space.plan(
            {FileOperation::move(space.file("work/in/a.txt", "x"), space.path("work/out/" + tooLong))});
        // The expected warning has to be announced before the run. Qt Test also fails the test if
        // it never comes, so this checks the log and does not merely silence it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("non faite : .*/work/in/a.txt → .*/" + tooLong + " : other " +
                                                QString::number(ENAMETOOLONG) + ", File name too long"));
        const ExecutionReport report = space.executor->run(plan);
        const ToastContent content = ToastContent::afterRun(plan, report);
        QCOMPARE(content, ToastContent::tidied(0, 1, {FailureReason::other(ENAMETOOLONG)}));
        // The content was made under French and is read in the row's language, as its message is
        // composed only when asked for.
        QVERIFY(Translations::install(language));
        const auto french = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        QCOMPARE(content.message(), message);
        // The refused move must leave the source where it was.
        QVERIFY(QFile::exists(space.path("work/in/a.txt")));
    }

    // Every reason a failure can have is said in French and English: the executor's own, the
    // system's errors a person can act on, the conversions', and the code of any other. Several
    // reasons are listed, the most frequent first.
    void failureReasons_data()
    {
        using Kind = FailureReason::Kind;
        QTest::addColumn<ToastContent>("content");
        QTest::addColumn<QString>("french");
        QTest::addColumn<QString>("english");
        // One failure and no success, so the sentence before the reason is the same in each row
        // and only the reason varies.
        const auto none = [](FailureReason reason) { return ToastContent::tidied(0, 1, {reason}); };
        const QString nothing = "Aucun élément n'a pu être déplacé. Cause : %1.";
        const QString nothingEn = "No item could be moved. Reason: %1.";
        // Each entry holds the row's name, the reason and its wording in both languages. Two
        // system errors may share one wording, as a full disk and an exhausted quota do, and an
        // error without wording of its own is given with its code.
        const QList<std::tuple<const char*, FailureReason, QString, QString>> reasons{
            {"missing", Kind::sourceMissing, "élément introuvable", "item not found"},
            {"taken", Kind::destinationExists, "un élément porte déjà son nom",
             "an item already has its name"},
            {"refused", Kind::notPermitted, "accès refusé par le système", "access refused by the system"},
            {"another kind", Kind::sourceChanged, "ce n'est plus le genre d'élément que montrait l'aperçu",
             "no longer the kind of item the preview showed"},
            {"too long", FailureReason::other(ENAMETOOLONG), "nom trop long pour le disque",
             "name too long for the disk"},
            {"full", FailureReason::other(ENOSPC), "disque plein", "disk full"},
            {"quota", FailureReason::other(EDQUOT), "disque plein", "disk full"},
            {"read-only", FailureReason::other(EROFS), "disque en lecture seule", "read-only disk"},
            {"input/output", FailureReason::other(EIO), "erreur de lecture ou d'écriture du disque",
             "the disk could not be read or written"},
            {"busy", FailureReason::other(EBUSY), "élément en cours d'utilisation", "item in use"},
            {"other system error", FailureReason::other(ELOOP),
             QString("erreur du système (code %1)").arg(ELOOP), QString("system error (code %1)").arg(ELOOP)},
            {"image", FailureReason::other(FailureReason::imageUnreadable), "image illisible",
             "unreadable image"},
            {"image copy", FailureReason::other(FailureReason::imageOutputNotCreatable),
             "copie impossible à créer", "the copy could not be created"},
            {"image copy unfinished", FailureReason::other(FailureReason::imageOutputNotFinalised),
             "copie impossible à terminer", "the copy could not be finished"},
            {"document", FailureReason::other(FailureReason::documentUnreadable), "document illisible",
             "unreadable document"},
            {"pdf", FailureReason::other(FailureReason::pdfUnreadable), "PDF illisible", "unreadable PDF"},
            {"pdf page", FailureReason::other(FailureReason::pdfPageNotRendered),
             "page du PDF impossible à dessiner", "a PDF page could not be drawn"},
            {"video tool", FailureReason::other(FailureReason::noVideoExporter),
             "outil de conversion vidéo absent", "video conversion tool missing"},
            {"video", FailureReason::other(FailureReason::videoExportFailed), "échec de la conversion vidéo",
             "the video conversion failed"},
            {"workbook", FailureReason::other(FailureReason::workbookUnreadable), "classeur illisible",
             "unreadable workbook"},
            {"decoder", FailureReason::other(FailureReason::noPictureDecoder), "décodeur d'images absent",
             "image decoder missing"},
        };
        // The reason's words are put into the full sentence here, so the rows check how it is
        // joined to the text around it as well.
        for (const auto& [tag, reason, french, english] : reasons)
            QTest::newRow(tag) << none(reason) << nothing.arg(french) << nothingEn.arg(english);
        // Two reasons turn "Cause" into "Causes" and are listed in the order given; sorting them
        // by frequency happens earlier, when they are taken from a report.
        QTest::newRow("two reasons") << ToastContent::tidied(
                                            4, 3, {Kind::notPermitted, FailureReason::other(ENOSPC)})
                                     << "3 éléments n'ont pas pu être déplacés. Les 4 autres sont rangés. "
                                        "Causes : accès refusé par le "
                                        "système, disque plein."
                                     << "3 items could not be moved. The other 4 are tidied. Reasons: access "
                                        "refused by the system, disk "
                                        "full.";
        // The reasons are also added to the sentence of a stopped run that had failures.
        QTest::newRow("stopped")
            << ToastContent::stopped(2, 4, 1, {Kind::sourceMissing})
            << "Rangement arrêté, 2 éléments rangés sur 4, 1 n'a pas pu être déplacé. Cause : élément "
               "introuvable."
            << "Tidying stopped, 2 items tidied of 4, 1 could not be moved. Reason: item not found.";
    }
    void failureReasons()
    {
        QFETCH(ToastContent, content);
        QFETCH(QString, french);
        QFETCH(QString, english);
        // French is read before the switch, and the guard puts it back after each row, so every
        // row starts from the same language.
        QCOMPARE(content.message(), french);
        QVERIFY(Translations::install(QStringLiteral("en")));
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        QCOMPARE(content.message(), english);
    }

    // The reasons of a report: each once, the most frequent first; what reached its destination, a
    // copy not lighter and a stop are no failures.
    void reasonsOfAReport()
    {
        using Kind = FailureReason::Kind;
        ExecutionReport report;
        // ENOSPC occurs three times, notPermitted twice and sourceMissing once, which gives the
        // order expected below. notPermitted comes first in the report, so keeping the order of
        // appearance would fail. The entries at 2 and 4 are left out.
        report.failures = {{0, Kind::notPermitted},
                           {1, FailureReason::other(ENOSPC)},
                           {2, Kind::sourceLeftBehind},
                           {3, FailureReason::other(ENOSPC)},
                           {4, Kind::notLighter},
                           {5, Kind::notPermitted},
                           {6, FailureReason::other(ENOSPC)},
                           {7, Kind::sourceMissing}};
        QCOMPARE(
            ToastContent::failureReasons(report),
            (QList<FailureReason>{FailureReason::other(ENOSPC), Kind::notPermitted, Kind::sourceMissing}));
    }

    void stoppedRun_data()
    {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<ToastContent>("expected");
        // The stop is already requested before the first operation, so nothing is tried and all
        // four items count only in the total.
        QTest::newRow("at once") << 0 << QList<int>{} << ToastContent::stopped(0, 4, 0);
        QTest::newRow("after one") << 1 << QList<int>{} << ToastContent::stopped(1, 4, 0);
        // Three operations are tried and the second fails, so two items are tidied of the four
        // planned.
        QTest::newRow("after a failure")
            << 3 << QList<int>{2} << ToastContent::stopped(2, 4, 1, {FailureReason::Kind::destinationExists});
    }

    void stoppedRun()
    {
        QFETCH(int, stopAfter);
        QFETCH(QList<int>, taken);
        QFETCH(ToastContent, expected);
        Workspace space;
        const Plan plan = space.plan(moves(space, 4));
        // As in partialRun, a foreign file takes the destination just before the move that needs
        // it.
        space.executor->setFaultInjection(beforeOperation(
            taken, [&](int n) { space.file(QStringLiteral("work/out/%1.txt").arg(n), "theirs"); }));
        // The run's progress callback stores the count and its stop callback reads it. The count
        // covers attempts, failed ones included: with stopAfter 3 the run ends after two moves and
        // one failure, not after three moves.
        int attempted = 0;
        const ExecutionReport report = space.executor->run(
            plan, {}, [&](int count) { attempted = count; }, [&] { return attempted >= stopAfter; });
        // Without the stop flag the result would read as an ordinary partial run, so it is checked
        // first.
        QVERIFY(report.wasStopped);
        QCOMPARE(ToastContent::afterRun(plan, report), expected);
    }

    void conversionEndedByAStopIsAStoppedRun()
    {
        // The conversion notices the stop request itself; it is no failure.
        ConversionRegistry conversions;
        // Throwing with the kind "stopped" is how a conversion tells the executor that it gave up
        // on request.
        conversions.add(ConversionFamily::images,
                        [](const ConversionRequest&) { throw FileFailure(FailureReason::Kind::stopped); });
        Workspace space(conversions);
        const Plan plan =
            space.plan({FileOperation::convert(space.file("work/a.png"), space.path("work/a.jpg"))});
        // None done of one planned and no failure, even though the operation ended with an
        // exception.
        QCOMPARE(ToastContent::afterRun(plan, space.executor->run(plan)), ToastContent::stopped(0, 1, 0));
    }

    void kindOfOperationChoosesTheWords()
    {
        Workspace space(reducingSteps());
        // Each call plans and runs its own operations in the same workspace, so every call below
        // uses file names of its own.
        const auto run = [&](const QList<FileOperation>& operations) {
            const Plan plan = space.plan(operations);
            return ToastContent::afterRun(plan, space.executor->run(plan));
        };
        QCOMPARE(run({FileOperation::trash(space.file("work/setup.deb")),
                      FileOperation::trash(space.file("work/copie.txt"))}),
                 ToastContent::binned(2));
        QCOMPARE(run({FileOperation::rename(space.file("work/IMG_1.jpg"), space.path("work/Plage.jpg"))}),
                 ToastContent::renamed(1));
        // These copies come out 10 bytes heavier than their originals, as no name holds "big".
        // They count all the same, because a conversion without the third argument used in
        // reductions is not judged by weight.
        QCOMPARE(run({FileOperation::convert(space.file("work/b.png"), space.path("work/b.jpg")),
                      FileOperation::convert(space.file("work/c.png"), space.path("work/c.jpg"))}),
                 ToastContent::converted(2));
        // Moves, renames and trash together are a tidy.
        QCOMPARE(run({FileOperation::trash(space.file("work/old.deb")),
                      FileOperation::move(space.file("work/d.txt"), space.path("work/Documents/d.txt"))}),
                 ToastContent::tidied(2, 0));
        // A failure outweighs the kind.
        space.executor->setFaultInjection(
            beforeOperation({1}, [&](int) { QFile::remove(space.path("work/e.deb")); }));
        // The first file vanishes just before its turn and only the second reaches the bin. The
        // result is the tidy sentence with one failure, not "1 item binned", since that kind has
        // no room for failures.
        QCOMPARE(run({FileOperation::trash(space.file("work/e.deb")),
                      FileOperation::trash(space.file("work/f.deb"))}),
                 ToastContent::tidied(1, 1, {FailureReason::Kind::sourceMissing}));
    }

    void reductions()
    {
        Workspace space(reducingSteps());
        // The sizes are chosen so that the totals are easy to follow: 4000 and 2000 bytes shrink
        // to 1000 and 500, while 100 and 50 would grow to 110 and 60.
        const QString big1 = space.file("work/big1.png", QByteArray(4000, 'p'));
        const QString big2 = space.file("work/big2.png", QByteArray(2000, 'p'));
        const QString small = space.file("work/small.png", QByteArray(100, 'p'));
        const QString tiny = space.file("work/tiny.png", QByteArray(50, 'p'));
        // The third argument turns a conversion into a reduction, whose copy is kept only if it is
        // lighter than its original.
        const auto reduce = [&](const QString& source) {
            const QString copy = space.path("work/" + QFileInfo(source).baseName() + " réduit.png");
            return FileOperation::convert(source, copy, 2048);
        };

        // The small file stands between the two big ones, so a rejected copy must not end the run
        // or shift the totals.
        Plan plan = space.plan({reduce(big1), reduce(small), reduce(big2)});
        ExecutionReport report = space.executor->run(plan);
        ToastContent content = ToastContent::afterRun(plan, report);
        // The copies weigh a quarter of their originals; the small file stays as it is.
        QCOMPARE(content, ToastContent::compressed(2, 6000, 1500, 1));
        // The totals cover the two files that were reduced: 6000 bytes, and 1500 rounded up to 2
        // Ko. The small file's 100 bytes are in neither number.
        QCOMPARE(content.message(), QStringLiteral("2 copies créées, 6 Ko → 2 Ko, 1 fichier déjà assez léger "
                                                   "laissé tel quel"));

        // With no copy kept at all, the content changes from a compression to "already light" and
        // no size is given.
        plan = space.plan({reduce(tiny)});
        QCOMPARE(ToastContent::afterRun(plan, space.executor->run(plan)), ToastContent::alreadyLight(1));
        // One-byte files would give copies of 11 bytes, so both are left alone and counted.
        plan = space.plan(
            {reduce(space.file("work/tiny2.png", "t")), reduce(space.file("work/tiny3.png", "t"))});
        QCOMPARE(ToastContent::afterRun(plan, space.executor->run(plan)), ToastContent::alreadyLight(2));
    }

    void undoReports()
    {
        Workspace space;
        // A full undo puts back every item; the created folder does not count.
        Plan plan = space.plan(moves(space, 3));
        ExecutionReport report = space.executor->run(plan);
        // The undo finds what to put back from the run's identifier alone, so the report has to be
        // kept until then.
        ToastContent content = ToastContent::afterUndo(space.executor->undo(report.runID));
        QCOMPARE(content, ToastContent::undone(3, 0));
        QCOMPARE(content.duration(), 3.0);

        // A conflict: something else took an item's old name in the meantime.
        QDir(space.path("work/out")).removeRecursively();
        // Writes the three sources again and moves them in a fresh run, with an identifier of its
        // own.
        plan = space.plan(moves(space, 3));
        report = space.executor->run(plan);
        // File 2 has moved away, so its old name is free and this writes a new file there, which
        // the undo must not overwrite.
        space.file("work/in/2.txt", "someone else's");
        const UndoReport undo = space.executor->undo(report.runID);
        QCOMPARE(undo.conflicts.size(), 1);
        // Two of the three items come back and one conflicts, which makes the undo partial and
        // lengthens the toast from 3 to 5 seconds.
        content = ToastContent::afterUndo(undo);
        QCOMPARE(content, ToastContent::undone(2, 1));
        QCOMPARE(content.message(), QStringLiteral("Rangement annulé en partie, 1 n'a pas pu revenir"));
        QCOMPARE(content.duration(), 5.0);

        // Undone again once the name is free: only the item left out comes back.
        QFile::remove(space.path("work/in/2.txt"));
        // The same run can be undone more than once: the two items already back are not counted
        // again, so the result is a complete undo of one.
        QCOMPARE(ToastContent::afterUndo(space.executor->undo(report.runID)), ToastContent::undone(1, 0));
    }

    // ---- Views --------------------------------------------------------------------------------

    void progressToastKeepsItsSizeAndTellsTheCount()
    {
        // A total of 120 makes the count grow from one digit to three during a run, so the toast
        // has to reserve the width in advance.
        RunProgress progress(120);
        ProgressToastView view(&progress);
        QSignalSpy stops(&view, &ProgressToastView::stopRequested);
        const QSize fitting = view.fittingSize();
        // A capsule of 48 with a margin of 16 above and below, 80 in all; the margin also lies
        // left and right, which is why the capsule is 32 smaller each way.
        QCOMPARE(fitting.height(), 48 + 2 * 16);
        QCOMPARE(view.capsuleRect(), QRect(QPoint(16, 16), fitting - QSize(32, 32)));
        QCOMPARE(view.trailingPadding(), 8);
        QCOMPARE(view.bar()->barWidth(), std::optional<double>(96));
        QCOMPARE(view.stopButton()->text(), QStringLiteral("Arrêter"));
        QCOMPARE(view.stopButton()->keyHint(), QStringLiteral("esc"));
        QCOMPARE(view.shownText(), QStringLiteral("Rangement en cours, 0 sur 120"));
        // What is shown and what a screen reader hears are separate texts: they agree here and
        // part once a notice is set.
        QCOMPARE(view.sentenceElement()->accessibleName(), QStringLiteral("Rangement en cours, 0 sur 120"));

        progress.report(7);
        // One more digit, or another one, must not make the toast jump.
        QCOMPARE(view.fittingSize(), fitting);
        QCOMPARE(view.shownText(), QStringLiteral("Rangement en cours, 7 sur 120"));
        // The bar moves to its new value over time, so this waits for it instead of reading it at
        // once.
        QTRY_COMPARE(view.bar()->fraction(), 7 / 120.0);

        // A notice takes the sentence's place on screen only.
        const QRect barBefore = view.bar()->geometry();
        progress.setNotice(ToastContent::busy(false).message());
        // The run goes on behind the notice: the count still reaches the accessible name, and the
        // current sentence is what returns once the notice is gone.
        progress.report(8);
        QCOMPARE(view.shownText(), ToastContent::busy(false).message());
        QCOMPARE(view.sentenceElement()->accessibleName(), QStringLiteral("Rangement en cours, 8 sur 120"));
        QCOMPARE(view.fittingSize(), fitting);
        // The bar keeps its place even though the notice and the sentence differ in width.
        QCOMPARE(view.bar()->geometry(), barBefore);
        progress.setNotice(std::nullopt);
        QCOMPARE(view.shownText(), QStringLiteral("Rangement en cours, 8 sur 120"));

        QTest::mouseClick(view.stopButton(), Qt::LeftButton);
        QCOMPARE(stops.count(), 1);
    }

    // A busy notice is read whole on runs of every size: it has the room of the sentence, and the
    // gap, the bar and the button after that room are drawn exactly as without the notice.
    void noticeIsReadInFull_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("undoing");
        // The totals go from one digit to seven, because the room for the text depends on the
        // length of the count; each is tried with both notices, which makes twelve rows.
        for (const qint64 total : {0, 1, 12, 240, 1000, 1000000})
            for (const bool undoing : {false, true})
                QTest::addRow("%lld operations, %s", total, undoing ? "undo" : "run") << total << undoing;
    }

    void noticeIsReadInFull()
    {
        QFETCH(qint64, total);
        QFETCH(bool, undoing);
        RunProgress progress(total);
        // A third of the way, so the bar is partly filled and a shift would be visible: 333333 of
        // 1000000 in the largest row.
        progress.report(total / 3);
        ProgressToastView view(&progress);
        const QSize fitting = view.fittingSize();
        QCOMPARE(view.size(), fitting);
        // The view is never shown here, so its layout has to be run by hand before the picture and
        // the geometry mean anything.
        view.layout()->activate();
        // The reference picture is taken before the notice is set; the one with the notice is
        // compared with it below.
        const QImage plain = render(&view);

        const QString notice = ToastContent::busy(undoing).message();
        progress.setNotice(notice);
        QCOMPARE(view.fittingSize(), fitting);
        const QImage noticed = render(&view);
        const QRect slot = view.sentenceElement()->geometry();
        // The text is measured in the toast's own font, so a notice that had to be cut to fit
        // would fail here.
        QVERIFY(QFontMetricsF(Tokens::font(ProgressToastView::textSize)).horizontalAdvance(notice) <=
                slot.width());
        const QRect capsule = view.capsuleRect();
        // The picture has two pixels for each unit of the widget, so rectangles are doubled before
        // cutting pieces out of it.
        const auto pixels = [](const QRect& r) { return QRect(r.topLeft() * 2, r.size() * 2); };
        // QRect::right() is the last column inside the rectangle, so the part after the text
        // starts one further on. It runs to the capsule's end and takes in the gap, the bar and
        // the button.
        const QRect after = pixels(QRect(QPoint(slot.right() + 1, capsule.top()), capsule.bottomRight()));
        QVERIFY(noticed.copy(after) == plain.copy(after));
        // The text itself must differ; otherwise the equality above would also hold if the notice
        // were never drawn.
        QVERIFY(noticed.copy(pixels(slot)) != plain.copy(pixels(slot)));
        if (total == 1000000 && !undoing)
            QVERIFY(noticed.save(outputPath(QStringLiteral("toast-notice-large-run.png"))));
    }

    // A notice no room was kept for makes the toast grow and say so.
    void longerNoticeGrowsTheToast()
    {
        RunProgress progress(12);
        ProgressToastView view(&progress);
        QSignalSpy reported(&view, &ToastCapsule::fittingSizeChanged);
        const QSize fitting = view.fittingSize();
        progress.setNotice(ToastContent::busy(false).message());
        // The usual busy notice fits the room kept for it, so the size does not change and nothing
        // is reported.
        QCOMPARE(reported.count(), 0);
        // Both busy sentences together are longer than any text the toast made room for.
        const QString longer = ToastContent::busy(false).message() + " " + ToastContent::busy(true).message();
        progress.setNotice(longer);
        // One change of notice gives one report, so the panel around the toast is resized once.
        QCOMPARE(reported.count(), 1);
        QVERIFY(view.fittingSize().width() > fitting.width());
        QCOMPARE(reported.last().at(0).toSize(), view.fittingSize());
        // The view takes its new size by itself before any panel reacts.
        QCOMPARE(view.size(), view.fittingSize());
        view.layout()->activate();
        QVERIFY(QFontMetricsF(Tokens::font(ProgressToastView::textSize)).horizontalAdvance(longer) <=
                view.sentenceElement()->width());
    }

    void progressBarFillsAndClamps_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<double>("filled");
        // The bar is 96 wide, so half done fills 48 and everything done fills 96. Five done of two
        // would be 240 and is held at 96.
        QTest::newRow("none of none") << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("one of one") << qint64(1) << qint64(1) << 96.0;
        QTest::newRow("half") << qint64(4) << qint64(2) << 48.0;
        QTest::newRow("past the total") << qint64(2) << qint64(5) << 96.0;
    }

    void progressBarFillsAndClamps()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, done);
        QFETCH(double, filled);
        // Reduced motion is set before the view is built; init puts it back for the next row.
        m_appearance.setReduceMotion(true);
        RunProgress progress(total);
        ProgressToastView view(&progress);
        progress.report(done);
        // The bar keeps the raw fraction, 2.5 for five of two. The clamp is in filledRect, checked
        // on the next line.
        QTRY_COMPARE(view.bar()->fraction(), progress.fraction());
        QCOMPARE(ProgressBar::filledRect(QRectF(0, 0, 96, 6), view.bar()->fraction()).width(), filled);
        // The sentence is not clamped: it tells the count as reported, even beyond the total.
        QCOMPARE(view.shownText(), Wording::tidying(done, total));
    }

    void waitingToastFollowsTheScope()
    {
        RosaceModel rosace;
        WaitingToastView view(QStringLiteral("Renommer"), &rosace);
        QSignalSpy stops(&view, &WaitingToastView::stopRequested);
        QCOMPARE(view.shownText(), QStringLiteral("Renommer"));
        // The accessible name is a whole sentence about what will happen, where the toast shows
        // just the title.
        QCOMPARE(view.accessibleName(), QStringLiteral("Renommer continue. L'aperçu s'ouvrira à la fin."));
        // The width before any status is kept to show that the toast really widens and does not
        // squeeze the longer text.
        const int alone = view.sizeHint().width();
        rosace.setScope(Wording::readingContent(3, 12));
        QCOMPARE(view.shownText(), QStringLiteral("Renommer · Lecture du contenu, 3 sur 12"));
        QVERIFY(view.sizeHint().width() > alone);
        // An empty scope removes the separator along with the status, so no dot is left hanging
        // after the title.
        rosace.setScope(QString());
        QCOMPARE(view.shownText(), QStringLiteral("Renommer"));
        QCOMPARE(view.sizeHint().height(), 80);
        QTest::mouseClick(view.stopButton(), Qt::LeftButton);
        QCOMPARE(stops.count(), 1);
    }

    // The waiting toast's text grows and shrinks with the status line after the panel was sized: the
    // toast reports each new size, and the panel that fits it again shows the whole capsule.
    void waitingToastReportsItsNewSize()
    {
        RosaceModel rosace;
        QWidget panel;
        // The view is a child of the panel, which deletes it; the spy and the connection below go
        // with their objects.
        auto* view = new WaitingToastView(QStringLiteral("Renommer"), &rosace, &panel);
        panel.resize(view->fittingSize());
        const QSize alone = view->fittingSize();
        QSignalSpy reported(view, &ToastCapsule::fittingSizeChanged);
        // Plays the part of the toast's panel: it does nothing but follow the size it is told, so
        // a missing report would leave it too small.
        connect(view, &ToastCapsule::fittingSizeChanged, &panel,
                [&panel](QSize size) { panel.resize(size); });
        panel.show();

        rosace.setScope(Wording::readingContent(3, 12));
        QCOMPARE(reported.count(), 1);
        // The size carried by the signal is already the new one, so a listener can use it without
        // asking the view again.
        QCOMPARE(reported.last().at(0).toSize(), view->fittingSize());
        QVERIFY(view->fittingSize().width() > alone.width());
        QCOMPARE(panel.size(), view->fittingSize());
        QCOMPARE(view->size(), view->fittingSize());
        // The new size is set but the children may not be placed yet; this does it at once, before
        // the button's position is read.
        view->layout()->activate();
        // "Arrêter" ends 8 px before the capsule's end, inside the panel.
        QCOMPARE(view->stopButton()->geometry().right() + 1 + view->trailingPadding(),
                 view->capsuleRect().right() + 1);
        QVERIFY(render(&panel).save(outputPath(QStringLiteral("toast-waiting-grown.png"))));

        rosace.setScope(QString());
        // Shrinking is reported as well as growing, and the panel returns to exactly its first
        // size.
        QCOMPARE(reported.count(), 2);
        QCOMPARE(panel.size(), alone);
    }

    // A name in a toast's sentence keeps to the toast's one line, its line break and a right-to-left
    // override shown as marks.
    void namesKeepToOneLine()
    {
        // Each pair holds the raw character and the visible mark that must be drawn in its place:
        // the return arrow for the line break, the double arrow for the override.
        ToastText broken(QStringLiteral("« ligne\nnouvelle » est dans Documents"));
        ToastText marked(QStringLiteral("« ligne⏎nouvelle » est dans Documents"));
        ToastText overridden(QStringLiteral("« rtl\u202etxt.exe » est dans Installeurs"));
        ToastText direction(QStringLiteral("« rtl⇄txt.exe » est dans Installeurs"));
        // The widgets are never shown, so each gets its own preferred size; a text that had broken
        // into two lines would then differ in height from its pair.
        for (ToastText* text : {&broken, &marked, &overridden, &direction})
            text->resize(text->sizeHint());
        QVERIFY(test::drawnAlike(&broken, &marked));
        QVERIFY(test::drawnAlike(&overridden, &direction));
    }

    void toastButtonsAndPadding()
    {
        ToastView plain(ToastContent::tidied(3));
        ToastView withUndo(ToastContent::tidied(3), ToastView::Button::undo);
        ToastView withResume(ToastContent::packStopped(true), ToastView::Button::resume);
        QSignalSpy undos(&withUndo, &ToastView::undoRequested);
        QSignalSpy resumes(&withResume, &ToastView::resumeRequested);
        // Plain text keeps 20 from the capsule's end, while a button sits closer, at 8.
        QCOMPARE(plain.trailingPadding(), 20);
        QCOMPARE(withUndo.trailingPadding(), 8);
        QCOMPARE(withResume.trailingPadding(), 8);
        // A button that was not asked for is not created, so its accessor gives null and callers
        // have to test it.
        QVERIFY(!plain.undoButton() && !plain.resumeButton());
        QCOMPARE(plain.accessibleName(), QStringLiteral("3 éléments rangés"));
        QCOMPARE(plain.fittingSize().height(), 80);

        QCOMPARE(withUndo.undoButton()->text(), QStringLiteral("Annuler"));
        QCOMPARE(withUndo.undoButton()->keyHint(), QStringLiteral("Ctrl+Z"));
        // The trailing padding as laid out: from the last item to the capsule's end.
        for (ToastView* view : {&plain, &withUndo, &withResume})
            view->layout()->activate();
        // Measures the gap instead of trusting trailingPadding. Only direct children count, as the
        // geometry of deeper ones is relative to another parent, and the 1 added on both sides
        // turns last columns into ends.
        const auto trailingGap = [](const ToastView& view) {
            int end = 0;
            for (const QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                end = std::max(end, child->geometry().right() + 1);
            return view.capsuleRect().right() + 1 - end;
        };
        QCOMPARE(trailingGap(plain), 20);
        QCOMPARE(trailingGap(withUndo), 8);
        QCOMPARE(trailingGap(withResume), 8);
        QCOMPARE(withResume.resumeButton()->text(), QStringLiteral("Reprendre"));
        // Asking for one button must not bring the other.
        QVERIFY(!withResume.undoButton());
        // A download that kept nothing is tried again from the start.
        QCOMPARE(
            ToastView(ToastContent::packStopped(false), ToastView::Button::resume).resumeButton()->text(),
            QStringLiteral("Réessayer"));

        withUndo.show();
        withResume.show();
        QTest::mouseClick(withUndo.undoButton(), Qt::LeftButton);
        QTest::mouseClick(withResume.resumeButton(), Qt::LeftButton);
        // Each toast has its own spy, so one click leading to the wrong signal would leave a count
        // at 0.
        QCOMPARE(undos.count(), 1);
        QCOMPARE(resumes.count(), 1);
        // Toasts never take the keyboard.
        QVERIFY(withUndo.testAttribute(Qt::WA_ShowWithoutActivating));
        // Clicking the button must not move the focus to the toast either.
        QCOMPARE(withUndo.undoButton()->focusPolicy(), Qt::NoFocus);
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("fitting");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        // Centred across, with 40 between the toast and the bottom of the area: (1920 - 300) / 2 =
        // 810 and 1080 - 80 - 40 = 960.
        QTest::newRow("full screen") << QSize(300, 80) << QRect(0, 0, 1920, 1080) << QRect(810, 960, 300, 80);
        // The area starts 32 lower but ends at the same 1080, so the toast stays where it was: the
        // bottom edge counts, not the height.
        QTest::newRow("top panel") << QSize(300, 80) << QRect(0, 32, 1920, 1048) << QRect(810, 960, 300, 80);
        // A dock of 80 lifts the bottom to 1000, and the toast by as much, to 880.
        QTest::newRow("bottom dock") << QSize(300, 80) << QRect(0, 0, 1920, 1000) << QRect(810, 880, 300, 80);
        // The area's own origin is added, negative or not: 1920 + 979 / 2 gives 2409 once the half
        // is dropped, and -200 + 1024 - 81 - 40 gives 703.
        QTest::newRow("second screen")
            << QSize(301, 81) << QRect(1920, -200, 1280, 1024) << QRect(2409, 703, 301, 81);
        // The bottom edge is 32 + 696 = 728, so the top of the toast is at 608.
        QTest::newRow("laptop with a top bar and a bottom panel")
            << QSize(300, 80) << QRect(0, 32, 1366, 696) << QRect(533, 608, 300, 80);
        // Too wide a toast stays centred and sticks out evenly, 50 on each side, instead of being
        // pushed against the left edge.
        QTest::newRow("wider than the screen")
            << QSize(900, 80) << QRect(0, 0, 800, 600) << QRect(-50, 480, 900, 80);
    }

    void placement()
    {
        QFETCH(QSize, fitting);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(ToastCapsule::placement(fitting, available), placed);
    }

    // ---- Looks --------------------------------------------------------------------------------

    void renderEveryToast_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("français") << QStringLiteral("fr");
        QTest::newRow("english") << QStringLiteral("en");
    }

    // Every toast in each language, drawn on one sheet the way the panel sizes each; then each alone
    // where its panel stands on a laptop's screen with the desktop's panels: inside the area they
    // leave, nothing cut or overlapping.
    void renderEveryToast()
    {
        QFETCH(QString, language);
        // Installed before any view is built, so titles and sentences are both in the row's
        // language; the guard brings French back even if a check fails.
        QVERIFY(Translations::install(language));
        const auto french = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        // The names are used three times: to choose the buttons, to label a failure and to line up
        // with the views made in the same order. Renaming one means changing the comparisons below
        // too.
        const QList<std::pair<QString, ToastContent>> contents{
            {"tidied", ToastContent::tidied(12)},
            {"tidied-failures",
             ToastContent::tidied(10, 2, {FailureReason::Kind::notPermitted, FailureReason::other(ENOSPC)})},
            {"tidied-none", ToastContent::tidied(0, 3, {FailureReason::other(ENAMETOOLONG)})},
            {"undone", ToastContent::undone(12)},
            {"undone-conflicts", ToastContent::undone(10, 2)},
            {"binned", ToastContent::binned(4)},
            {"renamed", ToastContent::renamed(7)},
            {"converted", ToastContent::converted(3)},
            {"compressed", ToastContent::compressed(5, 48'300'000, 9'100'000, 2)},
            {"already-light", ToastContent::alreadyLight(1)},
            {"stopped", ToastContent::stopped(3, 12, 1, {FailureReason::Kind::sourceMissing})},
            {"failure", ToastContent::failure("L'Historique n'a pas pu s'ouvrir : rien ne sera rangé.")},
            {"busy", ToastContent::busy(true)},
            {"pack-ready", ToastContent::packReady()},
            {"pack-stopped", ToastContent::packStopped(true)},
        };
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            m_appearance.setScheme(scheme);
            // The French pictures keep their names.
            const QString suffix = QString(scheme == ColorScheme::dark ? "dark" : "light") +
                                   (language == "fr" ? QString() : "-" + language);
            // Every toast on one sheet, the way the panel sizes each.
            QWidget sheet;
            int y = 0, width = 0;
            QList<QWidget*> toasts;
            for (const auto& [name, content] : contents) {
                // Undo is offered for five of the contents here; the others show the text alone,
                // apart from the stopped download with its resume button.
                const bool undoable = name == "tidied" || name == "tidied-failures" || name == "binned" ||
                                      name == "compressed" || name == "stopped";
                ToastView::Buttons buttons;
                buttons.setFlag(ToastView::Button::undo, undoable);
                buttons.setFlag(ToastView::Button::resume, name == "pack-stopped");
                ToastView* toast = new ToastView(content, buttons, &sheet);
                toasts.append(toast);
            }
            RunProgress progress(240);
            progress.report(87);
            auto* progressView = new ProgressToastView(&progress, &sheet);
            RunProgress busyProgress(240);
            busyProgress.report(88);
            // The same run once more with a notice, so both states of the progress toast are on
            // the sheet.
            busyProgress.setNotice(ToastContent::busy(false).message());
            auto* noticeView = new ProgressToastView(&busyProgress, &sheet);
            RosaceModel rosace;
            rosace.setScope(Wording::readingContent(3, 12));
            auto* waiting = new WaitingToastView(QStringLiteral("Renommer"), &rosace, &sheet);
            toasts << progressView << noticeView << waiting;
            for (QWidget* toast : toasts) {
                // The list holds plain widgets, so the cast is valid only because everything put
                // into it is a ToastCapsule; keep it so when adding a view.
                const QSize size = static_cast<ToastCapsule*>(toast)->fittingSize();
                toast->setGeometry(QRect(QPoint(0, y), size));
                // Neighbours overlap by one margin of 16, so toasts of 80 stand 64 apart and a
                // single margin separates their capsules.
                y += size.height() - 16;
                width = std::max(width, size.width());
            }
            // Gives back the 16 taken off after the last toast, so that its lower margin is on the
            // sheet.
            sheet.resize(width, y + 16);
            // Waits until the bar has reached 87 of 240, otherwise the picture would catch it on
            // its way.
            QTRY_COMPARE(progressView->bar()->fraction(), progress.fraction());
            QVERIFY(render(&sheet).save(outputPath(QStringLiteral("toasts-%1.png").arg(suffix))));
            // Laid out alike in either appearance: each alone once, as its panel shows it.
            if (scheme == ColorScheme::dark)
                continue;
            QStringList names;
            for (const auto& [name, content] : contents)
                names << name;
            // Must follow the order in which the three views were added to the list, as names and
            // toasts are matched by index.
            names << "progress"
                  << "progress-notice"
                  << "waiting";
            for (qsizetype i = 0; i < toasts.size(); ++i) {
                QWidget* toast = toasts.at(i);
                // Without a parent the toast becomes a window of its own, frameless like its
                // panel, so it can be placed on the screen and checked there.
                toast->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint);
                // The sheet owns the toast and must get it back, also when a check below returns
                // early; a toast left without a parent would never be deleted.
                const auto back = qScopeGuard([toast, &sheet] { toast->setParent(&sheet); });
                toast->setGeometry(ToastCapsule::placement(static_cast<ToastCapsule*>(toast)->fittingSize(),
                                                           toast->screen()->availableGeometry()));
                toast->show();
                // The layout is judged only after the window is really on the screen, with its
                // final size and font.
                QVERIFY(QTest::qWaitForWindowExposed(toast));
                const QStringList faults = layoutFaults(toast);
                // The failure message starts with the toast's name, as one loop covers them all
                // and the row only tells the language.
                QVERIFY2(faults.isEmpty(),
                         qPrintable(names.at(i) + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
            }
        }
    }
};

QTEST_MAIN(ToastsTest)
#include "tst_toasts.moc"
