#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QWindow;

namespace quorvane {

namespace platform {
class WindowTranslucency;
}
class PanelHandOver;

// A borderless window that floats above every other one and never becomes the main window: the
// rosette, the preview, the search results, the toasts, the quick look and the command bar each
// live in one. A panel that takes the keyboard becomes the active window when presented; the
// others (toasts, quick look) never take the focus, so the window the user works in keeps it.
//
// Keys reaching a panel that takes the keyboard are routed in this order:
// 1. With Ctrl held: `onKeyDown`; then, when a text field has the focus, the edit action of the key
//    (Ctrl+A, C, V, X, Z, Ctrl+Shift+Z), performed on the field.
// 2. Before the focused widget sees the key: `onKeyDownBeforeField`, unless an input method is
//    composing in the field (its keys, Return and Escape included, are the input method's).
// 3. A key that no widget took: `onKeyDown`.
// A handler answers true when it consumed the key. The handlers start empty and are set once.
// A panel that had the keyboard emits `resignedKey` once it has lost it: to another application, to
// no window of ours, to a window of ours it did not open (the main window the person clicks or
// opens, the first-run window, a dialog of theirs), or to another panel that takes the keyboard,
// unless that panel is shown in its place (PanelHandOver) — a panel that stayed would be left on
// screen with nothing to close it. Lent to what the panel opens itself and gets the keyboard back
// from (its menus, a dialog over it), to a panel that only tells (Quick Look), or on its way to a
// panel just shown, the keyboard is not lost until it moves on from there. The panel decides this
// alone, on every piece of news of either source, whichever comes first: Qt's (this window or
// another of ours activated or deactivated, the focus window changed) and the desktop's
// (`otherApplicationActivated`, which is the only news when a window of ours that had the keyboard
// closes: Qt then tells no change of focus).
class FloatingPanel final : public QWidget
{
    Q_OBJECT
public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    FloatingPanel(bool takesKeyboard, bool hasShadow, const QString& title);
    ~FloatingPanel() override;

    bool takesKeyboard() const { return m_takesKeyboard; }
    bool hasShadow() const { return m_hasShadow; }

    void setOnKeyDown(KeyHandler handler) { m_onKeyDown = std::move(handler); }
    void setOnKeyDownBeforeField(KeyHandler handler) { m_onKeyDownBeforeField = std::move(handler); }

    // The panel's content (owned by the panel from then on; the previous content is deleted), the
    // panel sized to it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // The content goes once the panel is hidden, at once when it already is; a panel that stays on
    // screen until another has the keyboard shows it until then. A content set meanwhile stays.
    void dropContentOnceHidden();

    // The one way a panel is shown: raised above the other windows; made active only when it takes
    // the keyboard and `activate` is true (a preview opened behind a waiting notice is not).
    void present(bool activate = true);
    // Presents the panel in place of `replaced`, another panel of ours, which goes once this one has
    // the keyboard (see PanelHandOver), or at once when this one does not take it.
    void presentInPlaceOf(QWidget* replaced, bool activate = true);
    // A panel that takes the keyboard asks for it back from the window that took it a moment ago
    // (Qt may not have heard of the loss yet, and count the panel active still).
    void takeKeyboardBack();
    // Resizes the panel to its content, keeping its top edge and x (see PanelGeometry).
    void fitToContent();
    // Resizes the panel to its content's width, centred where it was, keeping its bottom edge.
    void refitWidth();

    // Where the desktop does not blend windows (none: it always does), the panel is cut to the
    // shape its content draws, so that what lies around a round or rounded content shows the
    // desktop instead of black; a shadow, half transparent, falls outside the cut.
    void setTranslucency(platform::WindowTranslucency* translucency);
    // How the panel takes the keyboard when presented, and what the desktop is told about it before
    // each show; none: Qt activates it, and the desktop is told nothing.
    void setHandOver(PanelHandOver* handOver) { m_handOver = handOver; }
    // Whether the keyboard is on its way to this panel, shown to take it and not yet there.
    bool awaitsKeyboard() const;
    // Where no window of ours has the keyboard, whether it is lost only once the desktop says that
    // another application's window is active: focus that merely left the panel for the bare
    // desktop (as when it follows the pointer) loses nothing. Where the desktop does not say which
    // window is active (see PanelHandOver), any such loss counts. Off by default.
    void setKeptUntilAnotherApplication(bool kept) { m_keptUntilAnotherApplication = kept; }
    // The desktop says that another application's window became active.
    void otherApplicationActivated() { keyboardMoved(); }

    // The first editable text field of the tree, depth first in child order; labels and read-only
    // fields are skipped.
    static QWidget* firstEditableTextField(QWidget* root);

signals:
    void resignedKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool hasLostKeyboard() const;
    // Whether `window` stands over this panel, opened by it (a dialog of its own).
    bool isOpenedOverThis(const QWindow* window) const;
    void keyboardMoved();
    void dropContent();
    bool routeKey(QWidget* receiver, QKeyEvent* event);
    bool performEditAction(QKeyEvent* event);
    QSize contentFittingSize() const;
    void updateShape();

    bool m_takesKeyboard;
    bool m_hasShadow;
    bool m_composing = false;
    bool m_holdsKeyboard = false; // from its activation until it resigns or is hidden
    bool m_keptUntilAnotherApplication = false;
    KeyHandler m_onKeyDown;
    KeyHandler m_onKeyDownBeforeField;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentToDrop; // the content that goes when the panel is hidden
    QPointer<platform::WindowTranslucency> m_translucency;
    PanelHandOver* m_handOver = nullptr; // outlives the panel
    QTimer m_shapeUpdate;                // one new outline for a burst of repaints
    QElapsedTimer m_shapeBurst;          // since the first repaint of the burst
};

} // namespace quorvane
