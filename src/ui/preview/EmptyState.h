#pragma once

#include "ui/foundation/EmptyMessage.h"

#include <QWidget>

namespace quorvane {

// What the list shows for a plan without operations, 172 high: the message's symbol (a check mark
// when it names none), its title and its detail on at most two lines, centred.
class EmptyState final : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(const EmptyMessage& message, QWidget* parent = nullptr);

    static constexpr int lineHeight = 172;
    static QString symbolName(const EmptyMessage& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EmptyMessage m_message;
};

} // namespace quorvane
