#pragma once

#include "platform/ProjectVersion.h"

// The id of one of the program's plug-in interfaces, given both to its Q_DECLARE_INTERFACE and to
// its plug-in's Q_PLUGIN_METADATA: the interface's name and the program's version. A plug-in built
// for another version offers another id and is refused before any of its code runs
// (PluginLibrary): the interface it implements may not be the one this program calls.
#define QUORVANE_PLUGIN_IID(name) "org.quorvane." name "/" QUORVANE_VERSION
