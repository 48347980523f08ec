#include "ui/foundation/WindowFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(fitLog, "quorvane.fenetres", QtWarningMsg)

// How many of the places and sizes we asked are remembered: a desktop carries out what it is asked in
// a moment, late at most by the few requests made as a window opens.
constexpr qsizetype askedKept = 8;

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

// Where the window system has the window's frame. The window's own idea of its place may not have
// heard yet of the place the window system gave it: what it shows on screen may come first.
QRect frameOnScreen(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle())
        return handle->frameGeometry();
    return window->frameGeometry();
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
    // Maximised, full screen or minimised, the window is the window manager's to size and to give
    // back as it was.
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen* screen = screenOf(m_window);
    if (!screen)
        return;
    m_area = screen->availableGeometry();
    const QSize room = WindowFit::room(m_window);
    if (const QSize capped = m_window->size().boundedTo(room); capped != m_window->size())
        m_window->resize(capped);
    if (!m_placed)
        return;
    const QRect frame = frameOnScreen(m_window);
    const QRect moved = inside(frame, m_area);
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
        connect(screen, &QScreen::availableGeometryChanged, this, &WindowFit::areaChanged);
    }
}

void WindowFit::areaChanged()
{
    // The desktop's panels changed, not the window: one that stood inside the area stays inside the
    // new one, wherever it was put; one the person left past its edge stays there.
    const bool stoodInside = m_area.contains(frameOnScreen(m_window));
    emit roomChanged();
    if (stoodInside || standsWhereWeAsked())
        fit();
}

void WindowFit::remember(const QRect& asked)
{
    m_asked.removeAll(asked);
    m_asked.append(asked);
    if (m_asked.size() > askedKept)
        m_asked.removeFirst();
}

bool WindowFit::standsWhereWeAsked() const
{
    // Until the window is on screen, the window system puts it where it maps it, which is ours too.
    if (!m_exposed || !m_handle)
        return true;
    // Where the window system has it, which it may not have reported yet.
    const QRect standing = m_handle->geometry();
    const bool asked = m_asked.contains(standing);
    qCDebug(fitLog) << m_window << "stands at" << standing
                    << (asked ? "as we asked" : "where someone else put it");
    return asked;
}

void WindowFit::geometryChanged(const QEvent* event)
{
    if (!event->spontaneous()) {
        // Moved or sized by us: where we asked the window system to put it, and where it says it
        // puts it as we ask (a platform may keep a window on its screen).
        remember(m_window->geometry());
        if (m_handle)
            remember(m_handle->geometry());
        refit();
        return;
    }
    // Reported by the window system, a place and a size one after the other (the size first, the
    // window still at its former place): what we asked, carried out (late, maybe), is fitted once
    // both are known.
    if (!m_refitQueued) {
        m_refitQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_refitQueued = false;
                refit();
            },
            Qt::QueuedConnection);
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
            // Where the window system mapped it, as ours as a place we asked.
            remember(m_window->windowHandle()->geometry());
            QMetaObject::invokeMethod(this, &WindowFit::refit, Qt::QueuedConnection);
        }
        return false;
    }
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Shown by us (the window system shows it again after it minimised it, as it was).
        if (event->spontaneous())
            break;
        // Placed by whoever moved it; otherwise the window system places it as it maps it (inside
        // the area), and where is known once it shows it.
        m_placed = m_window->testAttribute(Qt::WA_Moved);
        m_asked = {m_window->geometry()};
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
            m_handle = handle;
            handle->installEventFilter(this);
        }
        refit();
        break;
    case QEvent::Hide:
        if (event->spontaneous())
            break;
        m_placed = false;
        m_exposed = false;
        m_asked.clear();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_window->isVisible())
            geometryChanged(event);
        break;
    case QEvent::WindowActivate:
        // The frame the desktop draws may arrive after the window is on screen.
        refit();
        break;
    case QEvent::ScreenChangeInternal:
        // Taken to another screen by us or as its screen went; dragged there, it stays as it is.
        followScreen();
        emit roomChanged();
        if (standsWhereWeAsked())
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
    // Moved or sized by anyone else, it stays as they left it.
    if (standsWhereWeAsked())
        fit();
}

} // namespace quorvane
