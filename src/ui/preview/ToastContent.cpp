#include "ui/preview/ToastContent.h"

#include "core/TextRules.h"
#include "ui/foundation/Wording.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>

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
        return stopped(succeeded, plan.operations.size(), failed, failureReasons(report));
    if (failed > 0)
        return tidied(succeeded, failed, failureReasons(report));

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

QList<FailureReason> ToastContent::failureReasons(const ExecutionReport& report)
{
    QList<FailureReason> reasons;
    QHash<FailureReason, qsizetype> counts;
    for (const ExecutionReport::Failure& failure : report.failures) {
        switch (failure.reason.kind) {
        case FailureReason::Kind::sourceLeftBehind:
        case FailureReason::Kind::notLighter:
        case FailureReason::Kind::stopped:
            continue;
        default:
            break;
        }
        if (counts[failure.reason]++ == 0)
            reasons.append(failure.reason);
    }
    std::stable_sort(reasons.begin(), reasons.end(),
                     [&counts](const FailureReason& a, const FailureReason& b) {
                         return counts.value(a) > counts.value(b);
                     });
    return reasons;
}

namespace {

// The reason of a failure that the system gave as an errno value; none for a value no person would
// know what to do with.
std::optional<QString> systemReasonText(int code)
{
    switch (code) {
    case ENAMETOOLONG:
        return ToastContent::tr("nom trop long pour le disque");
    case ENOSPC:
    case EDQUOT:
        return ToastContent::tr("disque plein");
    case EROFS:
        return ToastContent::tr("disque en lecture seule");
    case EIO:
        return ToastContent::tr("erreur de lecture ou d'écriture du disque");
    case EBUSY:
    case ETXTBSY:
        return ToastContent::tr("élément en cours d'utilisation");
    default:
        return std::nullopt;
    }
}

std::optional<QString> conversionReasonText(int code)
{
    switch (code) {
    case FailureReason::imageUnreadable:
        return ToastContent::tr("image illisible");
    case FailureReason::imageOutputNotCreatable:
        return ToastContent::tr("copie impossible à créer");
    case FailureReason::imageOutputNotFinalised:
        return ToastContent::tr("copie impossible à terminer");
    case FailureReason::documentUnreadable:
        return ToastContent::tr("document illisible");
    case FailureReason::pdfUnreadable:
        return ToastContent::tr("PDF illisible");
    case FailureReason::pdfPageNotRendered:
        return ToastContent::tr("page du PDF impossible à dessiner");
    case FailureReason::noVideoExporter:
        return ToastContent::tr("outil de conversion vidéo absent");
    case FailureReason::videoExportFailed:
        return ToastContent::tr("échec de la conversion vidéo");
    case FailureReason::workbookUnreadable:
        return ToastContent::tr("classeur illisible");
    case FailureReason::noPictureDecoder:
        return ToastContent::tr("décodeur d'images absent");
    default:
        return std::nullopt;
    }
}

// The sentence followed by the reasons its failures had.
QString withReasons(QString sentence, const QList<FailureReason>& reasons)
{
    if (reasons.isEmpty())
        return sentence;
    QStringList texts;
    for (const FailureReason& reason : reasons)
        texts.append(ToastContent::reasonText(reason));
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    const QString list = texts.join(QStringLiteral(", "));
    return sentence + QLatin1Char(' ') +
           (texts.size() == 1 ? ToastContent::tr("Cause : %1.") : ToastContent::tr("Causes : %1.")).arg(list);
}

} // namespace

QString ToastContent::reasonText(const FailureReason& reason)
{
    switch (reason.kind) {
    case FailureReason::Kind::sourceMissing:
        return tr("élément introuvable");
    case FailureReason::Kind::destinationExists:
        return tr("un élément porte déjà son nom");
    case FailureReason::Kind::notPermitted:
        return tr("accès refusé par le système");
    case FailureReason::Kind::sourceLeftBehind:
        return tr("copié, mais resté aussi à sa place");
    case FailureReason::Kind::notLighter:
        return tr("déjà assez léger");
    case FailureReason::Kind::stopped:
        return tr("arrêté");
    case FailureReason::Kind::sourceChanged:
        return tr("ce n'est plus le genre d'élément que montrait l'aperçu");
    case FailureReason::Kind::other:
        break;
    }
    if (const auto text = reason.code < 0 ? conversionReasonText(reason.code) : systemReasonText(reason.code))
        return *text;
    return tr("erreur du système (code %1)").arg(reason.code);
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
            return withReasons(tr("Aucun élément n'a pu être déplacé."), c.reasons);
        return withReasons(Wording::notMoved(c.failed, c.count), c.reasons);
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
        return withReasons(sentence, c.reasons);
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
