#pragma once

#include "ui/preview/PreviewButton.h"

namespace quorvane {

// The header of the files left alone, 28 high: one button that collapses or expands the section,
// showing the information symbol, "Ignorés", the count and the chevron.
class IgnoredHeader final : public PreviewButton
{
    Q_OBJECT
public:
    IgnoredHeader(qint64 count, bool isCollapsed, std::function<void()> toggleCollapsed,
                  QWidget* parent = nullptr);

    static constexpr int lineHeight = 28;
    static QString accessibleLabel(qint64 count);
    // "Ignorés", the word that the footer's count and the rows' spoken names use too.
    static QString title();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_count;
    bool m_collapsed;
};

} // namespace quorvane
