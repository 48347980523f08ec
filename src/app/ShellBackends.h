#pragma once

#include <QString>

class QSettings;

namespace quorvane {

namespace platform {
class Announcer;
class Clock;
class Connectivity;
} // namespace platform
class Statistics;

// The platform services the coordinator works with, chosen once at start and handed in; tests
// hand fakes. The coordinator owns none of them.
struct ShellBackends
{
    platform::Announcer* announcer = nullptr;
    platform::Connectivity* connectivity = nullptr;
    QSettings* settings = nullptr; // the user defaults: "rosace", the hot keys, …
    // Where the journal lives ("journal.sqlite" in the application's folder); empty when that
    // folder could not be found or made.
    QString journalPath;
    platform::Clock* clock = nullptr; // the timers' clock; none: the system's
    Statistics* statistics = nullptr; // usage statistics; none: nothing is reported
};

} // namespace quorvane
