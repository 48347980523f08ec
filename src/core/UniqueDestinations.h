#pragma once

#include "core/Plan.h"

namespace quorvane {

// The plan with every destination made unique: no two operations target names that clash (same
// comparison key) and none targets a name that exists on disk. Numbered variants are built from
// each operation's own destination. Every name fits the file system's maximumNameBytes: one longer
// is cut before its extensions (fittingName).
Plan uniqueDestinations(const Plan& plan);

// "Rapport.pdf" with counter 2 gives "Rapport (2).pdf"; up to two declared extensions stay at the end.
// A name that would pass maximumNameBytes loses characters at the end of its base, before " (2)".
Path variantName(const Path& destination, int counter);

} // namespace quorvane
