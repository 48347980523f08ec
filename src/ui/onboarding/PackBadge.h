#pragma once

#include "ui/foundation/ModelProgress.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace quorvane {

// A capsule that follows the understanding pack's download ("Quorvane AI · 42 %") and its check;
// it takes no space at all when hidden or when there is nothing to say.
class PackBadge final : public QWidget
{
    Q_OBJECT
public:
    PackBadge(const ModelProgress& pack, bool isShown, bool isLong, QWidget* parent = nullptr);

    void setPack(const ModelProgress& pack);
    void setShown(bool isShown);
    // The badge's text; none while the pack is missing, failed or installed.
    static std::optional<QString> text(const ModelProgress& pack, bool isLong);
    // The fraction as a whole percentage: clamped to 0…1, times 100, truncated.
    static int percent(double fraction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    ModelProgress m_pack;
    bool m_isShown;
    bool m_isLong;
};

} // namespace quorvane
