#pragma once

#include "core/FileFilter.h"
#include "core/Path.h"
#include "ui/rosette/ActionDraft.h"

#include <QList>
#include <QString>

namespace quorvane {

// A ready-made custom action offered in the actions editor next to the built-in actions. Picking one
// creates nothing yet: it opens the custom-action form on a draft made from it.
struct ActionTemplate
{
    QString name; // localized; also its identity
    FileFilter filter;
    Path destination; // need not exist
    QString symbol;

    QString id() const { return name; }

    // The five templates, built once on first use with the language active then: "Captures d'écran",
    // "Photos", "Vidéos", "Documents", "Factures". Their folders come from the user's XDG folders
    // (Pictures, Videos, Documents).
    static const QList<ActionTemplate>& all();
    // The five templates from the user's folders as they are now. A folder the desktop turned off
    // gives way to the folder of the home folder named after its category ("Images", "Vidéos",
    // "Documents").
    static QList<ActionTemplate> fromUserFolders();

    // The line under the template: "Vers <folder>", or "« <words> » dans le nom, vers <folder>" when
    // the filter looks for words in the name. The folder is the destination's name as the file
    // manager shows it.
    QString detail() const;

    // A draft with a fresh id, the template's name, filter and destination, and its symbol as icon.
    ActionDraft draft() const;

    friend bool operator==(const ActionTemplate&, const ActionTemplate&) = default;
};

} // namespace quorvane
