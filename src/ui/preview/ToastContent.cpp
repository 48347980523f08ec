#include "ui/preview/ToastContent.h"

#include "core/TextRules.h"
#include "ui/foundation/Wording.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace quorvane {

bool operator==(const ToastContent::Failure& a, const ToastContent::Failure& b)
{
    return text::canonicallyEqual(a.message, b.message);
}

std::optional<qint64> ToastContent::fileSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

namespace {

// The single kind every operation of the plan shares; none for an empty or a mixed plan. A
// conversion with a largest side (a reduction) is told apart from the other conversions.
enum class Family
{
    moves,
    renames,
    trash,
    conversions,
    reductions
};

Family familyOf(const FileOperation& operation)
{
    switch (operation.kind) {
    case FileOperation::Kind::move:
        return Family::moves;
    case FileOperation::Kind::rename:
        return Family::renames;
    case FileOperation::Kind::trash:
        return Family::trash;
    case FileOperation::Kind::convert:
        return operation.maxPixelSide ? Family::reductions : Family::conversions;
    }
    return Family::moves;
}

std::optional<Family> sharedFamily(const Plan& plan)
{
    if (plan.operations.isEmpty())
        return std::nullopt;
    const Family first = familyOf(plan.operations.constFirst());
    for (const FileOperation& operation : plan.operations) {
        if (familyOf(operation) != first)
            return std::nullopt;
    }
    return first;
}

} // namespace

ToastContent ToastContent::afterRun(const Plan& plan, const ExecutionReport& report, const SizeReader& sizeOf)
{
    qint64 failed = 0;     // operations that went wrong
    qint64 notLighter = 0; // reductions that would not have made their file lighter
    QSet<int> unsuccessful;
    for (const ExecutionReport::Failure& failure : report.failures) {
        switch (failure.reason.kind) {
        case FailureReason::Kind::sourceLeftBehind:
            // The item reached its destination: it counts as tidied.
            continue;
        case FailureReason::Kind::notLighter:
            ++notLighter;
            break;
        default:
            ++failed;
            break;
        }
        unsuccessful.insert(failure.operationIndex);
    }
    const qint64 succeeded = std::max(0, report.succeededCount());

    if (report.wasStopped)
        return stopped(succeeded, plan.operations.size(), failed);
    if (failed > 0)
        return tidied(succeeded, failed);

    switch (sharedFamily(plan).value_or(Family::moves)) {
    case Family::moves:
        break;
    case Family::renames:
        return renamed(succeeded);
    case Family::trash:
        return binned(succeeded);
    case Family::conversions:
        return converted(succeeded);
    case Family::reductions: {
        if (succeeded == 0 && notLighter > 0)
            return alreadyLight(notLighter);
        qint64 before = 0;
        qint64 after = 0;
        const int attempted = std::min<int>(report.attemptedCount, plan.operations.size());
        for (int i = 0; i < attempted; ++i) {
            if (unsuccessful.contains(i))
                continue;
            const FileOperation& operation = plan.operations.at(i);
            before += sizeOf(operation.source).value_or(0);
            after += sizeOf(operation.destination).value_or(0);
        }
        return compressed(succeeded, before, after, notLighter);
    }
    }
    return tidied(succeeded);
}

ToastContent ToastContent::afterUndo(const UndoReport& report)
{
    return undone(report.putBack, report.conflicts.size());
}

QString ToastContent::message() const
{
    switch (kind()) {
    case Kind::tidied: {
        const auto& c = std::get<Tidied>(value);
        if (c.failed == 0)
            return Wording::tidied(c.count);
        if (c.count == 0)
            return tr("Aucun élément n'a pu être déplacé.");
        return Wording::notMoved(c.failed, c.count);
    }
    case Kind::undone: {
        const auto& c = std::get<Undone>(value);
        if (c.conflicts != 0)
            return tr("Rangement annulé en partie, %1").arg(Wording::couldNotReturn(c.conflicts));
        if (c.count && *c.count != 0)
            return tr("Rangement annulé, %1").arg(Wording::putBack(*c.count));
        return tr("Rangement annulé");
    }
    case Kind::binned:
        return Wording::trashed(std::get<Binned>(value).count);
    case Kind::renamed:
        return Wording::renamedFiles(std::get<Renamed>(value).count);
    case Kind::converted:
        return Wording::copiesCreated(std::get<Converted>(value).count);
    case Kind::compressed: {
        const auto& c = std::get<Compressed>(value);
        QString sentence = Wording::copiesCreated(c.count) + QStringLiteral(", ") +
                           Wording::byteSize(c.before) + QStringLiteral(" → ") + Wording::byteSize(c.after);
        if (c.alreadyLight != 0)
            sentence += QStringLiteral(", ") + Wording::alreadyLightKept(c.alreadyLight);
        return sentence;
    }
    case Kind::alreadyLight: {
        const qint64 count = std::get<AlreadyLight>(value).count;
        if (count == 1)
            return tr("Ce fichier est déjà assez léger : aucune copie créée");
        return tr("Ces %1 fichiers sont déjà assez légers : aucune copie créée").arg(Wording::number(count));
    }
    case Kind::stopped: {
        const auto& c = std::get<Stopped>(value);
        QString sentence = Wording::stopped(c.done, c.total);
        if (c.failed != 0)
            sentence += QStringLiteral(", ") + Wording::notMovedShort(c.failed);
        return sentence;
    }
    case Kind::failure:
        return std::get<Failure>(value).message;
    case Kind::busy:
        if (std::get<Busy>(value).undoing)
            return tr("Une annulation est en cours : attends qu'elle se termine.");
        return tr("Un rangement est en cours : attends qu'il se termine.");
    case Kind::packReady:
        return tr("Quorvane AI est prêt : tes photos, sons et vidéos peuvent être renommés");
    case Kind::packStopped:
        return tr("Le téléchargement de Quorvane AI s'est arrêté");
    }
    return {};
}

double ToastContent::duration() const
{
    if (kind() == Kind::busy)
        return 3;
    if (const auto* undo = as<Undone>(); undo && undo->conflicts == 0)
        return 3;
    return 5;
}

} // namespace quorvane
