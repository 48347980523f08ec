#pragma once

#include "ui/rosette/PetalColor.h"

#include <QWidget>
#include <optional>

namespace quorvane {

// A petal's icon in a 32-px disc: the symbol (or the emoji) at 16 px, on the resting tint of the
// petal's colour, or on the raised fill without one, dimmed as a whole for a petal that cannot run.
// Decorative: the text beside it names the petal.
class PetalBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit PetalBadge(QWidget* parent = nullptr);

    struct Look
    {
        QString symbol;
        std::optional<QString> emoji;
        std::optional<PetalColor> color;
        double opacity = 1; // 0.4 for a petal that cannot run
        friend bool operator==(const Look&, const Look&) = default;
    };
    const Look& look() const { return m_look; }
    void setLook(const Look& look);

    static constexpr double side = 32;
    static constexpr double iconSize = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace quorvane
