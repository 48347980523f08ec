#pragma once

#include "core/FileFilter.h"
#include "core/Path.h"
#include "core/TextRules.h"
#include "ui/rosette/PetalIcon.h"

#include <QUuid>
#include <optional>

namespace quorvane {

// A custom action being prepared before the custom-action form opens: from a ready-made action, the
// "Créer une action" card or a phrase typed in the command bar. Every draft has a fresh id.
struct ActionDraft
{
    QUuid id;
    QString name;
    FileFilter filter;
    std::optional<Path> destination; // none: no folder chosen yet
    std::optional<PetalIcon> icon;   // none: the default icon

    // A draft with a fresh random id.
    static ActionDraft make(const QString& name, const FileFilter& filter,
                            const std::optional<Path>& destination, const std::optional<PetalIcon>& icon)
    {
        return {QUuid::createUuid(), name, filter, destination, icon};
    }

    // Field by field; names compare under canonical equivalence (a composed "é" equals "e" and a
    // combining accent), icons by kind and text.
    friend bool operator==(const ActionDraft& a, const ActionDraft& b)
    {
        return a.id == b.id && text::canonicallyEqual(a.name, b.name) && a.filter == b.filter &&
               a.destination == b.destination && a.icon == b.icon;
    }
};

} // namespace quorvane
