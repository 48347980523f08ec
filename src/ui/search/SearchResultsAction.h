#pragma once

#include "ui/rosette/RosacePetal.h"

#include <QtGlobal>

namespace quorvane {

// One action button of the search results window: a rosette petal and its index in the rosette,
// which the owner gets back when the button is chosen. Identified by `index`.
struct SearchResultsAction
{
    qint64 index = 0;
    RosacePetal petal;

    friend bool operator==(const SearchResultsAction&, const SearchResultsAction&) = default;
};

} // namespace quorvane
