#pragma once

#include <QPointer>
#include <Qt>

class QKeyEvent;

namespace quorvane {

class Coordinator;
class PlanPreviewKeys;
class PlanPreviewModel;

// The keyboard of the rosette and of the preview, so that the whole road from the selection to the
// run needs no mouse, and what happens when the preview stops being the active window.
//
// Rosette: a held key acts once; Ctrl keys are the panel's; Return takes the highlighted petal or
// format, Backspace (or Delete) closes the format sub-ring, Escape closes the rosette, the arrows
// move the highlight and the digits 1 to 8 (main row or keypad, found by their place on the
// keyboard) choose a petal, even with Alt held; Space opens the command bar, and a letter typed
// without Ctrl or Alt opens it with that letter. Preview: the keys of PlanPreviewKeys, with a held
// key other than Up and Down swallowed.
//
// Main thread.
class RosaceKeys
{
public:
    explicit RosaceKeys(Coordinator& coordinator);
    ~RosaceKeys();

    bool handleRosaceKey(const QKeyEvent& event);
    bool handlePreviewKey(const QKeyEvent& event);
    // The preview just shown gets its keys.
    void previewShown(PlanPreviewModel& preview);
    // Shows the focused file of the preview in Quick Look, or closes Quick Look when it shows.
    void toggleQuickLook();
    // Closes the open preview without showing the rosette again; the analysis stops.
    void previewLostKey();
    // The preview panel lost the keyboard. The preview closes when another window really became
    // active: one of ours at once, another application's when the desktop says so. Keyboard focus
    // that merely left the panel (focus following the pointer onto the bare desktop) closes nothing.
    // Where the desktop does not say which window is active, any loss of the keyboard closes it.
    void previewResigned();
    // Another application became active: the preview closes unless it has the keyboard.
    void otherApplicationActivated();
    void hideQuickLook();

private:
    Coordinator& m_coordinator;
    QPointer<PlanPreviewKeys> m_previewKeys;
};

} // namespace quorvane
