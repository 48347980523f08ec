#pragma once

#include "core/Path.h"
#include "platform/desktop/Announcer.h"

#include <Qt>
#include <functional>
#include <optional>

namespace quorvane {

class PlanPreviewModel;

// The keys of a shown plan preview, turned into calls on its model: arrows move the focus (then the
// focused line is announced and Quick Look follows it), Left and Right collapse and expand, Space
// toggles, Return validates, Escape closes Quick Look or the preview, Ctrl+Y opens or closes Quick
// Look. Auto-repeat acts only on Up and Down. The preview's owner feeds it the key presses it
// receives while the preview is shown. Main thread.
class PlanPreviewKeys
{
public:
    PlanPreviewKeys(PlanPreviewModel& model, platform::Announcer& announcer);

    // Quick Look, owned by the application shell; each starts as a no-op (and closed).
    std::function<bool()> isQuickLookOpen = [] { return false; };
    std::function<void(const Path&)> showInQuickLook = [](const Path&) {};
    std::function<void()> closeQuickLook = [] {};

    // Handles one key press; false when the key is not one of the preview's.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

private:
    void focusMoved();

    PlanPreviewModel& m_model;
    platform::Announcer& m_announcer;
};

} // namespace quorvane
