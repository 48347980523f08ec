#pragma once

#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QAbstractButton>
#include <functional>

namespace quorvane {

// One numbered row of "Remplacer quel pétale ?": the petal's number, its icon and its title; the
// whole row is the button, raised under the pointer.
class ReplacePetalRow final : public QAbstractButton
{
    Q_OBJECT
public:
    ReplacePetalRow(int number, const PetalItem& petal, const PetalLayout& layout,
                    std::function<void()> action, QWidget* parent = nullptr);

    int number() const { return m_number; }
    const PetalItem& petal() const { return m_petal; }
    bool isHovered() const { return m_isHovered; }

    // "Pétale <n>, <title>".
    static QString accessibleLabel(int number, const QString& title);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_number;
    PetalItem m_petal;
    PetalLayout m_layout;
    bool m_isHovered = false;
};

} // namespace quorvane
