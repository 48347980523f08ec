#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWidget;
class QWindow;

namespace quorvane {

// Keeps a window of ours inside the area of its screen that windows may use (the screen without the
// desktop's panels), wherever we place or size it. A window larger than the area is made as small as
// its minimum size allows; once the window is on screen where it was put (by us, or by the window
// system for a window nobody placed), each time we move it or change its size, it gets a new frame
// from the desktop, it changes screen or that area changes, its frame is moved up and left (down and
// right when it begins before the area) as little as puts it inside.
//
// What the person or the window manager does to the window is left as it is: a window dragged partly
// past the area's edge or across two screens stays there, and a maximised window is the window
// manager's to size and to give back. A move or a size the window system reports is taken as ours
// only when it is one we asked (a desktop may carry one out late, after it framed the window);
// anything else is theirs, and the window stays as it is until we place or size it again. A change of
// the area still keeps inside it a window that stood inside it.
//
// A window that sets its own height (a dialog fitted to its content) asks `room` for the most it
// may take and sizes itself again on `roomChanged`; its content scrolls past that room, its buttons
// kept outside the scroll.
class WindowFit final : public QObject
{
    Q_OBJECT
public:
    // The keeper of `window`, a top-level window, made on the first call and owned by the window.
    static WindowFit* keep(QWidget* window);

    // The largest size `window` may take, without the frame the desktop draws around it, on the
    // available area of its screen; an invalid size where it has no screen.
    static QSize room(const QWidget* window);

    // `frame` moved as little as puts it inside `area`; a frame larger than the area starts at the
    // area's top or left edge.
    static QRect inside(const QRect& frame, const QRect& area);

signals:
    // The room of the window changed: its screen, that screen's available area or its frame.
    void roomChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowFit(QWidget* window);
    void followScreen();
    void areaChanged();
    void remember(const QRect& asked);
    bool standsWhereWeAsked() const;
    void geometryChanged(const QEvent* event);
    void refit();
    void fit();

    QWidget* m_window;
    QPointer<QScreen> m_screen;
    QPointer<QWindow> m_handle;
    QMargins m_frame;
    // The available area of the screen when the window was last fitted to it.
    QRect m_area;
    // Whether the window stands where it was put: a window nobody placed is placed by the window
    // system as it maps it, and where it stands is known only once it is exposed.
    bool m_placed = false;
    // Whether the window was on screen since it was last shown.
    bool m_exposed = false;
    // Whether a refit waits for the rest of what the window system reported.
    bool m_refitQueued = false;
    // The places and sizes we asked since the window was shown, the latest last (a few only), and
    // where the window system mapped it.
    QList<QRect> m_asked;
};

} // namespace quorvane
