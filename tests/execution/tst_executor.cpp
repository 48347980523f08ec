/*
 * Runs plans through the executor in a temporary workspace and compares three accounts of a run:
 * the report returned, the steps in the journal and the files on disk. To stand for somebody else
 * acting meanwhile, tests change the disk between building a plan and running it, or from the
 * fault hook, which calls back before a chosen step. Conversions are tried with recording steps
 * that write known bytes, then with the real converters of each family. A finished run that leaves
 * nothing worth undoing is expected to be put away at once, which shows as a value in undoneAt.
 */
#include "ExecutionFixtures.h"
#include "HeldDecoder.h"
#include "ImageFiles.h"
#include "MediaFixtures.h"
#include "OptionalPrinting.h"
#include "PDFFixtures.h"
#include "TmpfsMount.h"
#include "Watchdog.h"
#include "WithoutAdminRights.h"
#include "core/PlanValidator.h"
#include "core/Proposal.h"
#include "execution/FileSteps.h"
#include "execution/documents/DocumentConverters.h"
#include "execution/images/ImageConverters.h"
#include "execution/spreadsheets/SpreadsheetConverters.h"
#include "execution/video/VideoConverters.h"
#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <csignal>
#include <future>
#include <mutex>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Conversion steps that write a small known output and remember how they were called.
struct RecordingConversions
{
    // One entry for each call, in order, made of the step's name and the arguments worth checking,
    // such as "video mp4 1280".
    QStringList calls;
    // Its size counts when a conversion has a maximum side: the executor then refuses a result
    // that is not lighter than the source.
    QByteArray output = "converted";
    // Called inside every step before it writes, with the temporary path.
    std::function<void(const Path& temporary)> during;

    void write(const Path& temporary)
    {
        // Runs before the output exists, so a hook that throws here leaves behind just what it
        // made itself.
        if (during)
            during(temporary);
        QFile file(temporary);
        // NewOnly fails on an existing file, so an item already at the temporary path is reported
        // instead of overwritten.
        if (!file.open(QIODevice::NewOnly))
            throw FileFailure(FailureReason::Kind::destinationExists);
        file.write(output);
    }
    void writeFolder(const Path& temporary)
    {
        if (during)
            during(temporary);
        // mkdir is false for a name already taken, which gives folders the same rule as the files
        // above.
        if (!QDir().mkdir(temporary))
            throw FileFailure(FailureReason::Kind::destinationExists);
        QFile file(temporary + "/part 1.txt");
        file.open(QIODevice::NewOnly);
        file.write(output);
    }

    // Every family, through these steps; the images family left out unless withImages.
    ConversionRegistry registry(bool withImages = true)
    {
        // The steps stored below capture `this`, so the object must stay where it is and outlive
        // the registry and the Workspace built from it. In return, a change to `during` or
        // `output` made after the registration still takes effect.
        ConversionRegistry registry;
        DocumentConverters documents;
        documents.convertDocumentFile = [this](const Path&, const Path& temporary,
                                               ConvertDocuments::Format format, const StopCheck& stop) {
            // The stop check is called without looking whether it holds anything, so the executor
            // has to hand over a callable one even for a run started without a stop argument.
            calls.append("document " + ConvertDocuments::rawValue(format) + (stop() ? " stop" : ""));
            write(temporary);
        };
        documents.renderPDFPages = [this](const Path&, const Path& temporary, const StopCheck&) {
            calls.append("pages");
            writeFolder(temporary);
        };
        documents.registerIn(registry);
        VideoConverters videos;
        videos.convertVideoFile = [this](const Path&, const Path& temporary, const QString& extension,
                                         std::optional<int> side, const StopCheck&) {
            // The side is noted when there is one: "video mp4 1280" with a limit, "video m4a"
            // without.
            calls.append("video " + extension + (side ? " " + QString::number(*side) : QString()));
            write(temporary);
        };
        videos.registerIn(registry);
        SpreadsheetConverters workbooks;
        workbooks.writeFirstSheetAsCSV = [this](const Path&, const Path& temporary) {
            calls.append("first sheet");
            write(temporary);
        };
        workbooks.writeSheetsAsCSVFiles = [this](const Path&, const Path& temporary) {
            calls.append("sheets");
            writeFolder(temporary);
        };
        workbooks.registerIn(registry);
        ImageConverters images;
        images.convertImageFile = [this](const Path&, const Path& temporary,
                                         const platform::UniformType& type, std::optional<int> side,
                                         const StopCheck&) {
            calls.append("image " + type.mimeName + (side ? " " + QString::number(*side) : QString()));
            write(temporary);
        };
        // Without this family, an image conversion finds no step to call, which is the "missing"
        // row of conversionFailures.
        if (withImages)
            images.registerIn(registry);
        return registry;
    }
};

// Counts the calls of the fault hook at one point and acts at the nth.
FaultInjection atNth(FaultPoint point, int n, std::function<void()> action)
{
    // The count is shared because the hook is copied into a std::function and its call operator is
    // const. It starts at 0 and is raised before the comparison, so n counts from 1, and it goes
    // on past n, so the action happens once.
    auto count = std::make_shared<int>(0);
    return [=](FaultPoint seen) {
        if (seen == point && ++*count == n)
            action();
    };
}

} // namespace

// Each test builds its own Workspace, so none depends on the files or the journal rows of another
// and they can run singly.
class ExecutorTest : public QObject
{
    Q_OBJECT

private slots:
    void planBreakingARuleIsRejectedBeforeAnythingIsJournalled()
    {
        Workspace space;
        const QString source = space.file("work/repo/notes.txt");
        // The .git folder is what turns work/repo into a repository. The other move of the plan
        // breaks no rule, and must still not happen.
        space.tree.folder("work/repo/.git");
        const QString other = space.file("work/a.txt");
        try {
            space.executor->run(space.plan({FileOperation::move(other, space.path("work/b.txt")),
                                            FileOperation::move(source, space.path("work/notes.txt"))}));
            QFAIL("a plan touching a repository ran");
        } catch (const PlanRejected& rejected) {
            // Operations are numbered from 0, so 1 is the move out of the repository, second in
            // the plan.
            const Violation expected{1, Violation::Reason::forbidden(ForbiddenZone::gitRepository)};
            QCOMPARE(rejected.violations, QList<Violation>{expected});
        }
        QCOMPARE(space.journal->latestRun(), std::nullopt);
        QVERIFY(exists(other) && exists(source));
    }

    void failingOperationDoesNotStopTheRun()
    {
        Workspace space;
        const QStringList sources{space.file("work/in/a.txt", "a"), space.file("work/in/b.txt", "b"),
                                  space.file("work/in/c.txt", "c")};
        // Made beforehand so that the run has no folder to create. Each operation is then a single
        // step, and the second call of the hook falls on b.txt.
        space.tree.folder("work/out");
        QList<FileOperation> operations;
        for (const QString& source : sources)
            operations.append(
                FileOperation::move(source, space.path("work/out/") + QFileInfo(source).fileName()));
        // Someone takes the second name after the plan was checked.
        space.executor->setFaultInjection(
            atNth(FaultPoint::beforeOperation, 2, [&] { space.file("work/out/b.txt", "theirs"); }));
        QList<int> progress;
        const ExecutionReport report = space.executor->run(space.plan(operations), QStringLiteral("Ranger"),
                                                           [&](int count) { progress.append(count); });

        // Index 1 is the operation the hook met as number 2: the report counts from 0, atNth from
        // 1.
        QCOMPARE(report.failures, (QList<ExecutionReport::Failure>{
                                      {1, FailureReason(FailureReason::Kind::destinationExists)}}));
        QCOMPARE(report.attemptedCount, 3);
        QVERIFY(!report.wasStopped);
        // Three attempted less one failed.
        QCOMPARE(report.succeededCount(), 2);
        // Progress counts the operations attempted, so the failed one moves it on as well.
        QCOMPARE(progress, (QList<int>{1, 2, 3}));
        QCOMPARE(space.states(report.runID),
                 (QList<Step::State>{Step::State::done, Step::State::failed, Step::State::done}));
        QCOMPARE(contents(space.path("work/out/b.txt")), QByteArray("theirs"));
        QCOMPARE(contents(sources[1]), QByteArray("b"));
        QVERIFY(!exists(sources[0]) && !exists(sources[2]));
        // Two files did move, so the run stays open to an undo.
        QCOMPARE(space.journal->run(report.runID)->undoneAt, std::nullopt);
        QCOMPARE(space.journal->summaries(10).first().title, QStringLiteral("Ranger"));
    }

    // The plan as the person saw it runs: a source that became another kind of item since is left
    // where it is and counted with its reason, as a source gone is, and the rest of the plan runs.
    void sourceOfAnotherKindStays_data()
    {
        QTest::addColumn<QString>("planned");
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("trashing");
        QTest::newRow("a file become a folder") << "file"
                                                << "folder" << false;
        QTest::newRow("a file become a link") << "file"
                                              << "link" << false;
        QTest::newRow("a folder become a file") << "folder"
                                                << "file" << false;
        QTest::newRow("a link become a file") << "link"
                                              << "file" << false;
        QTest::newRow("a file to throw away become a folder") << "file"
                                                              << "folder" << true;
        // The control row: new content in an item of the same kind does not hold the move back.
        QTest::newRow("a file saved anew") << "file"
                                           << "file" << false;
    }
    void sourceOfAnotherKindStays()
    {
        QFETCH(QString, planned);
        QFETCH(QString, found);
        QFETCH(bool, trashing);
        Workspace space;
        const QString item = space.path("work/g.png");
        // Puts an item of the given kind at work/g.png. A folder comes into being through the file
        // inside it, and a link gets a real file to point to, which then shows in the snapshots
        // too.
        auto make = [&](const QString& kind) {
            if (kind == "file")
                space.file("work/g.png", kind.toUtf8());
            else if (kind == "folder")
                space.file("work/g.png/dedans.txt", kind.toUtf8());
            else
                space.tree.link("work/g.png", space.file("work/cible.png"));
        };
        auto kindOf = [](const QString& kind) {
            return kind == "file"     ? ItemType::file
                   : kind == "folder" ? ItemType::folder
                                      : ItemType::symbolicLink;
        };
        make(planned);
        const QString other = space.file("work/h.png", "h");
        const FileOperation operation = trashing ? FileOperation::trash(item)
                                                 : FileOperation::move(item, space.path("work/Images/g.png"));
        // Validated while the planned item is still in place. The swap comes after this, so the
        // run is the one that has to notice it.
        const Plan plan =
            Proposal{space.plan({operation, FileOperation::move(other, space.path("work/Images/h.png"))})}
                .validated(PlanValidator(QDir::homePath()))
                .plan;
        // Validation kept both operations, so what happens to the first is the run's own doing.
        QCOMPARE(plan.operations.size(), 2);
        // The old item goes first, since a file cannot be created where a folder stands, nor a
        // folder where a file does.
        QVERIFY(!platform::removeTree(item));
        make(found);
        // Taken after the swap and then changed by hand into what the second operation alone
        // should leave: h.png gone from its place, the Images folder created with h.png in it. The
        // swapped item stays in the map as it was found.
        QMap<QString, QByteArray> expected = snapshot(space.path("work"));
        expected.remove("h.png");
        expected.insert("Images", "<folder>");
        expected.insert("Images/h.png", "h");

        const ExecutionReport report = space.executor->run(plan);
        QCOMPARE(report.attemptedCount, 2);
        QVERIFY(exists(space.path("work/Images/h.png")));
        // In the control row the first operation succeeds too, so the map above does not apply.
        if (planned == found) {
            QCOMPARE(report.failures, QList<ExecutionReport::Failure>{});
            return;
        }
        QCOMPARE(report.failures,
                 (QList<ExecutionReport::Failure>{{0, FailureReason(FailureReason::Kind::sourceChanged)}}));
        QCOMPARE(itemTypeOf(*fileStat(item)), kindOf(found));
        QCOMPARE(snapshot(space.path("work")), expected);
        // Matters for the row that throws the item away: the folder found in its place must not
        // reach the trash.
        QVERIFY(allEntries(space.trashFiles()).isEmpty());
        // The left item is absent from the run's items, so an undo has just the one move to
        // consider.
        QCOMPARE(space.journal->items(report.runID),
                 (QList<RunItem>{{other, space.path("work/Images/h.png")}}));
    }

    void moveStepRecordsWhatTheUndoNeeds()
    {
        Workspace space;
        const QString source = space.file("work/a.txt", "hello");
        // Neither new nor deeper exists, so a single operation gives three steps: two folders
        // created, the outer one first, then the move.
        const QString destination = space.path("work/new/deeper/a.txt");
        // Read before the run, since nothing is left at the source afterwards to take the date
        // from.
        const auto before = fileStat(source);
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::move(source, destination)}));
        QCOMPARE(report.succeededCount(), 1);

        const QList<Step> steps = space.journal->steps(report.runID);
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps[0].kind, Step::Kind::createDirectory);
        QCOMPARE(steps[0].source, space.path("work/new"));
        QCOMPARE(steps[1].source, space.path("work/new/deeper"));
        // The ids rise in the order in which the steps were carried out.
        QVERIFY(*steps[0].id < *steps[1].id && *steps[1].id < *steps[2].id);
        const Step& move = steps[2];
        QCOMPARE(move.kind, Step::Kind::move);
        QCOMPARE(move.source, source);
        QCOMPARE(move.destination, destination);
        QCOMPARE(move.fileID, inode(destination));
        QCOMPARE(move.state, Step::State::done);
        // The five bytes of "hello".
        QCOMPARE(move.sourceSize, std::int64_t(5));
        // Seconds and nanoseconds are joined in one count of nanoseconds: 2 s and 5 ns would give
        // 2000000005.
        QCOMPARE(move.sourceModified,
                 before->modificationSeconds * 1'000'000'000 + before->modificationNanoseconds);
        QCOMPARE(contents(destination), QByteArray("hello"));
    }

    // The run acts in the folders as the plan was validated: a folder replaced by a symbolic link
    // meanwhile is never followed, whether the run had already opened it or not.
    void folderReplacedByALinkIsNotFollowed()
    {
        Workspace space;
        const QString first = space.file("work/in/a.txt", "a");
        const QString second = space.file("work/in/b.txt", "b");
        space.tree.folder("work/A");
        space.tree.folder("work/B");
        space.tree.folder("work/elsewhere");
        // The real folder is kept under another name, so the test can tell a file that followed
        // the folder from one that went through the link.
        auto replaceByLink = [&](const QString& folder) {
            QVERIFY(QDir().rename(space.path(folder), space.path(folder + " (moved)")));
            space.tree.link(folder, space.path("work/elsewhere"));
        };
        space.executor->setFaultInjection(atNth(FaultPoint::beforeOperation, 1, [&] {
            replaceByLink("work/A"); // the run is about to move into it
            replaceByLink("work/B"); // the run has not looked at it since the validation
        }));
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::move(first, space.path("work/A/a.txt")),
                                            FileOperation::move(second, space.path("work/B/b.txt"))}));

        // The folder behind the links must stay empty whichever way the two moves end.
        QCOMPARE(allEntries(space.path("work/elsewhere")), QStringList());
        // The first file ends up in the folder the run had already opened, under its new name.
        // What counted was the folder itself and not the path.
        QCOMPARE(contents(space.path("work/A (moved)/a.txt")), QByteArray("a"));
        QCOMPARE(report.failures.size(), 1);
        // B had not been opened yet, so its move finds a link and fails, and the source stays put.
        QCOMPARE(report.failures[0].operationIndex, 1);
        QCOMPARE(report.failures[0].reason.kind, FailureReason::Kind::other);
        QCOMPARE(contents(second), QByteArray("b"));
    }

    void renameAndTrash()
    {
        Workspace space;
        const QString named = space.file("work/IMG_001.jpg", "photo");
        const QString unwanted = space.file("work/setup.deb", "package");
        // A move within one file system keeps the inode, so finding this number in the journal
        // later shows that the file was moved to the trash and not copied.
        const auto trashedInode = inode(unwanted);
        const ExecutionReport report = space.executor->run(space.plan(
            {FileOperation::rename(named, space.path("work/Vacances.jpg")), FileOperation::trash(unwanted)}));
        QCOMPARE(report.succeededCount(), 2);
        const QList<Step> steps = space.journal->steps(report.runID);
        QCOMPARE(steps[0].kind, Step::Kind::move); // a rename is journalled as a move
        QCOMPARE(steps[1].kind, Step::Kind::trash);
        // The trash starts empty, so the file keeps its own name there.
        QCOMPARE(steps[1].destination, space.trashFiles() + "/setup.deb");
        QCOMPARE(steps[1].fileID, trashedInode);
        QCOMPARE(steps[1].sourceSize, std::int64_t(7));
        QCOMPARE(contents(space.trashFiles() + "/setup.deb"), QByteArray("package"));
        // Under the freedesktop.org trash layout each trashed item has a .trashinfo file of the
        // same name, which holds its original path.
        QVERIFY(exists(space.trashInfo() + "/setup.deb.trashinfo"));
    }

    void stopRequests()
    {
        Workspace space;
        QList<FileOperation> operations;
        for (int i = 0; i < 4; ++i)
            operations.append(FileOperation::rename(space.file(QString("work/%1.txt").arg(i)),
                                                    space.path(QString("work/renamed %1.txt").arg(i))));
        // Before the first operation: nothing journalled but the run, which is put away at once.
        ExecutionReport report = space.executor->run(space.plan(operations), {}, {}, [] { return true; });
        QCOMPARE(report.attemptedCount, 0);
        QVERIFY(report.wasStopped);
        // A stop is told by wasStopped and adds nothing to the failures.
        QVERIFY(report.failures.isEmpty());
        QVERIFY(space.journal->steps(report.runID).isEmpty());
        QVERIFY(space.journal->run(report.runID)->undoneAt.has_value());

        // After two operations: the later ones are not journalled at all.
        int done = 0;
        // The same plan can run again because the first run touched no file. Progress sets `done`
        // to 2 after the second operation, and the check then answers yes before the third.
        report = space.executor->run(
            space.plan(operations), {}, [&](int count) { done = count; }, [&] { return done == 2; });
        QCOMPARE(report.attemptedCount, 2);
        QVERIFY(report.wasStopped);
        QCOMPARE(space.states(report.runID), (QList<Step::State>{Step::State::done, Step::State::done}));
        // Two renames are there to be undone, so unlike the run before it this one is not put
        // away.
        QVERIFY(!space.journal->run(report.runID)->undoneAt.has_value());
        QVERIFY(exists(operations[2].source) && exists(operations[3].source));
    }

    void planWithoutOperationsEndsAtOnce()
    {
        Workspace space;
        bool asked = false;
        // Both callbacks set the flag, so it stays false just when neither progress nor the stop
        // check was called.
        const ExecutionReport report = space.executor->run(
            space.plan({}), {}, [&](int) { asked = true; }, [&] { return asked = true; });
        QCOMPARE(report.attemptedCount, 0);
        QVERIFY(!report.wasStopped);
        QVERIFY(!asked);
        QVERIFY(space.journal->run(report.runID)->undoneAt.has_value());
    }

    void runWhereEverythingFailedIsPutAwayAtOnce()
    {
        Workspace space;
        const QString source = space.file("work/a.txt", "mine");
        // Two folders are missing on the way, so the hook is called for each of them and the move
        // comes third.
        const QString destination = space.path("work/new/deeper/a.txt");
        // The move's name is taken once its folders exist.
        space.executor->setFaultInjection(
            atNth(FaultPoint::beforeOperation, 3, [&] { space.file("work/new/deeper/a.txt", "theirs"); }));
        ExecutionReport report = space.executor->run(space.plan({FileOperation::move(source, destination)}));
        QCOMPARE(report.failures.size(), 1);
        QCOMPARE(report.succeededCount(), 0);
        // The folder holding the other file stays, with its row; its parent cannot go either.
        QCOMPARE(space.states(report.runID),
                 (QList<Step::State>{Step::State::done, Step::State::done, Step::State::failed}));
        QVERIFY(space.journal->run(report.runID)->undoneAt.has_value());
        // A run put away no longer appears among the summaries, although its first two rows are
        // still marked done.
        QVERIFY(space.journal->summaries(10).isEmpty());

        // Without the intruder the created folders go.
        space.executor->setFaultInjection(atNth(FaultPoint::beforeOperation, 3, [&] {
            QVERIFY(::rename(QFile::encodeName(source).constData(),
                             QFile::encodeName(space.path("work/elsewhere.txt")).constData()) == 0);
        }));
        // Names not used before, because work/new is still there from the first run. With no
        // folder to create, the move would not be the third step.
        const QString fresh = space.path("work/other/place/a.txt");
        report = space.executor->run(space.plan({FileOperation::move(source, fresh)}));
        QCOMPARE(report.failures.first().reason, FailureReason(FailureReason::Kind::sourceMissing));
        // The folders created for the move were empty and have been removed again, which turns
        // their rows from done to undone.
        QCOMPARE(space.states(report.runID),
                 (QList<Step::State>{Step::State::undone, Step::State::undone, Step::State::failed}));
        QVERIFY(!exists(space.path("work/other")));
        QVERIFY(space.journal->run(report.runID)->undoneAt.has_value());
    }

    void sourceLeftBehindCountsAsDone()
    {
        // A second file system, which a rename cannot reach: the move has to copy the file, then
        // delete the source.
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        Workspace space;
        const QString source = space.file("work/ro/item.txt", "data");
        // Without write permission on its folder the source can be read but not deleted, so the
        // copy succeeds and the deletion fails.
        setMode(space.path("work/ro"), 0555);
        ExecutionReport report;
        {
            // Root may delete whatever the mode says, so the test needs these rights dropped. The
            // inner scope gives them back before the mode is restored.
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            // The plan is written out by hand because its folders must include the mounted volume
            // beside the workspace.
            report = space.executor->run(Plan{{space.path("work"), volume.path()},
                                              {FileOperation::move(source, volume.path("item.txt"))}});
        }
        // The folder becomes writable again, so that its content can be cleaned up.
        setMode(space.path("work/ro"), 0755);
        QCOMPARE(report.failures, (QList<ExecutionReport::Failure>{
                                      {0, FailureReason(FailureReason::Kind::sourceLeftBehind)}}));
        // The operation is in the failures and still counts as a success, since the file did
        // arrive. An undo therefore has something to work on.
        QCOMPARE(report.succeededCount(), 1);
        QCOMPARE(space.states(report.runID), QList<Step::State>{Step::State::done});
        QCOMPARE(space.journal->run(report.runID)->undoneAt, std::nullopt);
        QVERIFY(exists(source) && exists(volume.path("item.txt")));
        QVERIFY(temporaries(volume.path()).isEmpty());
    }

    void conversionsByFamily_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("maxPixelSide"); // 0: none
        QTest::addColumn<QString>("call");
        QTest::newRow("document") << "report.docx"
                                  << "report.odt" << 0 << "document odt";
        // The family and the format are found whatever the case of the extensions, and the step
        // receives the format in lower case.
        QTest::newRow("document in capitals") << "report.DOC"
                                              << "report.HTML" << 0 << "document html";
        QTest::newRow("pdf pages") << "scan.pdf"
                                   << "scan (pages)" << 0 << "pages";
        QTest::newRow("video") << "clip.mov"
                               << "clip.mp4" << 1280 << "video mp4 1280";
        QTest::newRow("video sound") << "clip.mp4"
                                     << "clip-son.m4a" << 0 << "video m4a";
        QTest::newRow("first sheet") << "book.xlsx"
                                     << "book.csv" << 0 << "first sheet";
        // The same source as the row above: a destination ending in .csv asks for the first sheet,
        // one without an extension for a folder with a file for each sheet.
        QTest::newRow("every sheet") << "book.xlsx"
                                     << "book (feuilles)" << 0 << "sheets";
        QTest::newRow("image") << "photo.png"
                               << "photo.jpg" << 0 << "image image/jpeg";
        QTest::newRow("image reduced") << "photo.heic"
                                       << "photo (compressée).png" << 2048 << "image image/png 2048";
        // A source of no known family goes to the image step, and a destination without an
        // extension is then written as JPEG.
        QTest::newRow("no family, no extension") << "notes.xyz"
                                                 << "notes" << 0 << "image image/jpeg";
    }
    void conversionsByFamily()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, maxPixelSide);
        QFETCH(QString, call);
        RecordingConversions conversions;
        // Three bytes against the 100 of the source, so the rows with a side pass the check that a
        // reduction is lighter.
        conversions.output = "out";
        Workspace space(conversions.registry());
        const QString sourcePath = space.file("work/" + source, QByteArray(100, 'x'));
        const QString destinationPath = space.path("work/" + destination);
        // A QtTest column of plain int cannot say "none", so 0 stands for it here.
        const std::optional<int> side = maxPixelSide ? std::optional<int>(maxPixelSide) : std::nullopt;
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::convert(sourcePath, destinationPath, side)}));
        QCOMPARE(report.failures, QList<ExecutionReport::Failure>{});
        QCOMPARE(conversions.calls, QStringList{call});
        const Step step = space.journal->steps(report.runID).first();
        QCOMPARE(step.kind, Step::Kind::convert);
        QCOMPARE(step.destination, destinationPath);
        // The number journalled is that of the item at its final name, whether that is a file or a
        // folder.
        QCOMPARE(step.fileID, inode(destinationPath));
        QCOMPARE(step.state, Step::State::done);
        QVERIFY(exists(sourcePath) && exists(destinationPath));
        QVERIFY(temporaries(space.path("work")).isEmpty());
    }

    void conversionFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<FailureReason>("reason");
        // False for a stop, which is not listed as a failure but shown by wasStopped.
        QTest::addColumn<bool>("listed");
        QTest::newRow("no such document format") << "format" << FailureReason::other(-4) << true;
        QTest::newRow("no step in this build") << "missing" << FailureReason::other(-2) << true;
        QTest::newRow("reduction not lighter")
            << "heavy" << FailureReason(FailureReason::Kind::notLighter) << true;
        QTest::newRow("name taken meanwhile")
            << "taken" << FailureReason(FailureReason::Kind::destinationExists) << true;
        QTest::newRow("step failing") << "unreadable" << FailureReason::other(-1) << true;
        QTest::newRow("stopped") << "stop" << FailureReason(FailureReason::Kind::stopped) << false;
    }
    void conversionFailures()
    {
        QFETCH(QString, failure);
        QFETCH(FailureReason, reason);
        QFETCH(bool, listed);
        RecordingConversions conversions;
        conversions.output = QByteArray(200, 'y'); // heavier than the source
        conversions.during = [&](const Path& temporary) {
            // A companion that a real step could leave next to its output.
            QFile(temporary + ".aux").open(QIODevice::WriteOnly);
            if (failure == "unreadable")
                throw FileFailure(FailureReason::other(-1));
            if (failure == "stop")
                throw FileFailure(FailureReason::Kind::stopped);
        };
        // The "missing" row builds the registry without the images family, so the PNG finds no
        // step.
        Workspace space(conversions.registry(failure != "missing"));
        const QString source = space.file("work/in.png", QByteArray(100, 'x'));
        const QString destination = space.path(failure == "format" ? "work/in.pdf" : "work/out.png");
        // The pair in.docx to in.pdf belongs to the documents family, but PDF is not a format it
        // writes.
        if (failure == "format")
            space.file("work/in.docx", "text");
        const QString from = failure == "format" ? space.path("work/in.docx") : source;
        // Replaces the hook set above, and still reaches the registered steps since they read it
        // through the object at each call. The name is free at the start of the run and taken by
        // the time the result should go there.
        if (failure == "taken") // someone takes the name while the conversion runs
            conversions.during = [&](const Path&) { space.file("work/out.png", "theirs"); };
        // Just the "heavy" row gives a side. The "taken" row writes the same 200 bytes without one
        // and fails on the name, not on the weight.
        const std::optional<int> side = failure == "heavy" ? std::optional<int>(64) : std::nullopt;

        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::convert(from, destination, side)}));
        if (listed)
            QCOMPARE(report.failures, (QList<ExecutionReport::Failure>{{0, reason}}));
        else
            QVERIFY(report.failures.isEmpty() && report.wasStopped && report.attemptedCount == 0);
        // The journal marks the step failed in each row, the stopped one included, although the
        // report does not list that one.
        QCOMPARE(space.states(report.runID), QList<Step::State>{Step::State::failed});
        // The companion file made by the hook has to go as well as the output itself.
        QVERIFY(temporaries(space.path("work")).isEmpty());
        if (failure == "taken")
            QCOMPARE(contents(destination), QByteArray("theirs"));
        else
            QVERIFY(!exists(destination));
        // The format is refused before any step is called.
        if (failure == "format")
            QVERIFY(conversions.calls.isEmpty());
        // Nothing succeeded, so the run is put away.
        QVERIFY(space.journal->run(report.runID)->undoneAt.has_value());
    }

    void pdfPagesThroughTheDocumentSteps()
    {
        ConversionRegistry conversions;
        DocumentConverters().registerIn(conversions);
        // One registration covers two families, since the document converters also render the
        // pages of PDFs.
        QVERIFY(conversions.handles(ConversionFamily::documents) &&
                conversions.handles(ConversionFamily::pdfs));
        Workspace space(conversions);
        const QString source = space.file(
            "work/scan.pdf", makePDF({PDFPage{100, 50, 0, redCornerSquare(20), std::nullopt}, PDFPage{}}));
        const QString destination = space.path("work/scan (pages)");
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::convert(source, destination)}));
        QCOMPARE(report.failures, QList<ExecutionReport::Failure>{});
        QCOMPARE(allEntries(destination), (QStringList{"page 01.png", "page 02.png"}));
        // The page is 100 × 50 points and comes out at two pixels a point, so 200 × 100.
        QCOMPARE(QImage(destination + "/page 01.png").size(), QSize(200, 100));
        QCOMPARE(space.journal->steps(report.runID).first().fileID, inode(destination));
    }

    void picturesThroughTheImageSteps()
    {
        ConversionRegistry conversions;
        ImageConverters().registerIn(conversions);
        Workspace space(conversions);
        QImage picture(400, 300, QImage::Format_RGB32);
        // Varied colours keep the PNG from shrinking to almost nothing, so that the reduced copy
        // can be lighter than it. The pixel at x 10, y 20 is red (70 + 260) % 256 = 74, green 200
        // and blue 10 ^ 20 = 30.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
        const QString source = space.path("work/photo.png");
        const QString large = space.path("work/large.png");
        QVERIFY(picture.save(source) && picture.save(large));
        const ExecutionReport report = space.executor->run(
            space.plan({FileOperation::convert(source, space.path("work/photo.jpg")),
                        FileOperation::convert(large, space.path("work/large (compressée).png"), 100)}));
        QCOMPARE(report.failures, QList<ExecutionReport::Failure>{});
        QCOMPARE(QImage(space.path("work/photo.jpg")).size(), QSize(400, 300));
        // The limit applies to the longer side and the proportions are kept: 400 × 300 divided by
        // 4 is 100 × 75.
        QCOMPARE(QImage(space.path("work/large (compressée).png")).size(), QSize(100, 75));
    }

    // The run's stop reaches a picture being converted, whatever its decoder is doing: the decoder is
    // held where it is once it is at work on a progressive JPEG of 20,000 scans, so that it answers
    // nothing, as one stopped from outside, and the conversion cannot have ended before the stop. The
    // run ends within a second of the stop, the file reported as not attempted, its decoder killed
    // and nothing left at the temporary path.
    void stopReachesAPictureBeingConverted()
    {
        ConversionRegistry conversions;
        ImageConverters().registerIn(conversions);
        Workspace space(conversions);
        const QString source =
            space.file("work/scans.jpg", progressiveJpegOfManyScans(QSize(4096, 4096), 20000));
        const QString destination = space.path("work/scans.png");
        // Declared before the future, whose destructor waits for the run, so the watchdog is still
        // there if a check fails early and that wait begins.
        const test::Watchdog watchdog(std::chrono::seconds(60), "a picture conversion told to stop");
        // Atomic because the test's thread sets it while the run's thread reads it.
        std::atomic<bool> stop = false;
        auto running = std::async(std::launch::async, [&] {
            return space.executor->run(space.plan({FileOperation::convert(source, destination)}), {}, {},
                                       [&stop] { return stop.load(); });
        });
        // Holding the decoder fixes the moment of the stop: the conversion is known to be under
        // way and unable to finish by itself.
        std::optional<HeldDecoder> decoder = HeldDecoder::hold(source, std::chrono::seconds(20));
        QVERIFY2(decoder, "no decoder was seen at work on the picture");
        // The flag is raised from inside the call, so the second allowed is counted by the helper
        // that holds the decoder.
        const bool ended = decoder->stopAndLetGo([&stop] { stop = true; }, running, std::chrono::seconds(1));
        // Where the stop did not end it, the decoder let go is killed: the rest of the picture would
        // take it minutes.
        if (!ended)
            ::kill(pid_t(decoder->pid()), SIGKILL);
        // Waits for the run before the checks, so that a failed one does not leave the thread
        // working on a workspace about to go.
        const ExecutionReport report = running.get();
        QVERIFY2(ended, "still under way a second after the stop");
        QVERIFY(report.wasStopped);
        QCOMPARE(report.attemptedCount, 0);
        QCOMPARE(report.failures, QList<ExecutionReport::Failure>{});
        QVERIFY(temporaries(space.path("work")).isEmpty());
        QVERIFY(!exists(destination));
        // The report alone would not show a decoder left running after its run.
        QVERIFY(decoder->isGone());
    }

    void workbooksThroughTheSpreadsheetSteps()
    {
        ConversionRegistry conversions;
        SpreadsheetConverters().registerIn(conversions);
        Workspace space(conversions);
        const QString source = space.path("work/types.xlsx");
        QVERIFY(QFile::copy(QStringLiteral(QUORVANE_EXECUTION_TEST_DATA "/libreoffice-types.xlsx"), source));
        // No extension, so the conversion writes a folder with a file for each sheet.
        const QString destination = space.path("work/types (feuilles)");
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::convert(source, destination)}));
        QCOMPARE(report.failures, QList<ExecutionReport::Failure>{});
        const QStringList files = allEntries(destination);
        // The loop below would pass on an empty folder, so the files have to be there first.
        QVERIFY(!files.isEmpty());
        for (const QString& file : files)
            QVERIFY2(file.endsWith(".csv"), qPrintable(file));
    }

    void soundThroughTheVideoSteps()
    {
        ConversionRegistry conversions;
        VideoConverters().registerIn(conversions);
        Workspace space(conversions);
        const QString source = space.path("work/clip.mp4");
        Clip clip;
        clip.frames = 10;
        writeClip(source, clip);
        const QString destination = space.path("work/clip-son.m4a");
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::convert(source, destination)}));
        QCOMPARE(report.failures, QList<ExecutionReport::Failure>{});
        const auto facts = probeMedia(destination);
        // A single stream means that the picture was left out and the sound alone was written.
        QVERIFY(facts && facts->streams.size() == 1);
        QCOMPARE(facts->streams.first().codec, QStringLiteral("aac"));
        QVERIFY(temporaries(space.path("work")).isEmpty());
    }

    // A named pipe, a socket or a device put in a planned file's place makes its real conversion
    // step fail at once with its own code; the run goes on and releases the journal.
    void specialSourcesFailPromptly_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("code");
        // Seven conversions, each tried with the three kinds of special item below, make 21 rows.
        const QList<std::tuple<QString, QString, int, int>> conversions{
            {"Facture.pdf", "Facture (pages)", 0, FailureReason::pdfUnreadable},
            {"photo.jpg", "photo.png", 0, FailureReason::imageUnreadable},
            {"photo.heic", "photo (compressée).jpg", 2048, FailureReason::imageUnreadable},
            {"clip.mov", "clip.mp4", 0, FailureReason::noVideoExporter},
            {"clip.mp4", "clip (compressée).mp4", 1280, FailureReason::videoExportFailed},
            {"Budget.xlsx", "Budget.csv", 0, FailureReason::workbookUnreadable},
            {"rapport.docx", "rapport.odt", 0, FailureReason::documentUnreadable},
        };
        const QList<std::pair<const char*, TempTree::Special>> items{
            {"named pipe", TempTree::Special::namedPipe},
            {"socket", TempTree::Special::socket},
            {"device", TempTree::Special::device}};
        for (const auto& [source, destination, side, code] : conversions)
            for (const auto& [name, item] : items)
                QTest::addRow("%s as %s", name, qPrintable(source))
                    << int(item) << source << destination << side << code;
    }
    void specialSourcesFailPromptly()
    {
        QFETCH(int, item);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, side);
        QFETCH(int, code);
        ConversionRegistry conversions;
        DocumentConverters().registerIn(conversions);
        ImageConverters().registerIn(conversions);
        VideoConverters().registerIn(conversions);
        SpreadsheetConverters().registerIn(conversions);
        Workspace space(conversions);
        const QString planned = space.file("work/" + source);
        const QString other = space.file("work/autre.txt");
        // Planned while both sources are ordinary files. The swap that follows is therefore
        // unknown to the plan.
        const Plan plan = space.plan({FileOperation::convert(planned, space.path("work/" + destination),
                                                             side ? std::optional<int>(side) : std::nullopt),
                                      FileOperation::rename(other, space.path("work/autre (2).txt"))});
        QVERIFY(QFile::remove(planned));
        space.tree.special(TempTree::Special(item), "work/" + source);

        // The run's own validation finds the special item where the file was planned: nothing
        // runs, nothing waits on it.
        Q_UNUSED(code);
        // Opening a named pipe for reading normally waits until somebody opens it for writing, so
        // a step that got that far could hang. The watchdog sets a limit to it.
        const test::Watchdog watchdog(std::chrono::seconds(30), "a conversion of a special item");
        try {
            space.executor->run(plan);
            QFAIL("a plan converting a special item ran");
        } catch (const PlanRejected& rejected) {
            // Index 0 is the conversion. A special item rejects the plan before it starts, whereas
            // a file that became a folder is left aside while the rest runs.
            const Violation expected{0, Violation::Reason::forbidden(ForbiddenZone::specialFile)};
            QCOMPARE(rejected.violations, QList<Violation>{expected});
        }
        QCOMPARE(space.journal->latestRun(), std::nullopt);
        QVERIFY(temporaries(space.path("work")).isEmpty());
        QVERIFY(!exists(space.path("work/" + destination)));
        // The harmless rename has not happened either: the plan is refused as a whole.
        QVERIFY(exists(other));
    }

    void failingJournalInterruptsTheRun()
    {
        Workspace space;
        const QString first = space.file("work/a.txt");
        const QString second = space.file("work/b.txt");
        // The journal loses the row under way: its update finds nothing to update.
        space.executor->setFaultInjection(atNth(FaultPoint::beforeOperation, 1, [&] {
            // A second connection to the same database file, so the executor's own journal object
            // learns of the loss when its update matches no row.
            SQLite::Database db(space.journalPath.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM step");
        }));
        std::int64_t interrupted = 0;
        try {
            space.executor->run(space.plan({FileOperation::rename(first, space.path("work/c.txt")),
                                            FileOperation::rename(second, space.path("work/d.txt"))}));
            QFAIL("the run went on without its journal");
        } catch (const ExecutionInterrupted& error) {
            interrupted = error.runID;
        }
        // The exception carries the id of the run, which is how the caller can find it again in
        // the journal.
        QCOMPARE(interrupted, space.journal->latestRun()->id);
        QVERIFY(exists(second)); // the next operation never started
        // The run is not put away, unlike one that ends with nothing done.
        QCOMPARE(space.journal->run(interrupted)->undoneAt, std::nullopt);
    }

    void recoveryRemovesWhatInterruptedStepsLeft()
    {
        Workspace space;
        Journal& journal = *space.journal;
        const auto run = journal.insertRun(std::nullopt);
        auto insert = [&](Step::Kind kind, Step::State state, const QString& destination) {
            Step step = makeStep(run, kind, state, space.path("work/src"), space.path(destination));
            journal.insertStep(step);
            return step;
        };
        // Of these four steps, the move and the conversion still marked started are the ones whose
        // temporaries recovery may remove. The finished move and the trash step are there to show
        // what it leaves alone.
        const Step move = insert(Step::Kind::move, Step::State::started, "work/out/a.txt");
        const Step convert = insert(Step::Kind::convert, Step::State::started, "work/b (pages)");
        const Step finished = insert(Step::Kind::move, Step::State::done, "work/out/c.txt");
        const Step trash = insert(Step::Kind::trash, Step::State::started, "work/out/d.txt");
        // The flag asks for the name used while undoing the step, which differs from the one used
        // while carrying it out.
        auto temporary = [&](const Step& step, bool annulation = false) {
            return temporaryPath(*step.destination, step, annulation);
        };
        // temporaryPath gives a full path and the workspace helpers take one relative to its root,
        // hence the conversion.
        space.file(QDir(space.path()).relativeFilePath(temporary(move)), "partial copy");
        // A folder with something in it, as an interrupted page conversion could leave, so
        // removing it has to go down into its content.
        space.tree.folder(QDir(space.path()).relativeFilePath(temporary(convert)) + "/inner");
        // A companion named after the temporary path with a suffix, which must go along with it.
        space.file(QDir(space.path()).relativeFilePath(temporary(convert)) + ".tmp");
        space.file(QDir(space.path()).relativeFilePath(temporary(finished)));
        space.file(QDir(space.path()).relativeFilePath(temporary(trash)));
        space.file(QDir(space.path()).relativeFilePath(temporary(move, true)));

        space.executor->recoverInterruptedSteps();
        QVERIFY(!exists(temporary(move)));
        QVERIFY(!exists(temporary(convert)) && !exists(temporary(convert) + ".tmp"));
        QVERIFY(exists(temporary(finished)) && exists(temporary(trash)) && exists(temporary(move, true)));
        // Recovery cleans up the files and leaves the rows as they were: the interrupted steps are
        // still marked started.
        QCOMPARE(space.states(run), (QList<Step::State>{Step::State::started, Step::State::started,
                                                        Step::State::done, Step::State::started}));
    }
};

QTEST_GUILESS_MAIN(ExecutorTest)
#include "tst_executor.moc"
