#include "ui/foundation/ElidedLabel.h"

#include "ui/foundation/OneLine.h"

#include <QEvent>
#include <QFontMetricsF>
#include <cmath>

namespace quorvane {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text, const QString& longForm)
{
    if (text == m_fullText && longForm == m_longForm && !text.isEmpty())
        return;
    m_fullText = text;
    m_longForm = longForm;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return {int(std::ceil(metrics.horizontalAdvance(OneLine::of(m_fullText)))) + margins.left() +
                margins.right(),
            int(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return {int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))) + margins.left() + margins.right(),
            sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Hidden, the label may not have its width yet (a layout gives it when the window shows): it
    // holds the whole text until it is on screen. A name's line breaks and the characters that turn
    // the direction of the text around them show as marks, as in every line of names.
    const QString whole = OneLine::of(m_fullText);
    const QString shown =
        isVisible() ? QFontMetricsF(font()).elidedText(whole, m_mode, std::max(0, contentsRect().width()))
                    : whole;
    const QString told = OneLine::of(m_longForm.isEmpty() ? m_fullText : m_longForm);
    setToolTip(shown == told ? QString() : told);
    if (shown != text())
        setText(shown);
}

} // namespace quorvane
