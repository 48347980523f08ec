#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quorvane {

// A small window over the page that holds one panel beside the control that opened it, on the
// page's surface with the card outline. A click outside closes it, like Escape; `onDismiss` runs
// whenever it closes, however it closes, once.
class Popover final : public QWidget
{
    Q_OBJECT
public:
    enum class Edge
    {
        trailing, // to the right of the anchor, centred on it
        bottom    // below the anchor, left-aligned with it
    };

    Popover(QWidget* content, QWidget* anchor, Edge edge, std::function<void()> onDismiss);

    QWidget* content() const { return m_content; }
    // Places the popover beside its anchor and shows it.
    void present();
    // Closes it (`onDismiss` runs) and deletes it once the event being handled, which may come from
    // inside it, has returned.
    void dismiss();
    // The same without `onDismiss`: for an owner that is going away.
    void discard();

    static constexpr double gap = 8;
    static constexpr double cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_content;
    QPointer<QWidget> m_anchor;
    Edge m_edge;
    std::function<void()> m_onDismiss;
};

} // namespace quorvane
