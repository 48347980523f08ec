#pragma once

#include "ui/rosette/PetalLayout.h"

#include <QSettings>
#include <QStringList>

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
        notWritten, // the settings could not be written, or what they held could not be kept first
    };

    // The layout to start with, and what of the stored one it leaves out.
    struct Loaded
    {
        PetalLayout layout;
        // Why each stored custom action left out of the layout was, in stored order.
        QStringList leftOutActions;
        // Why "rosace" held bytes that do not read as a layout at all, the built-in layout standing
        // in; empty when they read or when there were none.
        QString unreadable;

        friend bool operator==(const Loaded&, const Loaded&) = default;
    };

    // What save() did.
    struct Saved
    {
        Outcome outcome = Outcome::saved;
        // Where the stored bytes went before they were written over, when they did not read whole;
        // empty when nothing had to be kept.
        QString keptAside;

        friend bool operator==(const Saved&, const Saved&) = default;
    };

    // The layout to start with; writes nothing and never fails. When "rosace" holds bytes: the layout
    // they read as (its custom actions that do not read left out), else the built-in one (the older
    // keys are not consulted then), with the created destinations settled. Otherwise the import of
    // the older keys when they give one, else the built-in layout.
    static Loaded read(const QSettings& settings);
    static PetalLayout load(const QSettings& settings) { return read(settings).layout; }

    // Writes the layout under "rosace", on every call. Bytes that would not read back as a layout
    // (empty bytes from a failed encoding, a layout that breaks an invariant) are never written over
    // the stored ones, which would give the built-in layout at the next start and lose every custom
    // action; the outcome says so and the stored layout stays as it was. Stored bytes that do not
    // read whole are kept in a file beside the settings before they are written over, and nothing is
    // written when they cannot be. The outcome is what reached the file on disk: a settings file that
    // did not read whole when it was opened keeps saying so, whether or not it was written since.
    static Saved save(QSettings& settings, const PetalLayout& layout);
};

} // namespace quorvane
