#pragma once

#include <QString>

namespace quorvane {

// What the person is told, from the start on, about the layout that was stored and the settings file
// it lives in: what of it could not be read, and where what was written over has been kept.
struct LayoutStorageNotice
{
    int leftOutActions = 0;        // stored custom actions that did not read, left out of the layout
    bool layoutUnreadable = false; // the stored layout did not read at all: the built-in one stands in
    // Where the stored layout went before a change was written over it; empty until then.
    QString layoutCopy;
    // The settings file did not read whole when it was opened: what could not be read of it goes at
    // its next write.
    bool settingsDamaged = false;
    QString settingsCopy; // where the settings file was kept as it was; empty when it could not be

    bool isEmpty() const { return *this == LayoutStorageNotice{}; }

    friend bool operator==(const LayoutStorageNotice&, const LayoutStorageNotice&) = default;
};

} // namespace quorvane
