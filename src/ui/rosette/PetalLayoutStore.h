#pragma once

#include "ui/rosette/PetalLayout.h"

#include <QSettings>

namespace quorvane {

// Where the petal layout lives across launches: the user settings, under "rosace", as the bytes of
// PetalLayout::encoded(). Two older plain-text keys, "ordreDesPetales" and "iconesDesPetales", are
// still read while "rosace" has never been written; they are never written nor removed.
class PetalLayoutStore
{
public:
    static const QString layoutKey;      // "rosace"
    static const QString legacyOrderKey; // "ordreDesPetales"
    static const QString legacyIconsKey; // "iconesDesPetales"

    // Why save() left the stored layout as it was.
    enum class Outcome
    {
        saved,
        unreadable, // the bytes (empty when encoding failed) would not read back as a layout
        notWritten, // the settings could not be written
    };

    // The layout to start with; writes nothing and never fails. When "rosace" holds bytes: the layout
    // they read as, else the built-in one (the older keys are not consulted then), with the created
    // destinations settled. Otherwise the import of the older keys when they give one, else the
    // built-in layout.
    static PetalLayout load(const QSettings& settings);

    // Writes the layout under "rosace", on every call. Bytes that would not read back as a layout
    // (empty bytes from a failed encoding, a layout that breaks an invariant) are never written over
    // the stored ones, which would give the built-in layout at the next start and lose every custom
    // action; the outcome says so and the stored layout stays as it was.
    static Outcome save(QSettings& settings, const PetalLayout& layout);
};

} // namespace quorvane
