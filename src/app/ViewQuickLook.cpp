/*
 * Shows a file in the QuickLookView passed in, or in a new parentless one when current is null or
 * another widget, which is not deleted here.
 */
#include "app/ViewQuickLook.h"

#include "ui/quicklook/QuickLookView.h"

namespace quorvane {

QWidget* ViewQuickLook::show(QWidget* current, const Path& file)
{
    auto* view = qobject_cast<QuickLookView*>(current);
    if (!view)
        view = new QuickLookView;
    view->showFile(file);
    return view;
}

void ViewQuickLook::clear(QWidget* current)
{
    if (auto* view = qobject_cast<QuickLookView*>(current))
        view->clear();
}

} // namespace quorvane
