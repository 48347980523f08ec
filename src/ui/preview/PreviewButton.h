#pragma once

#include <QAbstractButton>
#include <functional>

namespace quorvane {

// A plain button of the plan preview: it draws only its label (subclasses paint it), never takes
// the keyboard focus (the preview's keys go through its model) and runs `action` when clicked. It
// is one accessible element whose children are hidden, with a value and a hint of its own; a toggle
// is announced as a check box.
class PreviewButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PreviewButton(QWidget* parent = nullptr);

    std::function<void()> action = [] {};

    QString accessibleValue;
    bool isToggle = false;
    bool toggleIsOn = false; // the state a toggle announces

    // Makes screen readers see preview buttons as described above; called once by the preview.
    static void installAccessibility();
};

} // namespace quorvane
