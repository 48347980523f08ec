#include "ui/actions/ActionDetail.h"

#include "ui/actions/TextLabels.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/foundation/WrappedLines.h"

#include <QFontMetricsF>
#include <cmath>

namespace quorvane {

ActionDetail::ActionDetail(const PetalItem& item, const PetalLayout& layout, QWidget* parent)
    : QLabel(parent)
{
    setFont(Tokens::font(textSize, QFont::Normal));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setValue(item, layout);
}

ActionDetail::Content ActionDetail::content(const PetalItem& item, const PetalLayout& layout)
{
    if (const auto action = item.builtInAction())
        return {quorvane::subtitle(*action), false, 0};
    const auto custom = layout.customAction(*item.customActionId());
    if (!custom)
        return {};
    return {Wording::destinationLabel(*custom), !custom->destinationIsReachable(), folderLines};
}

void ActionDetail::setValue(const PetalItem& item, const PetalLayout& layout)
{
    const Content shown = content(item, layout);
    if (shown != m_content) {
        m_content = shown;
        setAccessibleName(m_content.text);
        updateGeometry();
        wrap();
    }
    setVisible(!shown.text.isEmpty());
    TextLabels::setColor(this, m_content.isDanger ? Tokens::textDanger : Tokens::textSecondary);
}

QStringList ActionDetail::lines(int width, int maximumLines) const
{
    const QMargins margins = contentsMargins();
    const double room = std::max(1, width - margins.left() - margins.right());
    return WrappedLines::of(m_content.text, font(), room, maximumLines);
}

QString ActionDetail::shownText(int width) const
{
    return lines(width, m_content.maximumLines).join(QLatin1Char('\n'));
}

int ActionDetail::heightForWidth(int width) const
{
    // Measured the way the label draws its text: each line of what is shown fits the width.
    const QMargins margins = contentsMargins();
    const int room = std::max(1, width - margins.left() - margins.right());
    const QRect drawn = fontMetrics().boundingRect(QRect(0, 0, room, 100000),
                                                   Qt::AlignLeft | Qt::TextWordWrap, shownText(width));
    return drawn.height() + margins.top() + margins.bottom();
}

QSize ActionDetail::sizeHint() const
{
    // The whole text on one line when the room allows it.
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_content.text))) +
                      margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize ActionDetail::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("…")))) +
                      margins.left() + margins.right();
    return {width, fontMetrics().height() + margins.top() + margins.bottom()};
}

void ActionDetail::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    wrap();
}

void ActionDetail::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    wrap();
}

void ActionDetail::wrap()
{
    // Hidden, the label may not have its width yet (a layout gives it when the window shows): it
    // holds the whole text until it is on screen.
    if (!isVisible()) {
        setToolTip(QString());
        if (text() != m_content.text)
            setText(m_content.text);
        return;
    }
    const bool shortened = m_content.maximumLines > 0 && lines(width(), 0).size() > m_content.maximumLines;
    setToolTip(shortened ? m_content.text : QString());
    if (const QString shown = shownText(width()); shown != text())
        setText(shown);
}

} // namespace quorvane
