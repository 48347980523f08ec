#include "app/PendingFileManagerSelection.h"

#include <QTimer>

namespace quorvane {

void PendingFileManagerSelection::read(const QObject* context, std::function<void(const Outcome&)> done)
{
    if (!m_settled) {
        m_waiting.append(Waiting{context, std::move(done)});
        return;
    }
    if (m_chosen) {
        m_chosen->read(context, std::move(done));
        return;
    }
    QTimer::singleShot(0, context, [done = std::move(done)] { done(Failure::unavailable); });
}

void PendingFileManagerSelection::settle(std::unique_ptr<platform::FileManagerSelection> chosen)
{
    m_settled = true;
    m_chosen = std::move(chosen);
    // A reader gone meanwhile is called no more.
    for (Waiting& waiting : std::exchange(m_waiting, {})) {
        if (waiting.context)
            read(waiting.context, std::move(waiting.done));
    }
}

} // namespace quorvane
