#include "ui/preview/ProgressToastView.h"

#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Motion.h"
#include "ui/foundation/ProgressBar.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastContent.h"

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

// The room the sentence takes in the row. It draws nothing itself (the toast draws the text over
// it) and stands for the sentence with assistive technologies.
class SentenceSlot final : public QWidget
{
public:
    explicit SentenceSlot(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Makes the slot at least wide enough for `texts`; true when it grew.
    bool widenFor(const QStringList& texts)
    {
        const QFontMetricsF metrics(sentenceFont());
        QSize size(m_size.width(), int(std::ceil(metrics.height())));
        for (const QString& text : texts)
            size.setWidth(std::max(size.width(), int(std::ceil(metrics.horizontalAdvance(text)))));
        if (size == m_size)
            return false;
        m_size = size;
        updateGeometry();
        return true;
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
    , m_sentence(new SentenceSlot(this))
    , m_bar(new ProgressBar(progress->fraction(), barWidth, this))
    , m_stopButton(new CapsuleButton(tr("Arrêter"), {CapsuleButtonStyle::Kind::discreet, false}, this))
    , m_barAnimation(new QVariantAnimation(this))
{
    m_stopButton->setKeyHint(QStringLiteral("esc"));
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    // Room for the sentence of the whole run done, so that the capsule keeps its width as the count
    // goes up, and for the busy notices that may take its place, so that they never run under the
    // bar.
    static_cast<SentenceSlot*>(m_sentence)
        ->widenFor({Wording::tidying(progress->total(), progress->total()),
                    ToastContent::busy(false).message(), ToastContent::busy(true).message(),
                    progress->notice().value_or(QString())});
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
    reportFittingSize();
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
    // Another notice wider than the room kept gets more room: the toast grows and says so.
    if (m_progress->notice() && static_cast<SentenceSlot*>(m_sentence)->widenFor({*m_progress->notice()}))
        reportFittingSize();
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
    // From the slot's leading edge, on one line; the slot is as wide as any text shown in it.
    painter.drawText(m_sentence->geometry(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     shownText());
}

} // namespace quorvane
