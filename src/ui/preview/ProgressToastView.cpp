#include "ui/preview/ProgressToastView.h"

#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Motion.h"
#include "ui/foundation/ProgressBar.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/RunProgress.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace quorvane {

namespace {

QFont sentenceFont()
{
    return Tokens::font(ProgressToastView::textSize);
}

// The room the sentence takes in the row: as wide as the sentence for the whole run done. It draws
// nothing itself (the toast draws the text over it, unclipped) and stands for the sentence with
// assistive technologies.
class SentenceSlot final : public QWidget
{
public:
    SentenceSlot(qint64 total, QWidget* parent)
        : QWidget(parent)
    {
        const QFontMetricsF metrics(sentenceFont());
        m_size = QSize(int(std::ceil(metrics.horizontalAdvance(Wording::tidying(total, total)))),
                       int(std::ceil(metrics.height())));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

ProgressToastView::ProgressToastView(RunProgress* progress, QWidget* parent)
    : ToastCapsule(parent)
    , m_progress(progress)
    , m_sentence(new SentenceSlot(progress->total(), this))
    , m_bar(new ProgressBar(progress->fraction(), barWidth, this))
    , m_stopButton(new CapsuleButton(tr("Arrêter"), {CapsuleButtonStyle::Kind::discreet, false}, this))
    , m_barAnimation(new QVariantAnimation(this))
{
    m_stopButton->setKeyHint(QStringLiteral("esc"));
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    row()->addWidget(m_sentence, 0, Qt::AlignVCenter);
    row()->addWidget(m_bar, 0, Qt::AlignVCenter);
    row()->addWidget(m_stopButton, 0, Qt::AlignVCenter);
    setTrailingPadding(8);

    m_barAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_barAnimation, &QVariantAnimation::valueChanged, m_bar,
            [this](const QVariant& value) { m_bar->setFraction(value.toDouble()); });
    connect(m_stopButton, &QAbstractButton::clicked, this, &ProgressToastView::stopRequested);
    connect(progress, &RunProgress::doneChanged, this, &ProgressToastView::followDone);
    connect(progress, &RunProgress::noticeChanged, this, &ProgressToastView::followNotice);
    m_sentence->setAccessibleName(progress->sentence());
    resize(sizeHint());
}

QString ProgressToastView::shownText() const
{
    return m_progress ? m_progress->shownText() : QString();
}

void ProgressToastView::followDone()
{
    m_sentence->setAccessibleName(m_progress->sentence());
    m_barAnimation->stop();
    m_barAnimation->setStartValue(m_bar->fraction());
    m_barAnimation->setEndValue(m_progress->fraction());
    m_barAnimation->setDuration(Tokens::Motion::milliseconds(Tokens::Motion::current().durationFast));
    m_barAnimation->start();
    if (!m_progress->notice())
        update();
}

void ProgressToastView::followNotice()
{
    update();
}

void ProgressToastView::paintEvent(QPaintEvent* event)
{
    ToastCapsule::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(sentenceFont());
    painter.setPen(Tokens::textPrimary.color());
    painter.setLayoutDirection(layoutDirection());
    // From the slot's leading edge, at the text's own width, on one line: a notice longer than the
    // slot runs on towards the trailing end.
    const QRect slot = m_sentence->geometry();
    const QRect area = layoutDirection() == Qt::RightToLeft
                           ? QRect(0, slot.y(), slot.right() + 1, slot.height())
                           : QRect(slot.x(), slot.y(), width() - slot.x(), slot.height());
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shownText());
}

} // namespace quorvane
