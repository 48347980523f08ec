#include "ui/preview/PreviewSentences.h"

#include "ui/foundation/Wording.h"

namespace quorvane {

QString PreviewSentences::checkState(CheckState state)
{
    switch (state) {
    case CheckState::checked:
        return tr("coché");
    case CheckState::unchecked:
        return tr("décoché");
    case CheckState::mixed:
        return tr("coché en partie");
    }
    return {};
}

QString PreviewSentences::collapsed(bool isCollapsed)
{
    return isCollapsed ? tr("replié") : tr("ouvert");
}

QString PreviewSentences::ignoredSection(qint64 count)
{
    return tr("Ignorés, %1").arg(Wording::items(count));
}

QString PreviewSentences::ignoredFile(const QString& name, const QString& reason)
{
    return tr("%1, ignoré : %2").arg(name, reason);
}

} // namespace quorvane
