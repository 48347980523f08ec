#pragma once

#include <QString>

namespace quorvane::platform {

// Speaks a sentence through the screen reader, best effort: nothing fails when no screen reader
// listens. Main thread.
class Announcer
{
public:
    enum class Priority
    {
        normal,
        high // interrupts what the screen reader is saying
    };

    virtual ~Announcer() = default;
    virtual void announce(const QString& text, Priority priority = Priority::high) = 0;
};

} // namespace quorvane::platform
