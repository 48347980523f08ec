/*
 * Turns execution values into text for QtTest's failure messages and gives the tests a scratch
 * workspace with helpers that read back what is on disk. A Workspace builds its folder tree first,
 * then the journal, then the executor that shares that journal. A test makes a plan, lets the
 * executor run it and compares states() or a snapshot() with what it expects. The text functions
 * build on one another, so a nested reason reads the same wherever it is printed.
 */
#include "ExecutionFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace quorvane {

// The result comes from new[] by way of qstrdup, as QtTest expects; whoever calls this directly
// must release it with delete[]. The same holds for the other toString overloads.
char* toString(const FailureReason& reason)
{
    // Indexed by the numeric value of the kind, so the order must follow the enum's declaration. A
    // new kind needs its entry here, or the lookup reads the wrong name or runs past the end.
    static const char* const names[] = {"other",        "sourceMissing",    "destinationExists",
                                        "notPermitted", "sourceLeftBehind", "notLighter",
                                        "stopped"};
    QByteArray text = names[static_cast<int>(reason.kind)];
    if (reason.kind == FailureReason::Kind::other)
        text += "(" + QByteArray::number(reason.code) + ")";
    return qstrdup(text.constData());
}

namespace {
QByteArray text(const UndoConflict::Reason& reason)
{
    static const char* const names[] = {"failed", "originalPlaceTaken", "itemMissing", "modifiedSinceTidy"};
    QByteArray result = names[static_cast<int>(reason.kind)];
    if (reason.kind == UndoConflict::Reason::Kind::failed) {
        // This overload hands over a new[] buffer, so its text is copied into the result before
        // the buffer is released.
        char* failure = toString(reason.failure);
        result += QByteArray("(") + failure + ")";
        delete[] failure;
    }
    return result;
}
} // namespace

char* toString(const UndoConflict::Reason& reason)
{
    return qstrdup(text(reason).constData());
}

char* toString(const UndoConflict& conflict)
{
    return qstrdup((conflict.source.toUtf8() + ": " + text(conflict.reason)).constData());
}

char* toString(const UndoAction& action)
{
    static const char* const names[] = {"moveBack",  "finishMove", "removeCopy",
                                        "trashCopy", "conflict",   "nothing"};
    QByteArray result = names[static_cast<int>(action.kind)];
    if (action.kind == UndoAction::Kind::conflict)
        result += "(" + text(action.reason) + ")";
    else if (action.kind != UndoAction::Kind::nothing)
        result += "(" + action.path.toUtf8() + ")";
    return qstrdup(result.constData());
}

char* toString(const UndoAvailability& availability)
{
    switch (availability.kind) {
    case UndoAvailability::Kind::blocked:
        return qstrdup(("blocked(" + QByteArray::number(availability.count) + ")").constData());
    case UndoAvailability::Kind::modified:
        return qstrdup(("modified(" + availability.files.join(", ").toUtf8() + ")").constData());
    case UndoAvailability::Kind::available:
        return qstrdup("available");
    case UndoAvailability::Kind::alreadyUndone:
        return qstrdup("alreadyUndone");
    }
    // Reached when the value matches none of the cases above, so that QtTest still gets a string
    // it can release.
    return qstrdup("?");
}

char* toString(const ExecutionReport::Failure& failure)
{
    char* reason = toString(failure.reason);
    const QByteArray result = QByteArray::number(failure.operationIndex) + ": " + reason;
    delete[] reason;
    return qstrdup(result.constData());
}

char* toString(const Step::State& state)
{
    return qstrdup(Step::name(state).toUtf8().constData());
}

} // namespace quorvane

namespace quorvane::test {

// The tree is declared before journalPath and is therefore ready when the default path is worked
// out. The journal is declared before journalPath, so it can't be made in the initializer list and
// is opened in the body. On destruction the executor goes first, then this reference to the
// journal, then the tree.
Workspace::Workspace(ConversionSteps conversions, const QString& journalFile)
    : journalPath(journalFile.isEmpty() ? tree.path(QStringLiteral("journal/journal.sqlite")) : journalFile)
{
    // This changes the environment of the whole process and is not undone later, so the most
    // recently built Workspace decides where the variable points.
    qputenv("XDG_DATA_HOME", tree.path(QStringLiteral("share")).toUtf8());
    tree.folder(QStringLiteral("work"));
    journal = std::make_shared<Journal>(journalPath);
    executor = std::make_unique<Executor>(journal, std::move(conversions));
}

Plan Workspace::plan(const QList<FileOperation>& operations) const
{
    return Plan{{tree.path(QStringLiteral("work"))}, operations};
}

QList<Step::State> Workspace::states(std::int64_t runID) const
{
    QList<Step::State> result;
    for (const Step& step : journal->steps(runID))
        result.append(step.state);
    return result;
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool exists(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Gives a link's own inode, not its target's, and 0 when the path can't be examined.
std::int64_t inode(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? std::int64_t(st.st_ino) : 0;
}

void setMode(const QString& path, unsigned mode)
{
    // A failed QVERIFY records the failure and returns from this helper, not from the test that
    // called it.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

QStringList allEntries(const QString& folder)
{
    QStringList found;
    // System brings in entries such as dangling links, which would otherwise be left out. Links to
    // folders are listed but not entered, because FollowSymlinks is not set.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> items;
    for (const QString& entry : allEntries(folder)) {
        const QString path = folder + QLatin1Char('/') + entry;
        // isDir() follows links, so a link to a folder is also recorded as "<folder>".
        items.insert(entry, QFileInfo(path).isDir() ? QByteArray("<folder>") : contents(path));
    }
    return items;
}

QStringList temporaries(const QString& folder)
{
    QStringList found;
    for (const QString& entry : allEntries(folder)) {
        // Tests the last path component alone: "a/.quorvane-1" is found, while "b" inside a folder
        // ".quorvane-1" is not.
        if (entry.section(QLatin1Char('/'), -1).startsWith(QLatin1String(".quorvane-")))
            found.append(entry);
    }
    return found;
}

Step makeStep(std::int64_t runId, Step::Kind kind, Step::State state, const QString& source,
              std::optional<QString> destination, std::optional<std::int64_t> fileID)
{
    Step step;
    step.runId = runId;
    step.kind = kind;
    step.state = state;
    step.source = source;
    step.destination = std::move(destination);
    step.fileID = fileID;
    return step;
}

} // namespace quorvane::test
