#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvane {

// One file-system step of a run, as a row of the journal's table "step" (the fields are its
// columns). The executor fills a step, inserts it in state started before it touches the disk, then
// changes its state (and for some kinds its destination and file id) and updates it once. An undo
// likewise writes a live row back to started before it touches the step's item, then undone or
// conflict.
struct Step
{
    // Declared in this order; stored as the case names. A rename is journalled as a move.
    enum class Kind
    {
        move,
        trash,
        createDirectory,
        convert
    };
    // Declared in this order; stored as the case names.
    enum class State
    {
        started,
        done,
        failed,
        undone,
        conflict
    };

    std::optional<std::int64_t> id; // none until the row is inserted
    std::int64_t runId = 0;
    Kind kind = Kind::move;
    QString source;
    std::optional<QString> destination;
    std::optional<std::int64_t> fileID; // inode number of the file the step concerns
    State state = State::started;
    // For a move and a trashing: the size and the modification time (nanoseconds since the epoch)
    // of the item at its source, read just before the step. A move keeps both, so they let the undo
    // recognise the moved item at its destination when the step has no file id (a step a crash left
    // started), and tell the trashed item from another that got its inode once it was gone.
    std::optional<std::int64_t> sourceSize;
    std::optional<std::int64_t> sourceModified;

    // started, done and conflict: the item may still be where the step put it.
    static bool isLive(State state)
    {
        return state == State::started || state == State::done || state == State::conflict;
    }

    // The stored texts: "move", "trash", "createDirectory", "convert" and "started", "done",
    // "failed", "undone", "conflict".
    static QString name(Kind kind);
    static QString name(State state);
    static std::optional<Kind> kindNamed(const QString& text);
    static std::optional<State> stateNamed(const QString& text);

    friend bool operator==(const Step&, const Step&) = default;
};

inline size_t qHash(Step::Kind kind, size_t seed = 0)
{
    return ::qHash(static_cast<int>(kind), seed);
}
inline size_t qHash(Step::State state, size_t seed = 0)
{
    return ::qHash(static_cast<int>(state), seed);
}

} // namespace quorvane
