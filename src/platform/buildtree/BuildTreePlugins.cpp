// Linked into the tests and the benchmarks only (quorvane_opens_plugins): they run from their own
// folders of the build tree, away from the application's program beside which the plug-ins are
// built, and search those too. The programs people run never search the build tree.

#include "platform/PluginLibrary.h"

namespace {

[[maybe_unused]] const bool searched =
    (quorvane::platform::PluginLibrary::addFolder(QStringLiteral(QUORVANE_PLUGIN_BUILD_DIR)), true);

} // namespace
