#pragma once

#include <QString>

namespace quorvane::platform {

// Why one of the program's plug-ins could not serve: the part of the program it carries (and the
// libraries it links) is then unavailable, and the caller says so in its own terms.
struct PluginError
{
    enum class Reason
    {
        missing,        // no file of that name among the plug-in folders
        unloadable,     // the file is there but the dynamic loader or Qt refused it
        wrongInterface, // it does not offer the interface asked for
        otherVersion,   // it offers that interface as another version of the program declares it
    };

    Reason reason = Reason::missing;
    QString plugin; // the plug-in's name, as asked
    QString detail; // the loader's own words, for the log

    bool operator==(const PluginError&) const = default;
};

} // namespace quorvane::platform
