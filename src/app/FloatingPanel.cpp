#include "app/FloatingPanel.h"

#include "app/EditAction.h"
#include "app/PanelGeometry.h"
#include "app/PanelHandOver.h"
#include "platform/PanelWindows.h"
#include "platform/WindowTranslucency.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cmath>

namespace quorvane {

namespace {

// How long a panel's content takes to reach its shape once shown (the rosette's entrance).
constexpr std::chrono::milliseconds entranceDuration{300};
// How long repaints in a row may put off the outline that follows them.
constexpr std::chrono::milliseconds longestShapeWait{100};

bool isTextField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

bool isEditable(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

bool isModifierAlone(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// The panel of ours in `window`; none for another window.
const FloatingPanel* panelIn(const QWindow* window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* widget : windows) {
        if (widget->windowHandle() == window)
            return qobject_cast<const FloatingPanel*>(widget);
    }
    return nullptr;
}

// The panel of ours that takes the keyboard in `window`; none for another window.
const FloatingPanel* workingPanelIn(const QWindow* window)
{
    const FloatingPanel* panel = panelIn(window);
    return panel && panel->takesKeyboard() ? panel : nullptr;
}

// The panel of ours in `window` that never takes the keyboard; none for another window.
const FloatingPanel* tellingPanelIn(const QWindow* window)
{
    const FloatingPanel* panel = panelIn(window);
    return panel && !panel->takesKeyboard() ? panel : nullptr;
}

} // namespace

FloatingPanel::FloatingPanel(bool takesKeyboard, bool hasShadow, const QString& title)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           (hasShadow ? Qt::WindowFlags() : Qt::NoDropShadowWindowHint) |
                           (takesKeyboard ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus))
    , m_takesKeyboard(takesKeyboard)
    , m_hasShadow(hasShadow)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, !takesKeyboard);
    // Hidden, never destroyed by closing: a panel is shown again and again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(1, 1);
    m_shapeUpdate.setSingleShot(true);
    m_shapeUpdate.setInterval(16);
    connect(&m_shapeUpdate, &QTimer::timeout, this, &FloatingPanel::updateShape);
    if (takesKeyboard) {
        qApp->installEventFilter(this);
        // Lent to another window of ours, the keyboard may move on from there.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &FloatingPanel::keyboardMoved);
    }
}

FloatingPanel::~FloatingPanel() = default;

void FloatingPanel::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    const QSize size = contentFittingSize();
    resize(size);
    content->setGeometry(0, 0, size.width(), size.height());
    content->show();
}

void FloatingPanel::dropContentOnceHidden()
{
    m_contentToDrop = m_content;
    if (!isVisible())
        dropContent();
}

void FloatingPanel::dropContent()
{
    // The content may be what asked for this, in one of its own events: it goes once they are over.
    if (QWidget* content = m_contentToDrop.data(); content && content == m_content) {
        m_content = nullptr;
        content->hide();
        content->deleteLater();
    }
    m_contentToDrop = nullptr;
}

void FloatingPanel::present(bool activate)
{
    presentInPlaceOf(nullptr, activate);
}

void FloatingPanel::presentInPlaceOf(QWidget* replaced, bool activate)
{
    show();
    raise();
    if (m_takesKeyboard && activate && m_handOver) {
        m_handOver->handTo(this, replaced);
    } else {
        if (m_takesKeyboard && activate)
            activateWindow();
        if (replaced && replaced != this)
            replaced->hide();
    }
    updateShape();
    if (m_translucency)
        QTimer::singleShot(entranceDuration, this, &FloatingPanel::updateShape);
}

void FloatingPanel::takeKeyboardBack()
{
    if (!m_takesKeyboard || !isVisible())
        return;
    raise();
    if (m_handOver)
        m_handOver->handBack(this);
    else
        activateWindow();
}

void FloatingPanel::setTranslucency(platform::WindowTranslucency* translucency)
{
    if (m_translucency == translucency)
        return;
    if (m_translucency)
        disconnect(m_translucency, nullptr, this, nullptr);
    m_translucency = translucency;
    if (translucency)
        connect(translucency, &platform::WindowTranslucency::changed, this, &FloatingPanel::updateShape);
    updateShape();
}

void FloatingPanel::updateShape()
{
    if (!m_translucency || m_translucency->isAvailable() || !m_content) {
        clearMask();
        return;
    }
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_content->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Pixels at least half opaque are kept: soft shadows and antialiased fringes go.
    QRegion shape(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
    // An empty mask would mean no mask at all: a content not drawn yet keeps one pixel.
    if (shape.isEmpty())
        shape = QRegion(0, 0, 1, 1);
    // The same mask again would start over without end: a new cut repaints, which comes back here.
    if (shape == mask())
        return;
    setMask(shape);
    // What the former cut left out was never painted: an X server without a compositor would show
    // it black within the new outline.
    update();
}

QSize FloatingPanel::contentFittingSize() const
{
    if (!m_content)
        return {};
    if (m_content->layout())
        m_content->layout()->activate();
    // Fitting sizes are rounded up to a whole pixel; widget sizes already are. Content without a
    // layout or a hint of its own keeps its size, within its own limits.
    QSize size = m_content->sizeHint();
    if (!size.isValid())
        size = m_content->size();
    if (const QSize least = m_content->minimumSizeHint(); least.isValid())
        size = size.expandedTo(least);
    return size.expandedTo(m_content->minimumSize())
        .boundedTo(m_content->maximumSize())
        .expandedTo(QSize(1, 1));
}

void FloatingPanel::fitToContent()
{
    if (!m_content)
        return;
    std::optional<QRect> available;
    if (QScreen* onScreen = screen(); onScreen && isVisible())
        available = onScreen->availableGeometry();
    setGeometry(PanelGeometry::fittedToContent(geometry(), contentFittingSize(), available));
    update();
}

void FloatingPanel::refitWidth()
{
    if (!m_content)
        return;
    setGeometry(PanelGeometry::refittedWidth(geometry(), contentFittingSize().width()));
    update();
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    updateShape();
}

QWidget* FloatingPanel::firstEditableTextField(QWidget* root)
{
    if (!root)
        return nullptr;
    if (isTextField(root))
        return isEditable(root) ? root : nullptr;
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            if (QWidget* found = firstEditableTextField(widget))
                return found;
    }
    return nullptr;
}

bool FloatingPanel::awaitsKeyboard() const
{
    return m_handOver && m_handOver->awaited() == this;
}

bool FloatingPanel::isOpenedOverThis(const QWindow* window) const
{
    for (const QWindow* over = window ? window->transientParent() : nullptr; over;
         over = over->transientParent()) {
        if (over == windowHandle())
            return true;
    }
    return false;
}

bool FloatingPanel::hasLostKeyboard() const
{
    if (!m_holdsKeyboard || !isVisible() || QApplication::activeWindow() == this)
        return false;
    // A menu of ours has the keyboard while it is open, and may be the focus window before Qt
    // counts it open, or still after it closed, before the keyboard comes back.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (QApplication::activePopupWidget() || (focus && focus->type() == Qt::Popup))
        return false;
    if (focus && focus != windowHandle() && focus->isVisible()) {
        // Lent to a window this panel opened over itself, which gives the keyboard back to it, or to
        // a panel that only tells (Quick Look, a toast): nothing was lost.
        if (isOpenedOverThis(focus) || tellingPanelIn(focus))
            return false;
        // Another panel that takes the keyboard has it for good, but for one shown in place of this
        // one, which goes once the keyboard is there.
        if (const FloatingPanel* taker = workingPanelIn(focus))
            return !(m_handOver && m_handOver->replaces(taker, this));
        // Any other window of ours (the main window the person clicked or opened, the first-run
        // window, a dialog of theirs) took it as another application's would; while the keyboard is
        // on its way to a panel of ours, the desktop may focus one of them in between.
        return !(m_handOver && m_handOver->awaited());
    }
    // No window of ours on screen has it: on its way to a panel of ours (this one taking it back
    // included), nothing is lost yet.
    if (m_handOver && m_handOver->awaited())
        return false;
    if (m_keptUntilAnotherApplication && m_handOver && m_handOver->watchesActiveWindows())
        return m_handOver->otherApplicationActive();
    return true;
}

void FloatingPanel::keyboardMoved()
{
    if (!hasLostKeyboard())
        return;
    m_holdsKeyboard = false;
    qCDebug(panelsLog) << windowTitle() << "resigns: the keyboard went on to"
                       << QGuiApplication::focusWindow();
    emit resignedKey();
}

void FloatingPanel::showEvent(QShowEvent* event)
{
    // Before the window is mapped: the desktop reads these as it maps it.
    if (m_handOver && m_handOver->desktop())
        m_handOver->desktop()->prepareToShow(winId(), m_takesKeyboard
                                                          ? platform::PanelWindows::Kind::working
                                                          : platform::PanelWindows::Kind::telling);
    QWidget::showEvent(event);
}

void FloatingPanel::hideEvent(QHideEvent* event)
{
    qCDebug(panelsLog) << windowTitle() << "hidden";
    m_holdsKeyboard = false;
    if (m_handOver)
        m_handOver->end(this);
    QWidget::hideEvent(event);
    if (m_contentToDrop)
        dropContent();
}

bool FloatingPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_handOver)
        m_handOver->end(this);
    // The decision is taken on the window that received the keyboard, which Qt knows by now (it
    // waits a while for a window of ours to say it has the keyboard before it says none has).
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        qCDebug(panelsLog) << windowTitle() << event->type() << "focus" << QGuiApplication::focusWindow();
    if (event->type() == QEvent::WindowActivate && m_takesKeyboard) {
        m_holdsKeyboard = true;
        // Whichever other panel lent the keyboard on its way here is left without it (one this
        // panel replaces went as the hand-over ended). Qt tells the panel that had it last of all
        // that it is no longer active: by then it has said it lost the keyboard.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* widget : windows)
            if (auto* other = qobject_cast<FloatingPanel*>(widget); other && other != this)
                other->keyboardMoved();
    }
    if (event->type() == QEvent::WindowDeactivate && m_takesKeyboard)
        keyboardMoved();
    const bool handled = QWidget::event(event);
    // Whatever the content painted (a status line that came, a petal moved out, a ring opened)
    // may change its outline: the cut follows once the painting settles.
    // A burst is cut short after a while: a spinner that turns as long as some work lasts repaints
    // without a pause, and waiting for the pause left a rosette whose entrance had not begun when it
    // was first cut (to the single pixel of a content not drawn yet) cut so until the work ended.
    if (event->type() == QEvent::UpdateRequest && m_translucency && !m_translucency->isAvailable()) {
        if (!m_shapeUpdate.isActive())
            m_shapeBurst.start();
        if (!m_shapeUpdate.isActive() || m_shapeBurst.elapsed() < longestShapeWait.count())
            m_shapeUpdate.start();
    }
    return handled;
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    if (event->type() == QEvent::InputMethod) {
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        return false;
    }
    // A key travels from the panel's focused widget up to the panel (whichever window is active: a
    // key handed on from another window of ours starts there too); it is routed once, where it
    // starts.
    QWidget* firstReceiver = focusWidget() ? focusWidget() : this;
    if (widget != firstReceiver)
        return false;
    return routeKey(widget, static_cast<QKeyEvent*>(event));
}

bool FloatingPanel::routeKey(QWidget* receiver, QKeyEvent* event)
{
    if (isModifierAlone(event->key()))
        return false;
    if (event->modifiers() & Qt::ControlModifier) {
        if (m_onKeyDown && m_onKeyDown(event))
            return true;
        if (isTextField(receiver) && performEditAction(event))
            return true;
        // The key's own handling follows; the panel's handler was already asked.
        return false;
    }
    if (m_onKeyDownBeforeField && !(isTextField(receiver) && m_composing) && m_onKeyDownBeforeField(event))
        return true;
    return false;
}

bool FloatingPanel::performEditAction(QKeyEvent* event)
{
    const std::optional<EditAction> action = editActionFor(event->key(), event->modifiers());
    QWidget* field = QApplication::focusWidget();
    if (!action || !field)
        return false;
    return QMetaObject::invokeMethod(field, editActionSlot(*action));
}

void FloatingPanel::keyPressEvent(QKeyEvent* event)
{
    // Ctrl keys were offered to the handler before any widget saw them.
    const bool askedAlready = event->modifiers() & Qt::ControlModifier;
    if (!askedAlready && !isModifierAlone(event->key()) && m_onKeyDown && m_onKeyDown(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvane
