#pragma once

#include "platform/desktop/Announcer.h"

#include <QPointer>

class QLabel;

namespace quorvane::platform {

// The desktop's announcer: an off-screen label whose accessible name becomes the sentence, followed
// by an alert event that AT-SPI screen readers speak. Without a screen reader nothing happens.
class AlertAnnouncer final : public Announcer
{
public:
    AlertAnnouncer();
    ~AlertAnnouncer() override;

    void announce(const QString& text, Priority priority = Priority::high) override;

    // The sentence last announced (empty before the first).
    QString lastText() const;

private:
    QPointer<QLabel> m_label;
};

} // namespace quorvane::platform
