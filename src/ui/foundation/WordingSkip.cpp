// Why a plan does less than asked: the reasons of skipped files and the messages of empty results.

#include "core/RuleAction.h"
#include "ui/foundation/Wording.h"

namespace quorvane {

namespace {

// Explains why files were left out of a plan, or why the plan came out empty. skipReason gives a
// short reason for one file and hands refused ones to refusal, which words the broken rule. For a
// plan with no result, emptyMessage picks a title by the kind of action, takes the longer
// explanation from emptyDetail and decides whether the action's symbol stays. Both switch on the
// same kinds, so a new kind of action needs a case in each.
QString refusal(const Violation::Reason& violation)
{
    using Kind = Violation::Reason::Kind;
    switch (violation.kind) {
    case Kind::forbiddenZone:
        // The zone is read for this kind alone, since it says which protected place was hit.
        switch (violation.zone) {
        case ForbiddenZone::appBundle:
            // This is a free function, so tr is called through Wording, which keeps these texts in
            // the same translation context as the rest.
            return Wording::tr("Dans une application");
        case ForbiddenZone::gitRepository:
            return Wording::tr("Dans un dépôt Git");
        case ForbiddenZone::package:
            return Wording::tr("Dans un paquet");
        case ForbiddenZone::systemFiles:
            return Wording::tr("Fichier du système");
        case ForbiddenZone::specialFile:
            return Wording::tr("Fichier spécial du système");
        }
        // Takes a zone that matched nothing to the final return; without it, control would fall
        // into the next case.
        break;
    // These three say nothing useful about a single file, so they share the general refusal.
    case Kind::tooManyOperations:
    case Kind::invalidScope:
    case Kind::renameLeavesDirectory:
        return Wording::tr("Ne peut pas être rangé");
    case Kind::outsideScope:
        return Wording::tr("Hors du dossier de départ");
    // The same word as for the missing kind in skipReason, so the user reads one reason whichever
    // of the two was recorded.
    case Kind::sourceMissing:
        return Wording::tr("Introuvable");
    case Kind::sourceLocked:
        return Wording::tr("Verrouillé");
    case Kind::duplicateSource:
        return Wording::tr("Sélectionné deux fois");
    case Kind::insideAnotherSource:
        return Wording::tr("Dans un dossier déjà déplacé");
    case Kind::destinationExists:
        return Wording::tr("Un élément porte déjà ce nom");
    case Kind::duplicateDestination:
        return Wording::tr("Même destination qu'un autre élément");
    case Kind::destinationParentIsNotDirectory:
        return Wording::tr("La destination n'est pas un dossier");
    case Kind::relativeLinkWouldBreak:
        return Wording::tr("Lien qui ne mènerait plus à rien");
    }
    return Wording::tr("Ne peut pas être rangé");
}

} // namespace

QString Wording::skipReason(const SkippedFile::Reason& reason)
{
    using Kind = SkippedFile::Reason::Kind;
    switch (reason.kind) {
    // The one kind with a second level: violation is read here and nowhere else in this switch.
    case Kind::refused:
        return refusal(reason.violation);
    case Kind::isFolder:
        return tr("Les dossiers ne sont pas rangés");
    case Kind::alreadyInPlace:
        return tr("Déjà à sa place");
    case Kind::missing:
        return tr("Introuvable");
    case Kind::noSuggestion:
        return tr("Aucun dossier proposé");
    case Kind::outsideFilter:
        return tr("Ne correspond pas à l'action");
    case Kind::destinationMissing:
        return tr("Dossier de l'action introuvable");
    case Kind::noText:
        return tr("Aucun nom trouvé");
    case Kind::notAnImage:
        return tr("Pas une image");
    case Kind::alreadyJPEG:
        return tr("Déjà en JPG");
    case Kind::alreadyInFormat:
        return tr("Déjà dans ce format");
    case Kind::notADocument:
        return tr("Pas un document texte");
    case Kind::notAPDF:
        return tr("Pas un PDF");
    case Kind::notAVideo:
        return tr("Pas une vidéo");
    case Kind::notASpreadsheet:
        return tr("Pas un classeur Excel");
    case Kind::alreadySmall:
        return tr("Déjà assez petite");
    case Kind::severalImages:
        return tr("Animée ou à plusieurs pages");
    case Kind::formatNotReadable:
        return tr("Format d'image non pris en charge");
    case Kind::inCloud:
        return tr("Resté dans le cloud");
    // Kept apart from inCloud, because here being offline is named along with the cloud.
    case Kind::offline:
        return tr("Resté dans le cloud, hors ligne");
    case Kind::unreadableName:
        return tr("Nom illisible (pas de l'UTF-8)");
    }
    // Falls back on the wording of the missing kind for a value outside the enumeration.
    return tr("Introuvable");
}

QString Wording::emptyDetail(const RuleAction& action)
{
    using Kind = RuleAction::Kind;
    // Each optional part of the action is dereferenced under its own kind: customAction for
    // custom, imageKind for convert, and so on. Reading one under another kind would break that
    // pairing.
    switch (action.kind()) {
    case Kind::custom: {
        const CustomAction& custom = *action.customAction();
        // A reachable destination means that the filter matched nothing; otherwise the folder is
        // at fault and the user is told to edit the action. emptyMessage makes the same test for
        // its title, so the two must change together.
        if (custom.destinationIsReachable())
            return tr("Aucun fichier de cette sélection ne correspond à « %1 ».").arg(custom.name);
        return tr("Le dossier de « %1 » est introuvable : modifie l'action.").arg(custom.name);
    }
    case Kind::convert:
        switch (*action.imageKind()) {
        case ConvertImages::Kind::toJPEG:
            return tr("Aucune image à convertir : elles sont déjà en JPG, ou ce ne sont pas des images.");
        case ConvertImages::Kind::toPNG:
            return tr("Aucune image à convertir : elles sont déjà en PNG, ou ce ne sont pas des images.");
        case ConvertImages::Kind::toHEIC:
            return tr("Aucune image à convertir : elles sont déjà en HEIC, ou ce ne sont pas des images.");
        // For PDF, the sentence does not mention images already in that format, unlike the three
        // formats above.
        case ConvertImages::Kind::toPDF:
            return tr("Aucune image à mettre en PDF dans cette sélection.");
        // The limit shown comes from the constant itself, so the text follows if the threshold
        // changes.
        case ConvertImages::Kind::reduce:
            return tr("Aucune image plus grande que %1 pixels.")
                .arg(number(ConvertImages::reductionThreshold));
        }
        // An image kind without a case leads to the empty string at the end, not into the document
        // message.
        break;
    case Kind::convertDocument:
        // The target format is put in capitals to read as a format name within the sentence.
        return tr("Aucun document à convertir : ils sont déjà en %1, ou ce ne sont pas des documents texte.")
            .arg(ConvertDocuments::rawValue(*action.documentFormat()).toUpper());
    case Kind::convertVideo:
        switch (*action.videoKind()) {
        case ConvertVideos::Kind::toMP4:
        case ConvertVideos::Kind::toMOV:
            return tr("Aucune vidéo à convertir : elles sont déjà dans ce format, ou ce ne sont pas des "
                      "vidéos.");
        // Reducing a video and extracting its audio have no « already in this format » case, so
        // the text speaks of an absence of videos.
        case ConvertVideos::Kind::reduce:
        case ConvertVideos::Kind::audio:
            return tr("Aucune vidéo dans cette sélection.");
        }
        break;
    case Kind::byType:
        return tr("Chaque fichier est déjà dans le dossier de sa catégorie.");
    case Kind::byDate:
        return tr("Chaque fichier est déjà dans le dossier de son mois.");
    case Kind::toSort:
        return tr("Chaque fichier est déjà dans un dossier « À trier ».");
    case Kind::duplicates:
        return tr("Aucun doublon dans cette sélection : tous les fichiers sont différents.");
    case Kind::cleanUp:
        return tr("Ni installeur ni doublon dans cette sélection.");
    case Kind::pdfToImages:
        return tr("Aucun PDF dans cette sélection.");
    case Kind::spreadsheetToCSV:
        return tr("Aucun classeur Excel dans cette sélection.");
    }
    // No explanation is available for an unknown kind, and the caller receives an empty string.
    return {};
}

EmptyMessage Wording::emptyMessage(const RuleAction& action, const QString& symbol)
{
    using Kind = RuleAction::Kind;
    QString title;
    // The symbol stays by default. It is dropped for the sorting, duplicates and clean-up actions,
    // where an empty plan means that there is nothing left to do.
    bool keepsSymbol = true;
    switch (action.kind()) {
    case Kind::custom:
        // Separates a filter that matched nothing from a folder that cannot be found, in step with
        // the detail below it.
        title = action.customAction()->destinationIsReachable() ? tr("Aucun fichier ne correspond.")
                                                                : tr("Dossier introuvable.");
        break;
    case Kind::convert:
        // Reducing keeps the format, so it has its own title apart from the conversions.
        title = action.imageKind() == ConvertImages::Kind::reduce ? tr("Rien à réduire.")
                                                                  : tr("Rien à convertir.");
        break;
    case Kind::convertDocument:
    case Kind::convertVideo:
    case Kind::pdfToImages:
    case Kind::spreadsheetToCSV:
        title = tr("Rien à convertir.");
        break;
    case Kind::byType:
    case Kind::byDate:
    case Kind::toSort:
        title = tr("Déjà rangé.");
        keepsSymbol = false;
        break;
    case Kind::duplicates:
        title = tr("Aucun doublon.");
        keepsSymbol = false;
        break;
    case Kind::cleanUp:
        title = tr("Rien à nettoyer.");
        keepsSymbol = false;
        break;
    }
    // The order is title, detail, symbol. An empty optional tells the receiver that the action's
    // symbol is not kept, which differs from passing an empty name.
    return {title, emptyDetail(action), keepsSymbol ? std::optional<QString>(symbol) : std::nullopt};
}

} // namespace quorvane
