#pragma once

#include "ui/actions/ActionForm.h"
#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <functional>

namespace quorvane {

namespace platform {
class WindowTranslucency;
}

// What the custom action forms of the editor ask of the desktop, and how they are shown: as a
// sheet of the editor's window, one at a time per owner, deleted once closed.
struct ActionFormServices
{
    ActionForm::FolderChooser chooseFolder; // none: the desktop's folder dialog
    std::function<void()> openEmojiChooser; // none: no emoji chooser button
    // Whether the desktop blends the popovers' rounded corners; none: it does.
    platform::WindowTranslucency* translucency = nullptr;

    // Opens the form over `owner`'s window; `onClosed` runs once it has closed, saved or not.
    ActionForm* present(QWidget* owner, const std::optional<CustomAction>& original,
                        const std::optional<PetalIcon>& icon, const std::optional<ActionDraft>& draft,
                        ActionForm::SaveCallback onSave, std::function<void()> onClosed = {}) const;
    // The form that edits the custom action of `item` with the icon the layout stores for it; none
    // when the layout no longer holds the action. Saving hands `apply` the edit that updates it.
    ActionForm* presentEdit(QWidget* owner, const PetalItem& item, const PetalLayout& layout,
                            std::function<void(const std::function<void(PetalLayout&)>&)> apply) const;
};

} // namespace quorvane
