#pragma once

#include "ui/rosette/PetalColor.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace quorvane {

struct PetalItem;
struct PetalLayout;

// One petal or sub-petal as the rosette draws it. Only `isEnabled` changes once the petal is built.
struct RosacePetal
{
    QString label;                   // the petal's title
    QString symbol;                  // symbol name, always set (also when an emoji is shown)
    std::optional<QString> emoji;    // shown instead of the symbol when set
    std::optional<PetalColor> color; // none: the neutral look
    std::optional<QString> detail;   // second line while enabled
    QString unavailableReason;       // second line while disabled
    bool isEnabled = false;          // whether the petal can be chosen now

    // The petal of a layout item: the layout's title and detail, its icon (an emoji keeps the item's
    // default symbol beside it), its colour, and the given reason or else the layout's. The actions
    // of a later version ("Par sujet", "Comme d'habitude") are always disabled with the layout's
    // reason, whatever is given.
    static RosacePetal fromItem(const PetalItem& item, const PetalLayout& layout, bool isEnabled,
                                const std::optional<QString>& unavailableReason = std::nullopt);

    // "Rien à proposer ici", localized when first read.
    static QString defaultUnavailableReason();

    friend bool operator==(const RosacePetal&, const RosacePetal&) = default;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::RosacePetal)
