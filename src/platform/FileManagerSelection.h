#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace quorvane::platform {

// What the user shows in the file manager, as far as a Linux desktop lets another program read it
// honestly: no file manager publishes its selection, so a reading holds at most the folder of the
// file manager's window, where the file manager publishes it and there is no doubt which window is
// meant. Key presses are never synthesised and the clipboard is never touched to learn more.
class FileManagerSelection
{
public:
    // What was read: the selected files (none can be read on this desktop, kept for the day one
    // can) and the folder of the file manager's window.
    struct Reading
    {
        QStringList files;
        std::optional<QString> folder;
        friend bool operator==(const Reading&, const Reading&) = default;
    };

    // Why nothing was read. Declared in this order.
    enum class Failure
    {
        unavailable, // no file manager publishes its window's folder, or which window is unclear
        timedOut,    // the file manager did not answer in time
        other
    };

    using Outcome = std::variant<Reading, Failure>;

    virtual ~FileManagerSelection() = default;

    // Reads, then calls `done` once on `context`'s thread, never from inside this call; nothing is
    // called when `context` is destroyed first.
    virtual void read(const QObject* context, std::function<void(const Outcome&)> done) = 0;
};

} // namespace quorvane::platform
