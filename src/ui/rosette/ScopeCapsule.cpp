#include "ui/rosette/ScopeCapsule.h"

#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Motion.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/ProgressBar.h"
#include "ui/foundation/Shadow.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/foundation/WrappedLines.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr double workTextSize = 13;
constexpr double prominentTextSize = 15;
constexpr double smallTextSize = 11;
constexpr double readingBottomPadding = 10;

QFont textFont(ScopeCapsule::Form form)
{
    switch (form) {
    case ScopeCapsule::Form::work:
        return Tokens::font(workTextSize);
    case ScopeCapsule::Form::prominent:
        return Tokens::font(prominentTextSize, QFont::Medium);
    case ScopeCapsule::Form::small:
        break;
    }
    return Tokens::font(smallTextSize, QFont::Medium);
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The small form's button: its title in the accent text colour at 11 px, semibold, nothing else.
class TextButton : public QAbstractButton
{
public:
    explicit TextButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFont(Tokens::font(smallTextSize, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSizeF(metrics.horizontalAdvance(text()), metrics.height()).toSize() + QSize(1, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        painter.setPen(Tokens::textAccent.color());
        painter.setFont(font());
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

} // namespace

ScopeCapsule::ScopeCapsule(QWidget* parent)
    : QWidget(parent)
    , m_primaryButton(
          new CapsuleButton(QString(), CapsuleButtonStyle{CapsuleButtonStyle::Kind::primary, false}, this))
    , m_textButton(new TextButton(this))
    , m_progressBar(new ProgressBar(0, std::nullopt, this))
    , m_progressAnimation(new QVariantAnimation(this))
    , m_spinner(new QVariantAnimation(this))
{
    const auto pressed = [this] {
        if (m_action)
            emit actionTriggered();
    };
    connect(m_primaryButton, &QAbstractButton::clicked, this, pressed);
    connect(m_textButton, &QAbstractButton::clicked, this, pressed);
    m_primaryButton->setFocusPolicy(Qt::NoFocus);
    m_textButton->setFocusPolicy(Qt::NoFocus);

    m_progressAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_progressAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setShownFraction(value.toDouble()); });

    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(1000);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_spin = value.toDouble();
        update(m_spinnerRect.toAlignedRect().adjusted(-1, -1, 1, 1));
    });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { update(); });
    relayout();
}

void ScopeCapsule::set(const QString& text, const std::optional<RosaceModel::ScopeAction>& action,
                       const std::optional<RosaceModel::Work>& work)
{
    const std::optional<RosaceModel::Work> before = m_work;
    m_text = text;
    m_action = action;
    m_work = work;

    // The bar moves when the count of a reading changes; it starts where a new reading starts.
    const bool reading = work && work->kind == RosaceModel::Work::Kind::reading;
    const bool wasReading = before && before->kind == RosaceModel::Work::Kind::reading;
    if (reading) {
        const double target = fraction(*work);
        if (wasReading && before->done != work->done) {
            const Tokens::Motion& motion = Tokens::Motion::current();
            m_progressAnimation->stop();
            m_progressAnimation->setStartValue(m_shownFraction);
            m_progressAnimation->setEndValue(target);
            m_progressAnimation->setDuration(Tokens::Motion::milliseconds(motion.durationFast));
            m_progressAnimation->start();
        } else if (!wasReading) {
            m_progressAnimation->stop();
            setShownFraction(target);
        }
    } else {
        m_progressAnimation->stop();
    }
    relayout();
}

ScopeCapsule::Form ScopeCapsule::form() const
{
    if (m_work)
        return Form::work;
    if (m_action && m_action->isProminent)
        return Form::prominent;
    return Form::small;
}

bool ScopeCapsule::isOpaque() const
{
    return form() != Form::small || !m_text.isEmpty();
}

QRectF ScopeCapsule::capsuleRect() const
{
    return {QPointF(margin, margin), m_capsule};
}

double ScopeCapsule::fraction(const RosaceModel::Work& work)
{
    if (work.kind != RosaceModel::Work::Kind::reading)
        return 0;
    return double(work.done) / std::max(work.total, 1);
}

double ScopeCapsule::readingWidth(int total)
{
    return QFontMetricsF(Tokens::font(workTextSize)).horizontalAdvance(Wording::readingContent(total, total));
}

QSize ScopeCapsule::sizeHint() const
{
    return QSizeF(m_capsule.width() + 2 * margin, m_capsule.height() + 2 * margin).toSize();
}

void ScopeCapsule::setShownFraction(double fraction)
{
    m_shownFraction = fraction;
    m_progressBar->setFraction(fraction);
}

void ScopeCapsule::relayout()
{
    const Form shape = form();
    const QFont font = textFont(shape);
    const QFontMetricsF metrics(font);
    double textHeight = std::ceil(metrics.height());
    // The capsule stays within the widest the rosette allows: a longer text goes on two lines, then
    // is cut with an ellipsis, and the button keeps its room.
    const double widest = double(maximumWidth()) - 2 * margin;
    // A name in the text keeps its line breaks out of the lines: they show as marks.
    const QString shown = OneLine::of(m_text);
    double textWidth = std::ceil(metrics.horizontalAdvance(shown));
    m_lines = QStringList{shown};
    const auto fit = [&, widest](double around) {
        const double room = std::max(0.0, widest - around);
        if (textWidth <= room)
            return;
        m_lines = WrappedLines::of(shown, font, room, shape == Form::work ? 1 : 2);
        textWidth = 0;
        for (const QString& line : std::as_const(m_lines))
            textWidth = std::max(textWidth, std::min(room, std::ceil(metrics.horizontalAdvance(line))));
        textHeight = m_lines.size() * std::ceil(metrics.height());
    };

    m_primaryButton->hide();
    m_textButton->hide();
    m_progressBar->hide();
    setAccessibleName(m_text);

    switch (shape) {
    case Form::work: {
        const double padding = 16;
        const double spacing = 12;
        const bool reading = m_work->kind == RosaceModel::Work::Kind::reading;
        fit(padding + spinnerSide + spacing + padding);
        const double blockWidth = reading ? std::ceil(readingWidth(m_work->total)) : textWidth;
        const double blockHeight = reading ? textHeight + readingBottomPadding : textHeight;
        m_capsule = QSizeF(padding + spinnerSide + spacing + blockWidth + padding, workHeight);
        const double top = margin + (workHeight - blockHeight) / 2;
        const double left = margin + padding + spinnerSide + spacing;
        m_spinnerRect =
            QRectF(margin + padding, margin + (workHeight - spinnerSide) / 2, spinnerSide, spinnerSide);
        m_textRect = QRectF(left, top, blockWidth, textHeight);
        if (reading) {
            m_progressBar->setGeometry(
                QRectF(left, top + blockHeight - ProgressBar::barHeight, blockWidth, ProgressBar::barHeight)
                    .toAlignedRect());
            m_progressBar->show();
        }
        break;
    }
    case Form::prominent: {
        m_primaryButton->setText(m_action->label);
        const QSize button = m_primaryButton->sizeHint();
        // The capsule's height is taken once the text has its lines.
        fit(20 + 16 + button.width() + 8);
        const double contentHeight = std::max(textHeight, double(button.height()));
        m_capsule = QSizeF(20 + textWidth + 16 + button.width() + 8, contentHeight + 16);
        m_textRect =
            QRectF(margin + 20, margin + 8 + (contentHeight - textHeight) / 2, textWidth, textHeight);
        m_primaryButton->setGeometry(int(std::round(margin + 20 + textWidth + 16)),
                                     int(std::round(margin + 8 + (contentHeight - button.height()) / 2)),
                                     button.width(), button.height());
        m_primaryButton->show();
        break;
    }
    case Form::small: {
        QSize button;
        if (m_action) {
            m_textButton->setText(m_action->label);
            button = m_textButton->sizeHint();
        }
        fit(12 + 12 + (m_action ? 8 + button.width() : 0));
        const double contentHeight = std::max(textHeight, double(button.height()));
        const double width = 12 + textWidth + 12 + (m_action ? 8 + button.width() : 0);
        // One line sits in the minimum height; two keep the same room above and below.
        const double height =
            std::max(smallMinimumHeight, contentHeight + smallMinimumHeight - std::ceil(metrics.height()));
        m_capsule = QSizeF(width, height);
        m_textRect = QRectF(margin + 12, margin + (height - textHeight) / 2, textWidth, textHeight);
        if (m_action && isOpaque()) {
            m_textButton->setGeometry(int(std::round(margin + 12 + textWidth + 8)),
                                      int(std::round(margin + (height - button.height()) / 2)),
                                      button.width(), button.height());
            m_textButton->show();
        }
        break;
    }
    }
    // An empty small capsule takes no clicks either.
    setAttribute(Qt::WA_TransparentForMouseEvents, !isOpaque());
    resize(sizeHint());
    updateGeometry();
    updateSpinner();
    update();
}

void ScopeCapsule::updateSpinner()
{
    const bool spinning = m_work.has_value() && isVisible();
    if (spinning && m_spinner->state() != QAbstractAnimation::Running)
        m_spinner->start();
    else if (!spinning)
        m_spinner->stop();
}

void ScopeCapsule::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSpinner();
}

void ScopeCapsule::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateSpinner();
}

void ScopeCapsule::paintEvent(QPaintEvent*)
{
    if (!isOpaque())
        return;
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = capsuleRect();
    const QPainterPath shape = capsule(box);
    Shadow{Tokens::shadowSoft.resolved(settings), 3, QPointF(0, 2)}.paint(painter, shape);
    painter.fillPath(shape, Tokens::surface.resolved(settings));
    painter.setPen(QPen(Tokens::border.resolved(settings), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)));

    const Form shape_ = form();
    if (shape_ == Form::work) {
        // A small indeterminate spinner: a faint ring and a turning quarter arc.
        const QRectF ring = m_spinnerRect.adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(Tokens::fillMuted.resolved(settings), 2));
        painter.drawEllipse(ring);
        QPen arc(Tokens::textSecondary.resolved(settings), 2);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        painter.drawArc(ring, int(-m_spin * 16), 90 * 16);
    }
    painter.setFont(textFont(shape_));
    painter.setPen(Tokens::textPrimary.resolved(settings));
    const QString shown = m_lines.size() > 1
                              ? m_lines.join(QLatin1Char('\n'))
                              : QFontMetricsF(painter.font())
                                    .elidedText(m_lines.value(0), Qt::ElideRight, m_textRect.width() + 1);
    // Laid out from left to right as every name on one line is (OneLine::draw), on each of its lines.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(m_textRect.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace quorvane
