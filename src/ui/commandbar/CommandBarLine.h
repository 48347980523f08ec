#pragma once

#include <QWidget>
#include <functional>

namespace quorvane {

// What the lines of the command bar's list share: a plain line without chrome that draws the
// selection fill (a rectangle with 8 px corners) when it is the model's choice, hands the pointer
// entering it, its clicks and double clicks to closures, and is one accessible button whose
// default action is `press`. A line keeps no state of its own beyond what it is given to draw; it
// never takes the keyboard focus (the bar's keys go through the model).
class CommandBarLine : public QWidget
{
    Q_OBJECT
public:
    explicit CommandBarLine(QWidget* parent = nullptr);

    std::function<void()> hover = [] {};
    std::function<void()> click = [] {};
    std::function<void()> doubleClick = [] {};
    // The accessible default action.
    std::function<void()> press = [] {};

    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen);

    static constexpr double cornerRadius = 8;
    static constexpr double horizontalPadding = 8;
    static constexpr double spacing = 12;
    static constexpr double symbolSide = 16;

    // Makes screen readers see the lines as described above.
    static void installAccessibility();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The selection fill when chosen.
    void paintBackground(QPainter& painter) const;

private:
    bool m_chosen = false;
    bool m_pressed = false;
};

} // namespace quorvane
