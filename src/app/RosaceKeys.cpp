/*
 * Turns the key events of the rosette and of the preview into calls on the Coordinator, the
 * rosette's model and the preview's own key handler. The two handlers answer whether the key was
 * consumed. previewShown has to run before handlePreviewKey can consume anything, since it makes
 * the object the latter forwards to. Whether a panel shows is asked of the Coordinator at each
 * call rather than remembered here.
 */
#include "app/RosaceKeys.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/SilentAnnouncer.h"
#include "ui/preview/PlanPreviewKeys.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosaceView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace quorvane {

RosaceKeys::RosaceKeys(Coordinator& coordinator)
    : m_coordinator(coordinator)
{
}

RosaceKeys::~RosaceKeys() = default;

bool RosaceKeys::handleRosaceKey(const QKeyEvent& event)
{
    Coordinator& c = m_coordinator;
    RosaceModel& rosace = *c.rosace();
    if (event.isAutoRepeat())
        return true;
    const Qt::KeyboardModifiers held = event.modifiers();
    if (held & Qt::ControlModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Escape:
        c.closePanels(false);
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // With no sub-ring there is nothing to go back from, so the key is reported as not
        // handled.
        if (!rosace.subRing())
            return false;
        rosace.setSubRing(std::nullopt);
        c.setPendingConversion(std::nullopt);
        return true;
    case Qt::Key_Space:
        c.openBar(QString());
        return true;
    default:
        break;
    }
    if (RosaceView::handleKey(rosace, event.key(), event.nativeScanCode()))
        return true;
    // A letter typed alone starts the command bar's text.
    const QString text = event.text();
    if (!(held & Qt::AltModifier) && text.size() == 1 && text.at(0).isLetter()) {
        c.openBar(text);
        return true;
    }
    return false;
}

void RosaceKeys::previewShown(PlanPreviewModel& preview)
{
    Coordinator& c = m_coordinator;
    platform::Announcer* announcer = c.announcer();
    // The preview is the handler's parent: deleting the preview deletes the handler, and the
    // QPointer then reads null, which handlePreviewKey tests.
    m_previewKeys =
        new PlanPreviewKeys(preview, announcer ? *announcer : SilentAnnouncer::shared(), &preview);
    QObject::connect(m_previewKeys, &PlanPreviewKeys::quickLookCloseRequested, &c,
                     [this] { hideQuickLook(); });
    QObject::connect(m_previewKeys, &PlanPreviewKeys::quickLookRequested, &c,
                     [&c](const Path& file) { c.showQuickLook(file, c.previewPanel()); });
}

bool RosaceKeys::handlePreviewKey(const QKeyEvent& event)
{
    Coordinator& c = m_coordinator;
    if (!c.preview() || !m_previewKeys)
        return false;
    const bool movesFocus = event.key() == Qt::Key_Down || event.key() == Qt::Key_Up;
    if (event.isAutoRepeat() && !movesFocus)
        return true;
    // Told before each key, because toggleQuickLook and previewLostKey also change that panel
    // without going through the handler.
    m_previewKeys->setQuickLookOpen(c.quickLookPanel()->isVisible());
    return m_previewKeys->handleKey(event);
}

void RosaceKeys::toggleQuickLook()
{
    Coordinator& c = m_coordinator;
    if (c.quickLookPanel()->isVisible()) {
        hideQuickLook();
        return;
    }
    if (c.preview())
        if (const std::optional<Path> file = c.preview()->focusedFile())
            c.showQuickLook(*file, c.previewPanel());
}

void RosaceKeys::hideQuickLook()
{
    m_coordinator.hideQuickLook();
}

void RosaceKeys::previewLostKey()
{
    Coordinator& c = m_coordinator;
    if (!c.preview())
        return;
    if (c.analysis())
        c.analysis()->cancel();
    hideQuickLook();
    c.previewPanel()->hide();
    c.previewPanel()->setContent(nullptr);
    // The pointer is kept aside before the Coordinator forgets the preview. deleteLater leaves the
    // object alive until control is back in the event loop, so code of the preview still on the
    // call stack can finish.
    PlanPreviewModel* closed = c.preview();
    c.setPreview(nullptr);
    closed->deleteLater();
}

} // namespace quorvane
