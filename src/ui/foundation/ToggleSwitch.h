#pragma once

#include "ui/foundation/ColorToken.h"

#include <QAbstractButton>

namespace quorvane {

// An on/off switch: a pill 32 × 18 px whose knob slides right when on; the track takes the accent
// tint when on and the muted fill when off. Its accessible name is the setting it turns (the label
// is not drawn). A click or Space flips it and emits `toggled`; the owner then hands back the value
// it keeps with `setChecked`.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(32, 18); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
