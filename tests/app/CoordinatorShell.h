#pragma once

#include "ManualClock.h"
#include "RecordingAnnouncer.h"
#include "RecordingTemporaryKeys.h"
#include "TempTree.h"
#include "app/Coordinator.h"

#include <QSettings>
#include <memory>
#include <optional>

namespace quorvane::test {

// A coordinator over a journal and user defaults in a temporary folder, with a clock the test moves
// and temporary keys that are only recorded.
struct CoordinatorShell
{
    TempTree tree;
    RecordingAnnouncer announcer;
    ManualClock clock;
    RecordingTemporaryKeys keys;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    std::unique_ptr<Coordinator> coordinator;

    // `settingsFile`: what the settings file holds before the coordinator opens it (none: no file).
    explicit CoordinatorShell(std::optional<QString> journalPath = std::nullopt,
                              const std::function<void(ShellBackends&)>& adjust = {},
                              const std::optional<QByteArray>& settingsFile = std::nullopt)
        : settings(settingsFile ? tree.file("quorvane.conf", *settingsFile) : tree.path("quorvane.conf"),
                   QSettings::IniFormat)
    {
        ShellBackends backends;
        backends.announcer = &announcer;
        backends.settings = &settings;
        backends.clock = &clock;
        backends.temporaryKeys = &keys;
        backends.journalPath = journalPath.value_or(tree.path("Quorvane/journal.sqlite"));
        if (adjust)
            adjust(backends);
        coordinator = std::make_unique<Coordinator>(backends);
    }
    Coordinator& operator*() { return *coordinator; }
    Coordinator* operator->() { return coordinator.get(); }
};

} // namespace quorvane::test
