#pragma once

#include <QPointer>
#include <Qt>

class QKeyEvent;

namespace quorvane {

class Coordinator;
class PlanPreviewKeys;
class PlanPreviewModel;

// The keyboard of the rosette and of the preview, so that the whole road from the selection to the
// run needs no mouse, and what happens once the preview has lost the keyboard.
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
    void hideQuickLook();

private:
    Coordinator& m_coordinator;
    QPointer<PlanPreviewKeys> m_previewKeys;
};

} // namespace quorvane
