#include "app/ModelMenuItem.h"

#include "app/ModelStateProgress.h"
#include "ui/foundation/Wording.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

int ModelMenuItem::percent(double fraction)
{
    if (!(fraction > 0))
        return 0;
    return int(std::min(100.0, std::trunc(fraction * 100)));
}

QString ModelMenuItem::resume()
{
    return tr("Reprendre le téléchargement du modèle de Quorvane AI…");
}

std::optional<MenuRow> ModelMenuItem::row(const ModelState& modelState, qint64 modelSize,
                                          bool isPartlyDownloaded)
{
    using Command = MenuRow::Command;
    switch (modelState.kind) {
    case ModelState::Kind::downloading:
        return MenuRow::action(
            Command::none,
            tr("Téléchargement du modèle de Quorvane AI, %1 %").arg(percent(modelState.fraction)), false);
    case ModelState::Kind::failed:
        if (!modelProgress(modelState).problem.resumes())
            return MenuRow::action(Command::downloadModel,
                                   tr("Réessayer le téléchargement du modèle de Quorvane AI…"));
        return MenuRow::action(Command::downloadModel, resume());
    case ModelState::Kind::missing:
        if (isPartlyDownloaded)
            return MenuRow::action(Command::downloadModel, resume());
        return MenuRow::action(
            Command::downloadModel,
            tr("Télécharger le modèle de Quorvane AI (%1)…").arg(Wording::megabytes(modelSize)));
    case ModelState::Kind::verifying:
        return MenuRow::action(Command::none, Wording::verifyingFile(), false);
    case ModelState::Kind::installed:
        break;
    }
    return std::nullopt;
}

} // namespace quorvane
