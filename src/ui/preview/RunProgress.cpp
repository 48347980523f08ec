#include "ui/preview/RunProgress.h"

#include "core/TextRules.h"
#include "ui/foundation/Wording.h"

#include <algorithm>

namespace quorvane {

RunProgress::RunProgress(qint64 total, QObject* parent)
    : QObject(parent)
    , m_total(total)
{
}

void RunProgress::setDone(qint64 done)
{
    if (done == m_done)
        return;
    m_done = done;
    emit doneChanged();
}

void RunProgress::setNotice(const std::optional<QString>& notice)
{
    const bool same =
        notice.has_value() == m_notice.has_value() && (!notice || text::canonicallyEqual(*notice, *m_notice));
    m_notice = notice;
    if (!same)
        emit noticeChanged();
}

void RunProgress::report(qint64 count)
{
    setDone(std::max(m_done, count));
}

double RunProgress::fraction() const
{
    return double(m_done) / double(m_total > 1 ? m_total : 1);
}

QString RunProgress::sentence() const
{
    return Wording::tidying(m_done, m_total);
}

QString RunProgress::shownText() const
{
    return m_notice ? *m_notice : sentence();
}

} // namespace quorvane
