#pragma once

#include "ui/onboarding/DiscMark.h"

namespace quorvane {

// A check mark in the accent text colour on a 24 × 24 disc of the accent tint. Decorative: hidden
// from assistive technologies.
class TintedCheck final : public DiscMark
{
    Q_OBJECT
public:
    explicit TintedCheck(QWidget* parent = nullptr);

    static constexpr int side = 24;
};

} // namespace quorvane
