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
        encodingFailed,   // the layout holds a value JSON cannot represent
        wouldNotReadBack, // the bytes would not read back as a layout
        notWritten,       // the settings could not be written
    };

    // The layout to start with; writes nothing and never fails. When "rosace" holds bytes: the layout
    // they read as, else the built-in one (the older keys are not consulted then), with the created
    // destinations settled. Otherwise the import of the older keys when they give one, else the
    // built-in layout.
    static PetalLayout load(const QSettings& settings);

    // Writes the layout under "rosace", on every call. A layout whose bytes would not read back (a
    // failed encoding gives empty bytes) is never written over the stored one, so that no custom
    // action is lost at the next start; the outcome says so.
    static Outcome save(QSettings& settings, const PetalLayout& layout);
};

} // namespace quorvane
