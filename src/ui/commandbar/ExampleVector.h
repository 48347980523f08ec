#pragma once

#include "ui/foundation/PetalAction.h"

#include <QList>

namespace quorvane {

// The unit vector of one example phrase of an action.
struct ExampleVector
{
    PetalAction action;
    QList<float> vector;

    bool operator==(const ExampleVector&) const = default;
};

} // namespace quorvane
