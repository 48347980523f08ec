#include "ExecutionFixtures.h"
#include "OptionalPrinting.h"
#include "TmpfsMount.h"
#include "WithoutAdminRights.h"
#include "execution/FileSteps.h"
#include "execution/Undo.h"
#include "platform/FileTree.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::test;
using Kind = UndoConflict::Reason::Kind;

namespace quorvane {

// The undo's decisions, one step at a time.
struct UndoTestAccess
{
    static UndoAction checkMove(const Executor& executor, const Step& step)
    {
        return Undo(executor.journal()).checkMove(step);
    }
    static UndoAction checkTrash(const Executor& executor, const Step& step)
    {
        return Undo(executor.journal()).checkTrash(step);
    }
    static std::optional<Path> findInTrash(const Executor& executor, const Step& step)
    {
        return Undo(executor.journal()).findInTrash(step);
    }
    static bool removeEmptiedFolder(const Path& folder) { return Undo::removeEmptiedFolder(folder); }
};

} // namespace quorvane

namespace {

// Replaces the file at a path by a new one (a new inode), as an application that saves by writing a
// new file and renaming it over the old one.
void saveAnew(const QString& path, const QByteArray& content)
{
    const QString fresh = path + ".saving";
    QFile file(fresh);
    QVERIFY(file.open(QIODevice::NewOnly));
    file.write(content);
    file.close();
    QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
}

void rename(const QString& from, const QString& to)
{
    QVERIFY(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0);
}

void remove(const QString& path)
{
    QVERIFY(!platform::removeTree(path));
}

// Sets a file's modification time.
void touch(const QString& path, qint64 seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

UndoConflict conflict(const QString& source, UndoConflict::Reason reason)
{
    return {source, reason};
}

// Converted copies are written by a step that copies the source's bytes.
ConversionRegistry copyingConversions()
{
    ConversionRegistry conversions;
    conversions.add(ConversionFamily::images, [](const ConversionRequest& request) {
        if (!QFile::copy(request.source, request.temporary))
            throw FileFailure(FailureReason::other(-2));
    });
    return conversions;
}

} // namespace

class UndoTest : public QObject
{
    Q_OBJECT

    // The step's placeholders in the expected actions: "S" the source, "D" the destination.
    static UndoAction expectedAction(const QString& kind, const QString& where, const Step& step)
    {
        const QString path = where == "S"   ? step.source
                             : where == "D" ? step.destination.value_or(QString())
                                            : where;
        if (kind == "moveBack")
            return UndoAction::moveBack(path);
        if (kind == "removeCopy")
            return UndoAction::removeCopy(path);
        if (kind == "nothing")
            return UndoAction::nothing();
        if (kind == "itemMissing")
            return UndoAction::conflict(Kind::itemMissing);
        if (kind == "originalPlaceTaken")
            return UndoAction::conflict(Kind::originalPlaceTaken);
        return UndoAction::conflict(Kind::modifiedSinceTidy);
    }

private slots:
    void checkMove_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("where");
        // Source place free.
        QTest::newRow("no destination recorded") << "no destination"
                                                 << "itemMissing"
                                                 << "";
        QTest::newRow("nothing at the destination") << "destination empty"
                                                    << "itemMissing"
                                                    << "";
        QTest::newRow("the tidied file at the destination") << "untouched"
                                                            << "moveBack"
                                                            << "D";
        QTest::newRow("edited in place") << "edited in place"
                                         << "moveBack"
                                         << "D";
        QTest::newRow("saved anew in place") << "saved anew"
                                             << "modifiedSinceTidy"
                                             << "";
        QTest::newRow("renamed, another file took the name") << "renamed and replaced"
                                                             << "itemMissing"
                                                             << "";
        QTest::newRow("another live step has the file") << "other live step"
                                                        << "itemMissing"
                                                        << "";
        QTest::newRow("no file id, recognised by size and time") << "no id, same"
                                                                 << "moveBack"
                                                                 << "D";
        QTest::newRow("no file id, another size") << "no id, other size"
                                                  << "modifiedSinceTidy"
                                                  << "";
        QTest::newRow("no file id, another time") << "no id, other time"
                                                  << "modifiedSinceTidy"
                                                  << "";
        QTest::newRow("no file id, nothing recorded") << "no id, no record"
                                                      << "modifiedSinceTidy"
                                                      << "";
        QTest::newRow("no file id, a folder recognised") << "no id, folder"
                                                         << "moveBack"
                                                         << "D";
        // Source place taken.
        QTest::newRow("copy left behind on another volume") << "left behind"
                                                            << "removeCopy"
                                                            << "D";
        QTest::newRow("different copy on another volume") << "left behind, changed"
                                                          << "originalPlaceTaken"
                                                          << "";
        QTest::newRow("items at both places") << "both places"
                                              << "originalPlaceTaken"
                                              << "";
        QTest::newRow("put back by hand") << "put back"
                                          << "nothing"
                                          << "";
        QTest::newRow("destination folder gone") << "folder gone"
                                                 << "nothing"
                                                 << "";
        QTest::newRow("destination on another volume") << "other volume, empty"
                                                       << "nothing"
                                                       << "";
        QTest::newRow("no file id, source there") << "no id, source there"
                                                  << "nothing"
                                                  << "";
        QTest::newRow("another file at the source, nothing at the destination") << "replaced at source"
                                                                                << "itemMissing"
                                                                                << "";
    }
    void checkMove()
    {
        QFETCH(QString, situation);
        QFETCH(QString, action);
        QFETCH(QString, where);
        Workspace space;
        const bool otherVolume = situation.startsWith("left behind") || situation == "other volume, empty";
        TmpfsMount volume;
        if (otherVolume && !volume.isMounted())
            QSKIP(qPrintable(volume.failure()));

        const QString source = space.file("work/a/report.txt", "tidied");
        const QString destination =
            otherVolume ? volume.path("b/report.txt") : space.path("work/b/report.txt");
        Step step = makeStep(space.journal->insertRun(std::nullopt), Step::Kind::move, Step::State::done,
                             source, destination);
        const auto before = fileStat(source);
        step.sourceSize = before->size;
        step.sourceModified = before->modificationSeconds * 1'000'000'000 + before->modificationNanoseconds;
        QDir().mkpath(parentPath(destination));
        if (otherVolume) {
            QVERIFY(!platform::copyTree(source, destination));
            touch(destination, before->modificationSeconds); // as the copy keeps it, to the second
        } else {
            rename(source, destination);
        }
        step.fileID = inode(destination);

        if (situation == "no destination") {
            step.destination.reset();
        } else if (situation == "destination empty") {
            remove(destination);
        } else if (situation == "edited in place") {
            QFile file(destination);
            QVERIFY(file.open(QIODevice::Append));
            file.write(" and edited");
        } else if (situation == "saved anew") {
            saveAnew(destination, "new version");
        } else if (situation == "renamed and replaced") {
            rename(destination, space.path("work/b/renamed.txt"));
            space.file("work/b/report.txt", "another");
        } else if (situation == "other live step") {
            saveAnew(destination, "new version");
            Step other = makeStep(step.runId, Step::Kind::move, Step::State::done, "/elsewhere", "/x",
                                  inode(destination));
            space.journal->insertStep(other);
        } else if (situation.startsWith("no id")) {
            step.fileID.reset();
            if (situation == "no id, other size") {
                QFile file(destination);
                QVERIFY(file.open(QIODevice::Append));
                file.write("!");
                touch(destination, before->modificationSeconds);
                step.sourceModified = before->modificationSeconds * 1'000'000'000;
            } else if (situation == "no id, other time") {
                touch(destination, before->modificationSeconds - 60);
            } else if (situation == "no id, no record") {
                step.sourceSize.reset();
                step.sourceModified.reset();
            } else if (situation == "no id, folder") {
                remove(destination);
                space.tree.folder("work/a/report.txt/inner");
                touch(source, 1'600'000'000);
                step.sourceSize = 4096 * 99; // a folder's size is not compared
                step.sourceModified = 1'600'000'000LL * 1'000'000'000;
                rename(source, destination);
            } else if (situation == "no id, source there") {
                rename(destination, source);
            }
        } else if (situation == "left behind") {
            space.file("work/a/report.txt", "tidied");
        } else if (situation == "left behind, changed") {
            space.file("work/a/report.txt", "changed since");
        } else if (situation == "both places") {
            space.file("work/a/report.txt", "tidied");
        } else if (situation == "put back") {
            rename(destination, source);
        } else if (situation == "folder gone") {
            space.file("work/a/report.txt", "another");
            remove(space.path("work/b"));
        } else if (situation == "other volume, empty") {
            remove(destination);
            space.file("work/a/report.txt", "another");
        } else if (situation == "replaced at source") {
            space.file("work/a/report.txt", "another"); // first, so that it cannot reuse the inode
            remove(destination);
        }
        space.journal->insertStep(step); // an id, for the search of other live steps

        QCOMPARE(UndoTestAccess::checkMove(*space.executor, step), expectedAction(action, where, step));
    }

    void movedFilesGoBack()
    {
        Workspace space(copyingConversions());
        const QString first = space.file("work/in/a.txt", "a");
        const QString second = space.file("work/in/b.txt", "b");
        const QString named = space.file("work/in/IMG_1.jpg", "photo");
        const QString unwanted = space.file("work/in/old.log", "log");
        const QString picture = space.file("work/in/pic.png", "png");
        const ExecutionReport report = space.executor->run(space.plan({
            FileOperation::move(first, space.path("work/Docs/2024/a.txt")),
            FileOperation::move(second, space.path("work/Docs/2024/b.txt")),
            FileOperation::rename(named, space.path("work/in/Vacances.jpg")),
            FileOperation::trash(unwanted),
            FileOperation::convert(picture, space.path("work/in/pic.jpg")),
        }));
        QCOMPARE(report.succeededCount(), 5);
        QCOMPARE(space.executor->undoAvailability(report.runID), UndoAvailability::available());

        QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 5}));
        QCOMPARE(allEntries(space.path("work")),
                 (QStringList{"in", "in/IMG_1.jpg", "in/a.txt", "in/b.txt", "in/old.log", "in/pic.png"}));
        QCOMPARE(contents(unwanted), QByteArray("log"));
        // The converted copy went to the Trash, and the trashed file left it with its info file.
        QCOMPARE(allEntries(space.trashFiles()), QStringList{"pic.jpg"});
        QCOMPARE(allEntries(space.trashInfo()), QStringList{"pic.jpg.trashinfo"});
        for (const Step::State state : space.states(report.runID))
            QCOMPARE(state, Step::State::undone);
        const auto undoneAt = space.journal->run(report.runID)->undoneAt;
        QVERIFY(undoneAt.has_value());
        QCOMPARE(space.executor->undoAvailability(report.runID), UndoAvailability::alreadyUndone());

        // A second undo finds nothing live, reports nothing and marks the run again.
        QTest::qWait(5);
        QCOMPARE(space.executor->undo(report.runID), UndoReport{});
        QVERIFY(*space.journal->run(report.runID)->undoneAt > *undoneAt);
    }

    void conflictsBeforeUndo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<UndoConflict::Reason>("reason");
        QTest::addColumn<UndoAvailability>("availability");
        QTest::newRow("moved file saved anew")
            << "saved anew" << UndoConflict::Reason(Kind::modifiedSinceTidy)
            << UndoAvailability::modified({"DEST"});
        QTest::newRow("moved file renamed")
            << "renamed" << UndoConflict::Reason(Kind::itemMissing) << UndoAvailability::blocked(1);
        QTest::newRow("old name taken") << "old name taken" << UndoConflict::Reason(Kind::originalPlaceTaken)
                                        << UndoAvailability::blocked(1);
        QTest::newRow("moved file removed")
            << "removed" << UndoConflict::Reason(Kind::itemMissing) << UndoAvailability::blocked(1);
        QTest::newRow("old folder read-only")
            << "read-only" << UndoConflict::Reason::failed(FailureReason::Kind::notPermitted)
            << UndoAvailability::available();
        QTest::newRow("trash emptied")
            << "trash emptied" << UndoConflict::Reason(Kind::itemMissing) << UndoAvailability::blocked(1);
    }
    void conflictsBeforeUndo()
    {
        QFETCH(QString, change);
        QFETCH(UndoConflict::Reason, reason);
        QFETCH(UndoAvailability, availability);
        Workspace space;
        const QString kept = space.file("work/keep/kept.txt", "kept");
        const QString source = space.file("work/in/report.txt", "tidied");
        const QString destination = space.path("work/out/report.txt");
        const bool trashing = change == "trash emptied";
        const FileOperation operation =
            trashing ? FileOperation::trash(source) : FileOperation::move(source, destination);
        const ExecutionReport report = space.executor->run(
            space.plan({FileOperation::move(kept, space.path("work/out/kept.txt")), operation}));
        QCOMPARE(report.succeededCount(), 2);

        if (change == "saved anew")
            saveAnew(destination, "new version");
        else if (change == "renamed")
            rename(destination, space.path("work/out/renamed.txt"));
        else if (change == "old name taken")
            space.file("work/in/report.txt", "someone else's");
        else if (change == "removed")
            remove(destination);
        else if (change == "read-only")
            setMode(space.path("work/in"), 0555);
        else if (trashing)
            remove(space.path("share/Trash"));
        if (availability.kind == UndoAvailability::Kind::modified)
            availability.files = {destination};
        QCOMPARE(space.executor->undoAvailability(report.runID), availability);

        UndoReport undone;
        {
            WithoutAdminRights rights;
            if (change == "read-only" && !rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            undone = space.executor->undo(report.runID);
        }
        QCOMPARE(undone.conflicts, QList<UndoConflict>{conflict(source, reason)});
        // The other file went back, the run stays undoable, the conflicting row says so.
        QCOMPARE(contents(kept), QByteArray("kept"));
        QCOMPARE(space.journal->run(report.runID)->undoneAt, std::nullopt);
        const QList<Step::State> states = space.states(report.runID);
        QCOMPARE(states.last(), Step::State::conflict);
        if (!trashing && change != "removed" && change != "renamed" && change != "read-only")
            QVERIFY(exists(destination)); // nothing was moved or overwritten
        if (change == "old name taken")
            QCOMPARE(contents(source), QByteArray("someone else's"));

        // Once the user set things right, the next undo retries the conflict and finishes.
        if (change == "saved anew") {
            QCOMPARE(space.executor->undo(report.runID, true), (UndoReport{{}, 1}));
            QCOMPARE(contents(source), QByteArray("new version"));
        } else if (change == "read-only") {
            setMode(space.path("work/in"), 0755);
            QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 1}));
            QCOMPARE(contents(source), QByteArray("tidied"));
        } else if (change == "renamed") {
            rename(space.path("work/out/renamed.txt"), destination);
            QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 1}));
        } else {
            return;
        }
        QVERIFY(space.journal->run(report.runID)->undoneAt.has_value());
        QVERIFY(!exists(space.path("work/out")));
    }

    // An undo writes a step's row before it touches the disk: a journal that cannot be written, held
    // by another program or on a full disk, fails the undo with every file and row as they were, and
    // the failure leaves no lock behind.
    void unwritableJournalMovesNothing_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("held by another program") << true;
        QTest::newRow("disk full") << false;
    }
    void unwritableJournalMovesNothing()
    {
        QFETCH(bool, held);
        std::optional<TmpfsMount> volume;
        if (!held) {
            volume.emplace(QStringLiteral("256k"));
            if (!volume->isMounted())
                QSKIP(qPrintable(volume->failure()));
        }
        Workspace space({}, held ? QString() : volume->path("journal.sqlite"));
        const std::string journalPath = space.journalPath.toStdString();
        const QString first = space.file("work/a.txt", "a");
        const QString second = space.file("work/b.txt", "b");
        const QString third = space.file("work/c.txt", "c");
        const ExecutionReport report = space.executor->run(space.plan(
            {FileOperation::move(first, space.path("work/A/a.txt")),
             FileOperation::rename(second, space.path("work/b2.txt")), FileOperation::trash(third)}));
        QCOMPARE(report.succeededCount(), 3);
        const QMap<QString, QByteArray> work = snapshot(space.path("work"));
        const QMap<QString, QByteArray> trash = snapshot(space.path("share/Trash"));
        const QList<Step::State> states = space.states(report.runID);

        auto other = std::make_unique<SQLite::Database>(journalPath, SQLite::OPEN_READWRITE);
        const QString filler = held ? QString() : volume->path("filler");
        if (held) {
            other->exec("BEGIN EXCLUSIVE");
        } else {
            // The log emptied, so that the next commit needs room the disk no longer has.
            QCOMPARE(other->execAndGet("PRAGMA wal_checkpoint(TRUNCATE)").getInt(), 0);
            QFile file(filler);
            QVERIFY(file.open(QIODevice::NewOnly));
            const QByteArray block(4096, 'f');
            while (file.write(block) == block.size() && file.flush()) {
            }
        }
        QVERIFY_THROWS_EXCEPTION(JournalError, space.executor->undo(report.runID));
        other.reset();
        if (!held)
            QVERIFY(QFile::remove(filler));
        QCOMPARE(snapshot(space.path("work")), work);
        QCOMPARE(snapshot(space.path("share/Trash")), trash);
        // Another program writes at once, without waiting for a lock.
        QVERIFY_THROWS_NO_EXCEPTION(
            SQLite::Database(journalPath, SQLite::OPEN_READWRITE).exec("UPDATE run SET title = 'x'"));
        QCOMPARE(space.states(report.runID), states);

        QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 3}));
        QCOMPARE(allEntries(space.path("work")), (QStringList{"a.txt", "b.txt", "c.txt"}));
    }

    void trashedFileIsFoundInTheTrash()
    {
        Workspace space;
        const QString first = space.file("work/one.txt", "one");
        const QString second = space.file("work/two.txt", "two");
        const QString third = space.file("work/three.txt", "three");
        const ExecutionReport report = space.executor->run(space.plan(
            {FileOperation::trash(first), FileOperation::trash(second), FileOperation::trash(third)}));
        QCOMPARE(report.succeededCount(), 3);
        // One was put back by hand and thrown away again, under another name in the Trash (the info
        // file of its first name stays); another came back by hand.
        rename(space.trashFiles() + "/one.txt", first);
        std::error_code error;
        QCOMPARE(platform::Trash::current().moveToTrash(first, error), space.trashFiles() + "/one.2.txt");
        rename(space.trashFiles() + "/three.txt", third);
        const QList<Step> steps = space.journal->steps(report.runID);
        QCOMPARE(UndoTestAccess::findInTrash(*space.executor, steps[0]), space.trashFiles() + "/one.2.txt");
        QCOMPARE(UndoTestAccess::checkTrash(*space.executor, steps[0]),
                 UndoAction::moveBack(space.trashFiles() + "/one.2.txt"));
        QCOMPARE(UndoTestAccess::checkTrash(*space.executor, steps[1]),
                 UndoAction::moveBack(space.trashFiles() + "/two.txt"));
        QCOMPARE(UndoTestAccess::checkTrash(*space.executor, steps[2]), UndoAction::nothing());

        QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 2}));
        QCOMPARE(contents(first), QByteArray("one"));
        QCOMPARE(contents(second), QByteArray("two"));
        QCOMPARE(contents(third), QByteArray("three"));
        QVERIFY(allEntries(space.trashFiles()).isEmpty());
        // The info files of the entries emptied by hand stay; that of the entry the undo took is gone.
        QCOMPARE(allEntries(space.trashInfo()), (QStringList{"one.txt.trashinfo", "three.txt.trashinfo"}));
    }

    // The Trash emptied, the person throws other files away, and one of them gets the inode the
    // trashed file had, as file systems give freed inodes again: it is not the step's, whatever its
    // name or where it came from, and stays in the Trash. The history says so before the undo.
    void anotherItemWithTheInodeStaysInTheTrash_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::newRow("from elsewhere") << "elsewhere/liste.txt";
        QTest::newRow("from elsewhere, of the same name") << "elsewhere/photo (copie).jpg";
        QTest::newRow("made since at the old place") << "work/photo (copie).jpg";
    }
    void anotherItemWithTheInodeStaysInTheTrash()
    {
        QFETCH(QString, theirs);
        Workspace space;
        space.file("work/photo.jpg", "same picture");
        const QString copy = space.file("work/photo (copie).jpg", "same picture");
        const ExecutionReport report = space.executor->run(space.plan({FileOperation::trash(copy)}));
        QCOMPARE(report.succeededCount(), 1);
        remove(space.trashFiles());
        remove(space.trashInfo());
        std::error_code error;
        const std::optional<QString> trashed =
            platform::Trash::current().moveToTrash(space.file(theirs, "liste de courses 1"), error);
        QVERIFY(trashed && !error);
        // The row names the inode the person's file got.
        Step step = space.journal->steps(report.runID).constFirst();
        step.fileID = inode(*trashed);
        space.journal->updateStep(step);
        const QMap<QString, QByteArray> trash = snapshot(space.path("share/Trash"));

        QCOMPARE(space.executor->undoAvailability(report.runID), UndoAvailability::blocked(1));
        QCOMPARE(space.executor->undo(report.runID), (UndoReport{{conflict(copy, Kind::itemMissing)}, 0}));
        QCOMPARE(snapshot(space.path("share/Trash")), trash);
        QVERIFY(!exists(copy));
    }

    void trashOfAnotherVolume()
    {
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        Workspace space;
        const QString source = volume.path("docs/old.txt");
        QDir().mkpath(volume.path("docs"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::NewOnly));
        file.write("old");
        file.close();
        const ExecutionReport report =
            space.executor->run(Plan{{volume.path("docs")}, {FileOperation::trash(source)}});
        QCOMPARE(report.succeededCount(), 1);
        const QString trash = volume.path(".Trash-" + QString::number(::getuid()));
        QCOMPARE(allEntries(trash + "/files"), QStringList{"old.txt"});
        QCOMPARE(platform::Trash::current().itemFolders(source).last(), trash + "/files");
        // Put back by hand and thrown away again, under another name: the Trash of the volume
        // records where it came from relative to the volume's top.
        rename(trash + "/files/old.txt", source);
        std::error_code error;
        QCOMPARE(platform::Trash::current().moveToTrash(source, error), trash + "/files/old.2.txt");

        QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 1}));
        QCOMPARE(contents(source), QByteArray("old"));
        QVERIFY(allEntries(trash + "/files").isEmpty());
    }

    // What an interrupted move and an interrupted undo left of a step goes before the step is undone;
    // a half copy back at the old place would otherwise hold the name the way back needs.
    void leftoversOfInterruptedStepsGoFirst()
    {
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        Workspace space;
        const QString source = space.file("work/in/a.txt", "whole file");
        const ExecutionReport report = space.executor->run(Plan{
            {space.path("work"), volume.path()}, {FileOperation::move(source, volume.path("out/a.txt"))}});
        QCOMPARE(report.succeededCount(), 1);
        const Step move = space.journal->steps(report.runID).constLast();
        const QString partial = temporaryPath(*move.destination, move, false);
        const QString annulation = temporaryPath(move.source, move, true);
        QCOMPARE(annulation, space.path("work/in/.quorvane-annulation-%1.partial").arg(*move.id));
        space.file(QDir(space.path()).relativeFilePath(annulation), "whole");
        QFile stale(partial);
        QVERIFY(stale.open(QIODevice::NewOnly));
        stale.close();

        QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 1}));
        QCOMPARE(contents(source), QByteArray("whole file"));
        QVERIFY(temporaries(space.path("work")).isEmpty());
        QVERIFY(allEntries(volume.path()).isEmpty());
    }

    // The source could not go, so the item stayed whole at its old place: the copy goes instead.
    void copyLeftBehindIsDeleted_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("locked");
        QTest::newRow("file in a read-only folder") << "ro/item.txt"
                                                    << "ro";
        QTest::newRow("folder holding a read-only folder") << "album"
                                                           << "album/locked";
    }
    void copyLeftBehindIsDeleted()
    {
        QFETCH(QString, item);
        QFETCH(QString, locked);
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        Workspace space;
        space.file("work/ro/item.txt", "data");
        space.file("work/album/notes.txt", "notes");
        space.file("work/album/locked/photo.jpg", "jpeg");
        const QString source = space.path("work/" + item);
        const QStringList before = allEntries(space.path("work"));
        setMode(space.path("work/" + locked), 0555);
        ExecutionReport report;
        UndoReport undone;
        {
            WithoutAdminRights rights;
            if (!rights.permissionsApply())
                QSKIP("cannot drop the rights that let root ignore permission bits");
            report = space.executor->run(Plan{{space.path("work"), volume.path()},
                                              {FileOperation::move(source, volume.path("new/item"))}});
            QCOMPARE(report.failures.first().reason, FailureReason(FailureReason::Kind::sourceLeftBehind));
            QCOMPARE(allEntries(space.path("work")), before); // nothing half removed
            undone = space.executor->undo(report.runID);
        }
        setMode(space.path("work/" + locked), 0755);
        QCOMPARE(undone, (UndoReport{{}, 1}));
        QCOMPARE(allEntries(space.path("work")), before);
        QCOMPARE(contents(space.path("work/album/locked/photo.jpg")), QByteArray("jpeg"));
        QVERIFY(allEntries(volume.path()).isEmpty()); // the copy and the folder made for it are gone
    }

    // A move across volumes cut while it removed its source leaves the folder whole at its
    // destination and in part at its old place; an undo cut while it removed the folder from the
    // destination leaves the reverse, or the folder whole at both places when it was cut before it
    // removed anything. The recovery finishes the cut move, never the cut undo back into a move, and
    // the undo either, unless the partial place holds something the whole one lacks (changed or
    // added since): nothing is removed then.
    void cutRemovalsAreFinished_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("recovering");
        QTest::newRow("move cut") << "move" << QString() << true;
        QTest::newRow("move cut, undone before any recovery") << "move" << QString() << false;
        QTest::newRow("move cut, a file left at the source changed since") << "move"
                                                                           << "changed" << true;
        QTest::newRow("move cut, a file added at the source since") << "move"
                                                                    << "added" << true;
        QTest::newRow("undo cut") << "undo" << QString() << true;
        QTest::newRow("undo cut before it removed anything") << "undo copied" << QString() << true;
        QTest::newRow("undo cut, a file left at the destination changed since") << "undo"
                                                                                << "changed" << true;
    }
    void cutRemovalsAreFinished()
    {
        QFETCH(QString, cut);
        QFETCH(QString, change);
        QFETCH(bool, recovering);
        TmpfsMount volume;
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        Workspace space;
        const QString source = space.path("work/album");
        space.file("work/album/cover.jpg", "cover");
        space.file("work/album/notes.txt", "notes");
        space.file("work/album/inside/one.txt", "one");
        const QMap<QString, QByteArray> original = snapshot(source);
        const ExecutionReport report = space.executor->run(
            Plan{{space.path("work"), volume.path()}, {FileOperation::move(source, volume.path("album"))}});
        QCOMPARE(report.succeededCount(), 1);
        Step step = space.journal->steps(report.runID).constLast();
        const QString destination = *step.destination;
        // The row as the crash left it: a move's without its file id, an undo's with it.
        step.state = Step::State::started;
        if (cut == "move")
            step.fileID.reset();
        space.journal->updateStep(step);
        QVERIFY(!platform::copyTree(destination, source)); // times kept, as the copies of a move
        const QString partial = cut == "move" ? source : destination;
        if (cut != "undo copied") {
            remove(partial + "/cover.jpg");
            remove(partial + "/inside/one.txt");
        }
        if (change == "changed") {
            QFile file(partial + "/notes.txt");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("changed since");
        } else if (change == "added") {
            space.file("work/album/new.txt", "only here");
        }
        const QMap<QString, QByteArray> atSource = snapshot(source);
        const QMap<QString, QByteArray> atDestination = snapshot(destination);

        const bool finished = change.isEmpty();
        if (recovering) {
            space.executor->recoverInterruptedSteps();
            if (cut == "move" && finished) {
                QVERIFY(!exists(source));
                QCOMPARE(snapshot(destination), original);
                QCOMPARE(space.states(report.runID), QList<Step::State>{Step::State::done});
            } else {
                QCOMPARE(snapshot(source), atSource);
                QCOMPARE(snapshot(destination), atDestination);
            }
        }

        QCOMPARE(space.executor->undoAvailability(report.runID),
                 finished ? UndoAvailability::available() : UndoAvailability::blocked(1));
        const UndoReport undone = space.executor->undo(report.runID);
        if (finished) {
            QCOMPARE(undone, (UndoReport{{}, 1}));
            QCOMPARE(snapshot(source), original);
            QVERIFY(allEntries(volume.path()).isEmpty());
        } else {
            QCOMPARE(undone.conflicts, QList<UndoConflict>{conflict(source, Kind::originalPlaceTaken)});
            QCOMPARE(snapshot(source), atSource);
            QCOMPARE(snapshot(destination), atDestination);
        }
    }

    void createdFolders()
    {
        Workspace space;
        const QString first = space.file("work/a.txt");
        const QString second = space.file("work/b.txt");
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::move(first, space.path("work/A/a.txt")),
                                            FileOperation::move(second, space.path("work/B/b.txt"))}));
        space.file("work/A/.DS_Store");
        space.file("work/B/mine.txt");
        QCOMPARE(space.executor->undo(report.runID), (UndoReport{{}, 2}));
        QVERIFY(!exists(space.path("work/A")));
        QVERIFY(exists(space.path("work/B/mine.txt")));
        // A folder that keeps other files keeps its row; the run is undone all the same.
        QCOMPARE(space.states(report.runID), (QList<Step::State>{Step::State::undone, Step::State::undone,
                                                                 Step::State::done, Step::State::undone}));
        QVERIFY(space.journal->run(report.runID)->undoneAt.has_value());
        // Once emptied, a later undo removes it.
        remove(space.path("work/B/mine.txt"));
        QCOMPARE(space.executor->undo(report.runID), UndoReport{});
        QVERIFY(!exists(space.path("work/B")));
        QCOMPARE(space.states(report.runID)[2], Step::State::undone);

        QVERIFY(UndoTestAccess::removeEmptiedFolder(space.path("work/never there")));
        QVERIFY(!UndoTestAccess::removeEmptiedFolder(space.path("work")));
    }

    // A crash between a step's disk change and its update leaves the row started without a file
    // id. The undo then takes back only what it recognises.
    void stepsLeftStartedByACrash()
    {
        Workspace space(copyingConversions());
        const QString moved = space.file("work/in/a.txt", "a");
        const QString replaced = space.file("work/in/b.txt", "b");
        const QString picture = space.file("work/in/pic.png", "png");
        const ExecutionReport report = space.executor->run(space.plan({
            FileOperation::move(moved, space.path("work/out/a.txt")),
            FileOperation::move(replaced, space.path("work/out/b.txt")),
            FileOperation::convert(picture, space.path("work/in/pic.jpg")),
        }));
        QCOMPARE(report.succeededCount(), 3);
        for (Step step : space.journal->steps(report.runID)) {
            if (step.kind == Step::Kind::createDirectory)
                continue;
            step.state = Step::State::started;
            step.fileID.reset();
            space.journal->updateStep(step);
        }
        // Another file has the second name now.
        remove(space.path("work/out/b.txt"));
        space.file("work/out/b.txt", "not the tidied file");

        QCOMPARE(space.executor->undoAvailability(report.runID),
                 UndoAvailability::modified({space.path("work/out/b.txt"), space.path("work/in/pic.jpg")}));
        const UndoReport undone = space.executor->undo(report.runID);
        QCOMPARE(undone.conflicts, (QList<UndoConflict>{conflict(picture, Kind::modifiedSinceTidy),
                                                        conflict(replaced, Kind::modifiedSinceTidy)}));
        QCOMPARE(contents(moved), QByteArray("a"));
        QCOMPARE(contents(space.path("work/out/b.txt")), QByteArray("not the tidied file"));
        QVERIFY(exists(space.path("work/in/pic.jpg")));

        // The user asks for them anyway.
        QCOMPARE(space.executor->undo(report.runID, true), (UndoReport{{}, 2}));
        QCOMPARE(contents(replaced), QByteArray("not the tidied file"));
        QVERIFY(!exists(space.path("work/in/pic.jpg")));
        QCOMPARE(allEntries(space.trashFiles()), QStringList{"pic.jpg"});
    }

    void convertedCopyReplacedIsLeftAlone()
    {
        Workspace space(copyingConversions());
        const QString picture = space.file("work/pic.png", "png");
        const ExecutionReport report =
            space.executor->run(space.plan({FileOperation::convert(picture, space.path("work/pic.jpg"))}));
        saveAnew(space.path("work/pic.jpg"), "edited since");
        QCOMPARE(space.executor->undoAvailability(report.runID), UndoAvailability::available());
        QCOMPARE(space.executor->undo(report.runID), UndoReport{});
        QCOMPARE(contents(space.path("work/pic.jpg")), QByteArray("edited since"));
        QCOMPARE(space.states(report.runID), QList<Step::State>{Step::State::undone});
    }
};

QTEST_GUILESS_MAIN(UndoTest)
#include "tst_undo.moc"
