#pragma once

#include "core/Path.h"
#include "intelligence/usual/TypeRule.h"

#include <QList>
#include <optional>

namespace quorvane {

// The few files that stand for a usual folder (its most recently modified ones), and whether they are
// mostly photos or mostly screenshots.
struct DestinationExamples
{
    // How many examples a folder keeps.
    static constexpr int limit = 30;

    // The regular, visible files directly inside the folder (no symbolic link, no subfolder), newest
    // modification first, at most `limit`; equal dates keep the listing's order (the file manager's
    // order of names). An unreadable folder gives none; an entry whose status cannot be read is left out.
    static QList<Path> examples(const Path& folder);

    // The family held by more than half of the examples (those without a family count in the total);
    // none for fewer than 3 examples.
    static std::optional<TypeRule::Family> family(const QList<Path>& examples);
};

} // namespace quorvane
