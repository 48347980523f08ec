#include "DebugTrail.h"

#include <QLoggingCategory>
#include <optional>
#include <pthread.h>

namespace quorvane::test {

namespace {

// The processor time used so far on `clock`, a thread's; none once that thread has ended.
std::optional<std::chrono::nanoseconds> used(clockid_t clock)
{
    timespec time{};
    if (::clock_gettime(clock, &time) != 0)
        return std::nullopt;
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

} // namespace

DebugTrail::DebugTrail(QByteArray category, QString line)
    : m_category(std::move(category))
    , m_line(std::move(line))
{
    // One at a time: a second would pass what is not its own on to the first, and the first to it.
    Q_ASSERT(s_current == nullptr);
    s_current = this;
    s_previous = qInstallMessageHandler(&DebugTrail::handle);
    QLoggingCategory::setFilterRules(QString::fromLatin1(m_category) + QStringLiteral(".debug=true"));
}

DebugTrail::~DebugTrail()
{
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(s_previous);
    s_current = nullptr;
}

bool DebugTrail::isPast(std::chrono::nanoseconds time) const
{
    if (!seen())
        return false;
    const auto now = used(m_clock);
    return now && *now - std::chrono::nanoseconds(m_usedThen.load()) >= time;
}

void DebugTrail::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    DebugTrail* const trail = s_current;
    if (trail == nullptr || context.category == nullptr || trail->m_category != context.category) {
        s_previous(type, context, message);
        return;
    }
    if (!message.startsWith(trail->m_line) || trail->seen())
        return;
    if (::pthread_getcpuclockid(::pthread_self(), &trail->m_clock) != 0)
        return;
    trail->m_usedThen = used(trail->m_clock).value_or(std::chrono::nanoseconds(0)).count();
    trail->m_seen.store(true, std::memory_order_release);
}

} // namespace quorvane::test
