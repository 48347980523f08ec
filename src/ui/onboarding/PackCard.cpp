/*
 * Shows the pack's state on one card and keeps the widgets in step with it. The constructor
 * creates each widget once; setPack and setSize then store a new value and call apply, which
 * shows, hides and refills those widgets from m_pack and m_size. What a state looks like is
 * decided by the static functions badge and statusLine, so apply and outside callers get the same
 * answer. The bar is written either directly or by m_fill, whose animated values go into it, and
 * apply stops that animation before it decides anything about the bar.
 */
#include "ui/onboarding/PackCard.h"

#include "ui/foundation/Motion.h"
#include "ui/foundation/ProgressBar.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/onboarding/DiscMark.h"
#include "ui/onboarding/Done.h"
#include "ui/onboarding/TokenLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace quorvane {

namespace {

// A free function, so that RecommendedPill, which has no Q_OBJECT and so no translation context of
// its own, looks its text up under "PackCard" like the card.
QString packCardTranslated(const char* text)
{
    return QCoreApplication::translate("PackCard", text);
}

// Keeps a fraction within 0…1: 1.2 becomes 1 and -0.1 becomes 0.
double clamped(double fraction)
{
    return std::clamp(fraction, 0.0, 1.0);
}

// "Recommandé" in a tinted capsule.
class RecommendedPill final : public QWidget
{
public:
    explicit RecommendedPill(QWidget* parent)
        : QWidget(parent)
    {
        // The accessible name doubles as the text that sizeHint measures and paintEvent draws, so
        // the three can't drift apart.
        setAccessibleName(packCardTranslated("Recommandé"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The colours are read during painting, so a repaint is enough to follow a change of
        // appearance.
        connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
                qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        // Must be the font paintEvent draws with, or the text no longer fits its capsule.
        const QFontMetricsF metrics(Tokens::font(11, QFont::Medium));
        // Leaves 8 on each side and 2 above and below: a text 70 wide and 14 high asks for 86 ×
        // 18.
        return QSizeF(metrics.horizontalAdvance(accessibleName()) + 16, metrics.height() + 4).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Tokens::accentTint.color());
        const QRectF bounds(rect());
        // A radius of half the height turns both ends into half circles.
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.setFont(Tokens::font(11, QFont::Medium));
        painter.setPen(Tokens::textAccent.color());
        painter.drawText(bounds, Qt::AlignCenter, accessibleName());
    }
};

} // namespace

PackCard::PackCard(const ModelProgress& pack, qint64 size, QWidget* parent)
    : RoundedCard(Tokens::surface, Tokens::accent, 1.5, parent)
    , m_pack(pack)
    , m_size(size)
{
    setAccessibleName(packCardTranslated("Quorvane AI"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = new TokenLabel(title(size), Tokens::font(13, QFont::DemiBold), Tokens::textPrimary, this);
    header->addWidget(m_title);
    header->addStretch(1);
    m_recommended = new RecommendedPill(this);
    header->addWidget(m_recommended);
    // Both badges stand in the header from the start; apply shows one of them or neither.
    m_installed = new Done(packCardTranslated("Installé"), this);
    header->addWidget(m_installed);
    stack->addLayout(header);

    m_status = new TokenLabel(QString(), Tokens::font(12), Tokens::textSecondary, this);
    m_status->setWordWrap(true);
    stack->addWidget(m_status);

    // Holds the bar and its text, so that apply shows or hides them with one call.
    m_progress = new QWidget(this);
    auto* progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    m_bar = new ProgressBar(0, std::nullopt, m_progress);
    progress->addWidget(m_bar);
    m_progressText = new TokenLabel(QString(), Tokens::font(12), Tokens::textSecondary, m_progress);
    progress->addWidget(m_progressText);
    stack->addWidget(m_progress);

    auto* list = new QVBoxLayout;
    list->setSpacing(8);
    for (const QString& feature : features()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // A check mark on a tinted disc, 20 × 20.
        row->addWidget(new DiscMark(20, Tokens::accentTint, QStringLiteral("checkmark"), 9.6,
                                    Symbols::Weight::bold, Tokens::textAccent, this),
                       0, Qt::AlignVCenter);
        auto* text = new TokenLabel(feature, Tokens::font(13), Tokens::textPrimary, this);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        list->addLayout(row);
    }
    stack->addLayout(list);

    // The fill moves from one fraction to the next over the fast duration.
    m_fill = new QVariantAnimation(this);
    m_fill->setEasingCurve(QEasingCurve::Linear);
    // The animation doesn't know the bar: each value it produces is passed on here.
    connect(m_fill, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_bar->setFraction(value.toDouble()); });
    // Comes last because apply touches all the widgets above and m_fill; there is no earlier
    // fraction to move from, so nothing is animated.
    apply(false);
}

void PackCard::setPack(const ModelProgress& pack)
{
    // An unchanged state must not reach apply, which would stop a running fill and start it again
    // with a full duration.
    if (pack == m_pack)
        return;
    m_pack = pack;
    apply(true);
}

void PackCard::setSize(qint64 size)
{
    if (size == m_size)
        return;
    m_size = size;
    m_title->setPlainText(title(size));
    // The progress text contains the size, so it is rebuilt too. A fill in progress ends here and
    // the bar jumps to its fraction.
    apply(false);
}

PackCard::Badge PackCard::badge(const ModelProgress& pack)
{
    // There is no default case, so a compiler that checks enum switches can point here when a kind
    // is added.
    switch (pack.kind) {
    case ModelProgress::Kind::missing:
    case ModelProgress::Kind::failed:
        return Badge::recommended;
    case ModelProgress::Kind::installed:
        return Badge::installed;
    case ModelProgress::Kind::downloading:
    case ModelProgress::Kind::verifying:
        break;
    }
    return Badge::none;
}

std::optional<QString> PackCard::statusLine(const ModelProgress& pack)
{
    switch (pack.kind) {
    case ModelProgress::Kind::verifying:
        return Wording::verifyingFile();
    case ModelProgress::Kind::failed:
        // The only state whose text depends on more than its kind: the problem stored in the pack
        // picks the words.
        return Wording::downloadProblem(pack.problem);
    case ModelProgress::Kind::downloading:
    case ModelProgress::Kind::missing:
    case ModelProgress::Kind::installed:
        break;
    }
    return std::nullopt;
}

QString PackCard::title(qint64 size)
{
    return packCardTranslated("Quorvane AI · %1").arg(Wording::gigabytes(size));
}

QStringList PackCard::features()
{
    return {packCardTranslated("Nomme tes photos d'après ce qu'elles montrent"),
            packCardTranslated("Comprend les sons et les vidéos dans plus de 35 langues"),
            packCardTranslated("Renomme tes fichiers d'après leur contenu")};
}

// Makes the same choice as apply, through badge, and gives null while the pack is downloading or
// being verified.
QWidget* PackCard::badgeWidget() const
{
    switch (badge(m_pack)) {
    case Badge::recommended:
        return m_recommended;
    case Badge::installed:
        return m_installed;
    case Badge::none:
        break;
    }
    return nullptr;
}

// Defined here because the header only declares TokenLabel, and turning it into a QLabel pointer
// needs the full class.
QLabel* PackCard::progressText() const
{
    return m_progressText;
}

void PackCard::apply(bool animated)
{
    const Badge shown = badge(m_pack);
    m_recommended->setVisible(shown == Badge::recommended);
    m_installed->setVisible(shown == Badge::installed);

    const std::optional<QString> line = statusLine(m_pack);
    m_status->setVisible(line.has_value());
    if (line) {
        m_status->setPlainText(*line);
        // The label serves both the failure and the check, so the colour is set each time;
        // otherwise a check after a failure would stay in the danger colour.
        m_status->setColorToken(m_pack.kind == ModelProgress::Kind::failed ? Tokens::textDanger
                                                                           : Tokens::textSecondary);
    }

    const bool downloading = m_pack.kind == ModelProgress::Kind::downloading;
    m_progress->setVisible(downloading);
    // Before the early return and before the bar is written, so that an old fill can't go on
    // changing the bar.
    m_fill->stop();
    if (!downloading)
        return;
    const double fraction = clamped(m_pack.fraction);
    m_progressText->setPlainText(Wording::downloadProgress(m_size, fraction));
    const Tokens::Motion& motion = Tokens::Motion::current();
    const int duration = Tokens::Motion::milliseconds(motion.durationFast);
    // Jumps when the caller wants no animation, when the fast duration is zero or less, or when
    // the card isn't on screen.
    if (!animated || duration <= 0 || !isVisible()) {
        m_bar->setFraction(fraction);
        return;
    }
    // Starts from where the bar stands, not from the last target: a fill from 0.2 to 0.4
    // interrupted at 0.3 by a new 0.5 runs on from 0.3.
    m_fill->setStartValue(m_bar->fraction());
    m_fill->setEndValue(fraction);
    m_fill->setDuration(duration);
    m_fill->start();
}

} // namespace quorvane
