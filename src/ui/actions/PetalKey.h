#pragma once

#include "ui/foundation/KeyCap.h"

namespace quorvane {

// The key cap of a petal's number: the digit that chooses the petal in the radial menu, as a
// localized integer. Hidden from accessibility like every key cap (the tile's value carries it).
class PetalKey final : public KeyCap
{
    Q_OBJECT
public:
    explicit PetalKey(int number, QWidget* parent = nullptr);

    int number() const { return m_number; }
    void setNumber(int number);

private:
    int m_number;
};

} // namespace quorvane
