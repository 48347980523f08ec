// The sentences that describe a custom action in the actions editor.

#include "ui/foundation/Wording.h"

namespace quorvane {

QString Wording::categorySubject(FileCategory category)
{
    switch (category.value) {
    case FileCategory::documents:
        return tr("Les documents");
    case FileCategory::screenshots:
        return tr("Les captures");
    case FileCategory::images:
        return tr("Les images");
    case FileCategory::videos:
        return tr("Les vidéos");
    case FileCategory::audio:
        return tr("Les fichiers audio");
    case FileCategory::archives:
        return tr("Les archives");
    case FileCategory::installers:
        return tr("Les installeurs");
    case FileCategory::other:
        return tr("Les autres fichiers");
    }
    return tr("Les autres fichiers");
}

} // namespace quorvane
