#include "ui/preview/WaitingToastView.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Tokens.h"
#include "ui/preview/ToastText.h"
#include "ui/rosette/RosaceModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

// An indeterminate activity indicator of the small control size: eight spokes round a centre, the
// brightest one turning. Decorative.
class Spinner final : public QWidget
{
public:
    static constexpr int side = 16;
    static constexpr int spokes = 8;

    explicit Spinner(QWidget* parent)
        : QWidget(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setFixedSize(side, side);
        hideFromAccessibility(this);
        m_turn->setStartValue(0);
        m_turn->setEndValue(spokes);
        m_turn->setDuration(800);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (value.toInt() % spokes != m_lead) {
                m_lead = value.toInt() % spokes;
                update();
            }
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_turn->start(); }
    void hideEvent(QHideEvent*) override { m_turn->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = Tokens::textSecondary.color();
        const QPointF centre(side / 2.0, side / 2.0);
        for (int i = 0; i < spokes; ++i) {
            // The lead spoke is opaque; those behind it fade out.
            const int behind = (m_lead - i + spokes) % spokes;
            QColor spoke = colour;
            spoke.setAlphaF(float(1.0 - 0.75 * behind / (spokes - 1)));
            QPen pen(spoke, 1.8);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
            const QPointF direction(std::cos(angle), std::sin(angle));
            painter.drawLine(centre + direction * 3.5, centre + direction * 7);
        }
    }

private:
    QVariantAnimation* m_turn;
    int m_lead = 0;
};

} // namespace

WaitingToastView::WaitingToastView(const QString& title, RosaceModel* rosace, QWidget* parent)
    : ToastCapsule(parent)
    , m_title(title)
    , m_rosace(rosace)
    , m_spinner(new Spinner(this))
    , m_text(new ToastText(QString(), this))
    , m_stopButton(new CapsuleButton(tr("Arrêter"), {CapsuleButtonStyle::Kind::discreet, false}, this))
{
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    row()->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row()->addWidget(m_text, 0, Qt::AlignVCenter);
    row()->addWidget(m_stopButton, 0, Qt::AlignVCenter);
    setTrailingPadding(8);
    setAccessibleName(announcement(title));
    connect(m_stopButton, &QAbstractButton::clicked, this, &WaitingToastView::stopRequested);
    if (rosace)
        connect(rosace, &RosaceModel::scopeChanged, this, &WaitingToastView::followScope);
    followScope();
}

QString WaitingToastView::shownText() const
{
    return m_text->text();
}

QString WaitingToastView::announcement(const QString& title)
{
    return tr("%1 continue. L'aperçu s'ouvrira à la fin.").arg(title);
}

void WaitingToastView::followScope()
{
    const QString scope = m_rosace ? m_rosace->scope() : QString();
    m_text->setText(scope.isEmpty() ? m_title : m_title + QStringLiteral(" · ") + scope);
    // The status line changes length as the analysis goes on: the panel fits the toast again.
    reportFittingSize();
}

} // namespace quorvane
