#include "app/IdleList.h"

namespace quorvane {

IdleList::IdleList(std::function<bool()> isBusy, QObject* parent)
    : QObject(parent)
    , m_isBusy(std::move(isBusy))
{
}

void IdleList::perform(Action action)
{
    if (!action)
        return;
    if (!isBusy()) {
        action();
        return;
    }
    m_actions.append(std::move(action));
    emit changed();
}

void IdleList::flush()
{
    if (isBusy() || m_actions.isEmpty())
        return;
    const QList<Action> taken = std::exchange(m_actions, {});
    emit changed();
    for (const Action& action : taken)
        action();
}

} // namespace quorvane
