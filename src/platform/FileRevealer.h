#pragma once

#include <QStringList>

namespace quorvane::platform {

// Shows one file in the file manager, selected in its folder's window where the file manager can
// do that, else the folder that holds it. Asks and returns at once; failures are only logged.
// Main thread.
class FileRevealer
{
public:
    virtual ~FileRevealer() = default;
    virtual void reveal(const QString& file) = 0;
    // Files of one folder: that folder's window, with all of them selected where the file manager
    // shows them so in one window, else with the first of them (most open a window for each file
    // they are asked to show).
    virtual void revealFiles(const QStringList& files) = 0;
};

} // namespace quorvane::platform
