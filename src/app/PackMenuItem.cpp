#include "app/PackMenuItem.h"

#include "app/ModelStateProgress.h"
#include "ui/foundation/Wording.h"

namespace quorvane {

std::optional<MenuRow> PackMenuItem::row(const ModelState& packState, qint64 packSize)
{
    using Command = MenuRow::Command;
    switch (packState.kind) {
    case ModelState::Kind::downloading:
        return MenuRow::action(Command::none,
                               tr("L'option photos et sons de Quorvane AI se télécharge · %1")
                                   .arg(Wording::downloadProgress(packSize, packState.fraction)),
                               false);
    case ModelState::Kind::failed:
        if (!modelProgress(packState).problem.resumes())
            return MenuRow::action(
                Command::resumePack,
                tr("Réessayer le téléchargement de l'option photos et sons de Quorvane AI"));
        return MenuRow::action(Command::resumePack,
                               tr("Reprendre le téléchargement de l'option photos et sons de Quorvane AI"));
    case ModelState::Kind::verifying:
        return MenuRow::action(Command::none, Wording::verifyingFile(), false);
    case ModelState::Kind::missing:
    case ModelState::Kind::installed:
        break;
    }
    return std::nullopt;
}

} // namespace quorvane
