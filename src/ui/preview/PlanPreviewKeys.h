#pragma once

#include "core/Path.h"
#include "platform/desktop/Announcer.h"

#include <QObject>
#include <optional>

class QKeyEvent;

namespace quorvane {

class PlanPreviewModel;

// The keys of a shown plan preview, turned into calls on its model: arrows move the focus (then the
// focused line is announced and Quick Look follows it), Left and Right collapse and expand, Space
// toggles, Return validates, Escape closes Quick Look or the preview, Ctrl+Y opens or closes Quick
// Look. Auto-repeat acts only on Up and Down. The preview's owner feeds it the key presses it
// receives while the preview is shown, and keeps `quickLookOpen` up to date: Quick Look belongs to
// the owner, which these keys ask to show a file or to close. Main thread.
//
// Ctrl+Y is the Y that the layout types or, when the layout types no Latin letter there (Cyrillic,
// Greek…), the key in the place of a US keyboard's Y.
class PlanPreviewKeys final : public QObject
{
    Q_OBJECT
public:
    PlanPreviewKeys(PlanPreviewModel& model, platform::Announcer& announcer, QObject* parent = nullptr);

    // Whether the owner's Quick Look is open; false at creation.
    bool isQuickLookOpen() const { return m_quickLookOpen; }
    void setQuickLookOpen(bool open) { m_quickLookOpen = open; }

    // Handles one key press; false when the key is not one of the preview's. `usKey` is the letter
    // or digit of a US keyboard in the key's place, when known.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                   std::optional<int> usKey = std::nullopt);
    bool handleKey(const QKeyEvent& event);

signals:
    // Show this file in Quick Look (opening it when closed).
    void quickLookRequested(const quorvane::Path& file);
    void quickLookCloseRequested();

private:
    void focusMoved();

    PlanPreviewModel& m_model;
    platform::Announcer& m_announcer;
    bool m_quickLookOpen = false;
};

} // namespace quorvane
