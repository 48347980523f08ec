/*
 * Opens the action form as a window-modal sheet tied to its owner's lifetime; editing goes through
 * the same opening path, with a save callback that wraps the result in a layout edit for `apply`
 * to run.
 */
#include "ui/actions/ActionFormServices.h"

namespace quorvane {

ActionForm* ActionFormServices::present(QWidget* owner, const std::optional<CustomAction>& original,
                                        const std::optional<PetalIcon>& icon,
                                        const std::optional<ActionDraft>& draft,
                                        ActionForm::SaveCallback onSave, std::function<void()> onClosed) const
{
    auto* form = new ActionForm(original, icon, draft, std::move(onSave), chooseFolder, openEmojiChooser,
                                owner ? owner->window() : nullptr);
    // Closing deletes the form, so a caller that keeps the returned pointer needs a QPointer or
    // must drop it in `onClosed`.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::WindowModal);
    // Its callbacks reach the owner: it goes with it.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, form, &QObject::deleteLater);
    if (onClosed)
        QObject::connect(form, &QDialog::finished, form, [onClosed = std::move(onClosed)] { onClosed(); });
    // Returns at once, without waiting for the user: the result arrives only through the callbacks
    // connected above.
    form->open();
    return form;
}

ActionForm*
ActionFormServices::presentEdit(QWidget* owner, const PetalItem& item, const PetalLayout& layout,
                                std::function<void(const std::function<void(PetalLayout&)>&)> apply) const
{
    const auto id = item.customActionId();
    const std::optional<CustomAction> action = id ? layout.customAction(*id) : std::nullopt;
    if (!action)
        return nullptr;
    const std::optional<PetalIcon> icon =
        layout.icons.contains(item) ? std::optional<PetalIcon>(layout.icons.value(item)) : std::nullopt;
    return present(
        owner, action, icon, std::nullopt,
        [apply = std::move(apply)](const CustomAction& edited, const std::optional<PetalIcon>& icon) {
            // Copies, because both parameters are references that need only last for this call,
            // while `apply` may run the edit later.
            apply([edited, icon](PetalLayout& l) { l.updateCustomAction(edited, icon); });
        });
}

} // namespace quorvane
