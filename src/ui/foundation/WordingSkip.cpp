// Why a plan does less than asked: the reasons of skipped files and the messages of empty results.

#include "ui/foundation/Wording.h"

namespace quorvane {

namespace {

QString refusal(const Violation::Reason& violation)
{
    using Kind = Violation::Reason::Kind;
    switch (violation.kind) {
    case Kind::forbiddenZone:
        switch (violation.zone) {
        case ForbiddenZone::appBundle:
            return Wording::tr("Dans une application");
        case ForbiddenZone::gitRepository:
            return Wording::tr("Dans un dépôt Git");
        case ForbiddenZone::package:
            return Wording::tr("Dans un paquet");
        }
        break;
    case Kind::tooManyOperations:
    case Kind::invalidScope:
    case Kind::renameLeavesDirectory:
        return Wording::tr("Ne peut pas être rangé");
    case Kind::outsideScope:
        return Wording::tr("Hors du dossier de départ");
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
    case Kind::inCloud:
        return tr("Resté dans le cloud");
    case Kind::offline:
        return tr("Resté dans le cloud, hors ligne");
    }
    return tr("Introuvable");
}

} // namespace quorvane
