#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <ctime>

namespace quorvane::test {

// The debug trail of one logging category of the product, turned on while this lives: the first line
// of it that begins with `line` marks where the thread that wrote it stood (a stage of the work
// starting), and the processor time that thread has used since tells how far into that stage it has
// gone, whatever the machine's speed or load. The lines of the category are not printed.
class DebugTrail
{
public:
    DebugTrail(QByteArray category, QString line);
    ~DebugTrail();
    DebugTrail(const DebugTrail&) = delete;
    DebugTrail& operator=(const DebugTrail&) = delete;

    // Whether the line has been written; asked from any thread.
    bool seen() const { return m_seen.load(std::memory_order_acquire); }
    // Whether the thread that wrote the line has used at least `time` of processor time since it
    // did (false before it did, and once that thread has ended); asked from any thread.
    bool isPast(std::chrono::nanoseconds time) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static inline std::atomic<DebugTrail*> s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    const QByteArray m_category;
    const QString m_line;
    // The writing thread's processor clock and the time it read as the line was written, both
    // set before `m_seen`.
    clockid_t m_clock{};
    std::atomic<qint64> m_usedThen = 0;
    std::atomic<bool> m_seen = false;
};

} // namespace quorvane::test
