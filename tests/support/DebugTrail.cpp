#include "DebugTrail.h"

#include "ThreadTime.h"

#include <QLoggingCategory>

namespace quorvane::test {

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
    const qint64 thread = m_thread.load(std::memory_order_acquire);
    if (thread == 0)
        return false;
    const auto used = ThreadTime::used(thread);
    return used && *used - std::chrono::nanoseconds(m_usedThen.load()) >= time;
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
    const qint64 thread = ThreadTime::currentThread();
    trail->m_usedThen = ThreadTime::used(thread).value_or(std::chrono::nanoseconds(0)).count();
    trail->m_thread.store(thread, std::memory_order_release);
}

} // namespace quorvane::test
