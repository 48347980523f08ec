#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace quorvane {

namespace platform {
class WindowTranslucency;
}

// A small window over the page that holds one panel beside the control that opened it, on the
// page's surface with the card outline, kept whole inside the screen (on the other side of the
// control when it does not fit on its own, scrolling when the screen is too short). A click outside
// closes it, like Escape; `onDismiss` runs whenever it closes, however it closes, once, and the
// popover deletes itself.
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
    // Places the popover beside its anchor, inside the screen, and shows it.
    void present();
    // Closes it (`onDismiss` runs) and deletes it once the event being handled, which may come from
    // inside it, has returned.
    void dismiss();
    // The same without `onDismiss`: for an owner that is going away.
    void discard();
    // Where the desktop does not blend windows, the popover cuts itself to its rounded outline,
    // whose corners would show black.
    void setTranslucency(platform::WindowTranslucency* translucency);

    static constexpr double gap = 8;
    static constexpr double cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_content;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_anchor;
    Edge m_edge;
    std::function<void()> m_onDismiss;
    QPointer<platform::WindowTranslucency> m_translucency;

    void updateShape();
};

} // namespace quorvane
