#pragma once

#include "platform/FileManagerSelection.h"

#include <QList>
#include <QPointer>

namespace quorvane::test {

// Reads that wait until the test answers them, oldest first.
class FakeFileManagerSelection final : public platform::FileManagerSelection
{
public:
    void read(const QObject* context, std::function<void(const Outcome&)> done) override
    {
        m_pending.append({context, std::move(done)});
    }

    int pendingCount() const { return m_pending.size(); }
    // Answers the oldest read (nothing reaches a context that is gone); false without a read.
    bool answer(const Outcome& outcome)
    {
        if (m_pending.isEmpty())
            return false;
        const Pending read = m_pending.takeFirst();
        if (read.context)
            read.done(outcome);
        return true;
    }

private:
    struct Pending
    {
        QPointer<const QObject> context;
        std::function<void(const Outcome&)> done;
    };
    QList<Pending> m_pending;
};

} // namespace quorvane::test
