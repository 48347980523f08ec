#pragma once

#include "platform/desktop/Announcer.h"

#include <QList>
#include <QPair>

namespace quorvane::test {

// Keeps every announcement in order instead of speaking it.
class RecordingAnnouncer final : public platform::Announcer
{
public:
    void announce(const QString& text, Priority priority = Priority::high) override
    {
        spoken.append({text, priority});
    }

    QStringList texts() const
    {
        QStringList result;
        for (const auto& entry : spoken)
            result.append(entry.first);
        return result;
    }

    QList<QPair<QString, Priority>> spoken;
};

} // namespace quorvane::test
