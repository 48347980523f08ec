#pragma once

#include "StepChecks.h"
#include "TempTree.h"
#include "core/Paths.h"
#include "execution/ConversionSteps.h"
#include "execution/ExecutionReport.h"
#include "execution/Executor.h"
#include "execution/FileFailure.h"
#include "execution/Journal.h"
#include "execution/UndoAction.h"
#include "execution/UndoAvailability.h"
#include "execution/UndoConflict.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <cstdint>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(quorvane::FailureReason)
Q_DECLARE_METATYPE(quorvane::UndoConflict::Reason)
Q_DECLARE_METATYPE(quorvane::UndoAction)
Q_DECLARE_METATYPE(quorvane::UndoAvailability)

// How QtTest prints our values when a comparison fails.
namespace quorvane {
char* toString(const FailureReason& reason);
char* toString(const UndoConflict::Reason& reason);
char* toString(const UndoConflict& conflict);
char* toString(const UndoAction& action);
char* toString(const UndoAvailability& availability);
char* toString(const ExecutionReport::Failure& failure);
char* toString(const Step::State& state);
} // namespace quorvane

namespace quorvane::test {

// A folder tree with a journal, a home Trash (XDG_DATA_HOME points below the tree) and an
// executor. Plans get the tree as their scope.
struct Workspace
{
    TempTree tree;
    std::shared_ptr<Journal> journal;
    std::unique_ptr<Executor> executor;

    // The journal lives in the tree unless given another path.
    explicit Workspace(ConversionSteps conversions = {}, const QString& journalPath = {});
    QString journalPath;
    QString path(const QString& relative = {}) const { return tree.path(relative); }
    QString file(const QString& relative, const QByteArray& content = "x")
    {
        return tree.file(relative, content);
    }
    QString trashFiles() const { return tree.path(QStringLiteral("share/Trash/files")); }
    QString trashInfo() const { return tree.path(QStringLiteral("share/Trash/info")); }
    // A plan over the tree's "work" folder.
    Plan plan(const QList<FileOperation>& operations) const;
    QList<Step::State> states(std::int64_t runID) const;
};

bool exists(const QString& path);
std::int64_t inode(const QString& path);
void setMode(const QString& path, unsigned mode);
// Every path below a folder (hidden ones included), relative to it, sorted.
QStringList allEntries(const QString& folder);
// Every item below a folder by its relative path: regular files by their contents, folders as
// "<folder>".
QMap<QString, QByteArray> snapshot(const QString& folder);
// The entries of the folder tree whose names begin with ".quorvane-".
QStringList temporaries(const QString& folder);
// A step row as the executor writes it.
Step makeStep(std::int64_t runId, Step::Kind kind, Step::State state, const QString& source,
              std::optional<QString> destination = std::nullopt,
              std::optional<std::int64_t> fileID = std::nullopt);

} // namespace quorvane::test
