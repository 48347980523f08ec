#pragma once

#include <QList>
#include <QObject>
#include <functional>

namespace quorvane {

// The actions that wait until no run and no undo is under way (quitting, the relaunch after an
// update, the toast of a finished download). Queued in order while busy, run in that order on the
// main thread at the first idle moment; never waiting when already idle.
class IdleList final : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit IdleList(std::function<bool()> isBusy, QObject* parent = nullptr);

    // Runs the action now when idle, else queues it (changed() is emitted).
    void perform(Action action);
    // When idle with actions queued: empties the list (changed()), then runs the taken actions,
    // first queued first. An action that makes the owner busy again does not stop the others.
    void flush();

    int count() const { return m_actions.size(); }
    bool isBusy() const { return m_isBusy(); }

signals:
    void changed();

private:
    std::function<bool()> m_isBusy;
    QList<Action> m_actions;
};

} // namespace quorvane
