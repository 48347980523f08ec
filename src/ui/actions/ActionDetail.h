#pragma once

#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QLabel>

namespace quorvane {

// The line under a petal's title: where a custom action puts its files (in the danger colour when
// that folder cannot be reached), a built-in action's subtitle, nothing for a custom petal whose
// action the layout no longer holds.
class ActionDetail final : public QLabel
{
    Q_OBJECT
public:
    ActionDetail(const PetalItem& item, const PetalLayout& layout, QWidget* parent = nullptr);

    void setValue(const PetalItem& item, const PetalLayout& layout);
    bool isDanger() const { return m_isDanger; }

    static constexpr double textSize = 11;

    // The text and whether it warns, for an item of a layout.
    struct Content
    {
        QString text;
        bool isDanger = false;
        friend bool operator==(const Content&, const Content&) = default;
    };
    static Content content(const PetalItem& item, const PetalLayout& layout);

private:
    bool m_isDanger = false;
};

} // namespace quorvane
