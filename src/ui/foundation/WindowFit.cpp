#include "ui/foundation/WindowFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace quorvane {

namespace {

// The start of a span of `length` kept within [low, high); a span longer than the range starts at
// `low`.
int startWithin(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

// What the desktop's frame adds around the window on each side.
QMargins frameOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect own = window->geometry();
    return {own.left() - frame.left(), own.top() - frame.top(), frame.right() - own.right(),
            frame.bottom() - own.bottom()};
}

QScreen* screenOf(const QWidget* window)
{
    if (QScreen* screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

WindowFit::WindowFit(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    followScreen();
}

WindowFit* WindowFit::keep(QWidget* window)
{
    if (auto* existing = window->findChild<WindowFit*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowFit(window);
}

QSize WindowFit::room(const QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return {};
    const QMargins frame = frameOf(window);
    return screen->availableGeometry().marginsRemoved(frame).size().expandedTo(QSize(0, 0));
}

QRect WindowFit::inside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame;
    return {QPoint(startWithin(frame.x(), frame.width(), area.left(), area.right() + 1),
                   startWithin(frame.y(), frame.height(), area.top(), area.bottom() + 1)),
            frame.size()};
}

void WindowFit::fit()
{
    if (!m_window->isVisible() || !m_window->isWindow())
        return;
    const QScreen* screen = screenOf(m_window);
    if (!screen)
        return;
    const QSize room = WindowFit::room(m_window);
    if (const QSize capped = m_window->size().boundedTo(room); capped != m_window->size())
        m_window->resize(capped);
    if (!m_placed)
        return;
    const QRect frame = m_window->frameGeometry();
    const QRect moved = inside(frame, screen->availableGeometry());
    if (moved.topLeft() != frame.topLeft())
        m_window->move(moved.topLeft());
}

void WindowFit::followScreen()
{
    QScreen* screen = screenOf(m_window);
    if (screen == m_screen)
        return;
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    if (screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            emit roomChanged();
            fit();
        });
    }
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window->windowHandle()) {
        // On screen: where the window system put it is known (it tells the place before it shows
        // the window), and so is the frame it drew around it, of which Qt tells nothing else: a
        // window placed by us before it had its frame may reach past the area by that frame.
        if (event->type() == QEvent::Expose && !m_exposed && m_window->windowHandle()->isExposed()) {
            m_exposed = true;
            m_placed = true;
            QMetaObject::invokeMethod(this, &WindowFit::refit, Qt::QueuedConnection);
        }
        return false;
    }
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Placed by whoever moved it; otherwise the window system places it as it maps it (inside
        // the area), and where is known once it shows it.
        m_placed = m_window->testAttribute(Qt::WA_Moved);
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
            m_handle = handle;
            handle->installEventFilter(this);
        }
        refit();
        break;
    case QEvent::Hide:
        m_placed = false;
        m_exposed = false;
        break;
    case QEvent::Resize:
        refit();
        break;
    case QEvent::Move:
    case QEvent::WindowActivate:
        // Wherever the move came from: the desktop may carry out late a move asked before it framed
        // the window (a resize asks its place too), which leaves the frame past the area's edge.
        // A move that keeps the window inside stays as it is.
        refit();
        break;
    case QEvent::ScreenChangeInternal:
        followScreen();
        emit roomChanged();
        fit();
        break;
    default:
        break;
    }
    return false;
}

void WindowFit::refit()
{
    // A new frame leaves the window less room (a title bar it did not have when it sized itself),
    // and may reach past the area where the window alone did not.
    if (m_window->isVisible()) {
        if (const QMargins frame = frameOf(m_window); frame != m_frame) {
            m_frame = frame;
            emit roomChanged();
        }
    }
    fit();
}

} // namespace quorvane
