/*
 * Turns a button into a one-shot listener for a key combination. start() sets the recording state
 * and installs a filter on the application; eventFilter() then passes each key press to handle(),
 * which ignores, refuses or records it. Every way out goes through stop(), which removes the
 * filter before it reports the end. The recorded value is only emitted: the displayed shortcut
 * changes through setShortcut() alone.
 */
#include "ui/foundation/ShortcutRecorder.h"

#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "platform/desktop/Appearance.h"
#include "ui/foundation/CardOutline.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Tokens.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <cmath>

namespace quorvane {

using platform::Shortcut;

namespace {

// Shared by sizeHint() and paintEvent(), which must agree on the font or the label would not fit
// its box.
QFont labelFont()
{
    return Tokens::font(11, QFont::Medium);
}

constexpr double kHorizontalPadding = 8;
constexpr double kVerticalPadding = 2;

// Pressing Ctrl+K sends a press for Ctrl first; without this test that press would be judged as
// the whole combination. Lock keys are passed over in the same way.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutRecorder::ShortcutRecorder(const Shortcut& shortcut, bool recordsOnAppear, QWidget* parent)
    : QAbstractButton(parent)
    , m_shortcut(shortcut)
    , m_recordsOnAppear(recordsOnAppear)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached with Tab; a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ShortcutRecorder::toggle);
    // A window of the application losing the keyboard (another application or window comes to the
    // front, the window closes) ends the recording.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { stop(); });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Leaves no filter behind on the application. If a recording was running,
    // onRecordingChange(false) is emitted from inside the destructor.
    stop();
}

// Emits nothing. During a recording the new value is stored, but the label shows it only once the
// recording ends.
void ShortcutRecorder::setShortcut(const Shortcut& shortcut)
{
    if (m_shortcut == shortcut)
        return;
    m_shortcut = shortcut;
    refresh();
}

void ShortcutRecorder::toggle()
{
    if (m_isRecording)
        stop();
    else
        start();
}

void ShortcutRecorder::start()
{
    if (m_isRecording)
        return;
    m_isRecording = true;
    refresh();
    emit onReject(std::nullopt);
    emit onRecordingChange(true);
    // Both flags are tested again because a slot of the two signals above may already have called
    // stop(), or stopped and restarted the recording. Installing the filter regardless would leave
    // it active on an idle button.
    if (!m_isFiltering && m_isRecording) {
        qApp->installEventFilter(this);
        m_isFiltering = true;
    }
}

void ShortcutRecorder::stop()
{
    // The filter goes first, so slots of the signal below run with the keyboard already released.
    // Qt allows this removal even from within the filter's own call.
    if (m_isFiltering) {
        qApp->removeEventFilter(this);
        m_isFiltering = false;
    }
    if (!m_isRecording)
        return;
    m_isRecording = false;
    refresh();
    emit onRecordingChange(false);
}

void ShortcutRecorder::handle(const QKeyEvent& event)
{
    if (!m_isRecording || isModifierKey(event.key()))
        return;
    const std::optional<int> keyCode = keyPosition(event);
    // A key without a stored position is dropped silently, without a refusal, though eventFilter()
    // still swallows its press.
    if (!keyCode)
        return;
    const Shortcut::Modifiers held = modifiers(event.modifiers());
    // Only a bare Escape cancels; with a modifier held it is judged like any other key.
    if (*keyCode == platform::KeyCode::escape && !held) {
        stop();
        return;
    }
    if (const auto rejection = Shortcut::rejection(*keyCode, held)) {
        emit onReject(*rejection);
        return;
    }
    const Shortcut recorded{*keyCode, held, keyLabel(*keyCode, event)};
    // Stopping before the record is emitted means that a slot finds isRecording() false, and that
    // a window it opens receives its keys normally.
    stop();
    emit onRecord(recorded);
}

std::optional<int> ShortcutRecorder::keyPosition(const QKeyEvent& event)
{
    // The scan code is 0 for events that carry no native key, such as synthetic ones; only Escape
    // is recognised without it.
    if (event.nativeScanCode() != 0)
        if (const auto position = platform::KeyCodes::keyCode(event.nativeScanCode()))
            return position;
    if (event.key() == Qt::Key_Escape)
        return platform::KeyCode::escape;
    return std::nullopt;
}

// Only these four flags are carried over. Others, such as the keypad flag, are dropped, so they
// cannot make `held` non-empty.
Shortcut::Modifiers ShortcutRecorder::modifiers(Qt::KeyboardModifiers held)
{
    Shortcut::Modifiers result;
    result.setFlag(Shortcut::control, held.testFlag(Qt::ControlModifier));
    result.setFlag(Shortcut::option, held.testFlag(Qt::AltModifier));
    result.setFlag(Shortcut::shift, held.testFlag(Qt::ShiftModifier));
    result.setFlag(Shortcut::command, held.testFlag(Qt::MetaModifier));
    return result;
}

QString ShortcutRecorder::keyLabel(int keyCode, const QKeyEvent& event)
{
    if (const auto fixed = Shortcut::keyLabel(keyCode))
        return *fixed;
    // The key Qt names from the layout in use, without Ctrl's control characters: the character
    // for a key that types one, else its name ("Inser", "Page suiv.").
    const int key = event.key();
    // Qt's codes below Key_Escape are Unicode values, while special keys start there. With Ctrl+A,
    // text() holds the control character U+0001 but key() is still 0x41, which gives "A".
    if (key != Qt::Key_unknown && key < Qt::Key_Escape) {
        const auto ucs4 = char32_t(key);
        const QString character = QString::fromUcs4(&ucs4, 1);
        if (!character.isEmpty() && character.at(0).isPrint())
            return character.toUpper();
    }
    // Reached when the key code gives no printable character; the typed text is tried before the
    // key's name.
    const QString typed = event.text();
    if (!typed.isEmpty() && typed.at(0).isPrint())
        return typed.toUpper();
    if (key != Qt::Key_unknown)
        return QKeySequence(key).toString(QKeySequence::NativeText);
    return {};
}

QString ShortcutRecorder::recordingText()
{
    return tr("Appuie sur ta combinaison…");
}

QString ShortcutRecorder::label() const
{
    return m_isRecording ? recordingText() : m_shortcut.displayString();
}

QString ShortcutRecorder::accessibleLabel() const
{
    if (m_isRecording)
        return tr("En attente d'une combinaison");
    return tr("Raccourci : %1").arg(m_shortcut.spokenDescription());
}

QString ShortcutRecorder::accessibleHint() const
{
    return m_isRecording ? tr("Échap pour garder l'ancien") : tr("Choisir un autre raccourci");
}

// Must follow each change of the recording state or of the shortcut. The label, and with it the
// width under the fixed size policy, depends on both, as do the accessible texts.
void ShortcutRecorder::refresh()
{
    setAccessibleName(accessibleLabel());
    setAccessibleDescription(accessibleHint());
    updateGeometry();
    update();
}

QSize ShortcutRecorder::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(label()) + 2 * kHorizontalPadding)),
                 int(std::ceil(metrics.height() + 2 * kVerticalPadding)));
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    // While this is installed on the application, events for all its objects in this thread pass
    // through here.
    if (!m_isRecording)
        return QAbstractButton::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no menu or shortcut of any window acts on the press that follows.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handle(*static_cast<QKeyEvent*>(event));
        return true;
    // Key releases, mouse and other events go on as usual, so a second click can still reach the
    // button and stop the recording.
    default:
        return QAbstractButton::eventFilter(watched, event);
    }
}

void ShortcutRecorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, Tokens::surfaceRaised.color());
    if (m_isRecording) {
        // The accent border, 1.5 px inside the edge.
        constexpr double width = 1.5;
        QPen pen(Tokens::borderSelected.color(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the rectangle moves in by half the width, 0.75 px,
        // to keep the border within the bounds. The radius shrinks from 4 to 3.25 to stay parallel
        // to the outer corners.
        const double inset = width / 2;
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                                cornerRadius - inset);
    } else {
        paintCardOutline(painter, bounds, cornerRadius, platform::Appearance::current().settings());
        FocusRing::paint(painter, this, bounds, cornerRadius);
    }
    painter.setFont(labelFont());
    painter.setPen((m_isRecording ? Tokens::textAccent : Tokens::textPrimary).color());
    painter.drawText(
        bounds.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding),
        Qt::AlignCenter, label());
}

void ShortcutRecorder::showEvent(QShowEvent* event)
{
    // Runs at every show, not just the first, so a button hidden and shown again starts a new
    // recording if the flag is still set.
    QAbstractButton::showEvent(event);
    if (m_recordsOnAppear)
        start();
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    stop();
}

} // namespace quorvane
