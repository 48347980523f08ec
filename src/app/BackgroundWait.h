#pragma once

#include <QString>
#include <optional>

namespace quorvane {

class Coordinator;

// Work the user picked that goes on after the rosette closed under it (a click elsewhere, the
// keyboard lost): a waiting notice in the toast panel says so, with "Arrêter", until the last
// piece of that work ends (its preview then opens without taking the keyboard, or its refusal
// shows as a toast) or the user stops it.
class BackgroundWait
{
public:
    explicit BackgroundWait(Coordinator& coordinator);

    // The title of the work a picked action waits for, by precedence: the picked petal's label,
    // "Extensions" for a picked conversion, "Comme d'habitude", "Renommer"; none without such work.
    std::optional<QString> pendingWorkTitle() const;
    void start(const QString& title);
    void stop();
    void cancelRenameAnalysis();
    // Called each time a piece of pending work ends, after its flow showed a preview or a refusal.
    void endIfDone();

private:
    Coordinator& m_coordinator;
};

} // namespace quorvane
