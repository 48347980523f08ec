#include "ui/rosette/RosaceCenterView.h"

#include "ui/foundation/Shadow.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WrappedLines.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvane {

namespace {

constexpr double labelSize = 13;
constexpr double disabledLabelSize = 11;
constexpr double secondSize = 10;
constexpr double spacing = 2;
constexpr double searchSymbolSize = 19.2;
constexpr double searchWordSize = 12;

QPainterPath disc(const QPointF& centre)
{
    QPainterPath path;
    path.addEllipse(centre, RosaceCenterView::diameter / 2, RosaceCenterView::diameter / 2);
    return path;
}

} // namespace

QFont RosaceCenterView::Text::font() const
{
    return Tokens::font(size, weight);
}

RosaceCenterView::RosaceCenterView(const std::optional<RosacePetal>& petal, std::function<void()> action,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , m_petal(petal)
    , m_action(std::move(action))
{
    const int side = int(diameter + 2 * margin);
    resize(side, side);
    setFocusPolicy(Qt::NoFocus);
    // Only the disc and its shadow; the petals around it keep their own clicks.
    QRegion round(QRect(0, 0, side, side), QRegion::Ellipse);
    setMask(round);
    setAccessibleName(accessibleLabel());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void RosaceCenterView::setPetal(const std::optional<RosacePetal>& petal)
{
    if (petal == m_petal)
        return;
    m_petal = petal;
    update();
}

QString RosaceCenterView::accessibleLabel()
{
    return QCoreApplication::translate("RosaceCenterView", "Rechercher ou écrire une commande");
}

RosaceCenterView::Text RosaceCenterView::fitted(const QString& text, double size, QFont::Weight weight,
                                                double width)
{
    Text result;
    result.weight = weight;
    // Shrink in small steps down to the minimum scale, as little as the text needs.
    for (int step = 0; step <= 20; ++step) {
        const double scale = 1.0 - (1.0 - minimumScale) * step / 20;
        result.size = size * scale;
        result.lines = WrappedLines::of(text, result.font(), width);
        if (result.lines.size() <= maximumLines)
            return result;
    }
    // Still too long at the smallest size: the last line shown ends with an ellipsis.
    QStringList lines = WrappedLines::of(text, result.font(), width);
    const QFontMetricsF metrics(result.font());
    QString rest = lines.mid(maximumLines - 1).join(QLatin1Char(' '));
    lines = lines.mid(0, maximumLines - 1);
    QString last = metrics.elidedText(rest, Qt::ElideRight, width);
    if (last == rest)
        last += QStringLiteral("…");
    lines.append(last);
    result.lines = lines;
    return result;
}

RosaceCenterView::Text RosaceCenterView::labelText(const RosacePetal& petal)
{
    return fitted(petal.label, petal.isEnabled ? labelSize : disabledLabelSize, QFont::Medium,
                  diameter - 2 * horizontalPadding);
}

std::optional<RosaceCenterView::Text> RosaceCenterView::secondText(const RosacePetal& petal)
{
    const QString second = petal.isEnabled ? petal.detail.value_or(QString()) : petal.unavailableReason;
    if (second.isEmpty())
        return std::nullopt;
    return fitted(second, secondSize, QFont::Medium, diameter - 2 * horizontalPadding);
}

bool RosaceCenterView::hitButton(const QPoint& pos) const
{
    return disc(QRectF(rect()).center()).contains(QPointF(pos));
}

void RosaceCenterView::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QPainterPath round = disc(centre);

    Shadow{Tokens::shadowSoft.resolved(settings), 3, QPointF(0, 2)}.paint(painter, round);
    painter.fillPath(round, Tokens::surface.resolved(settings));
    // A 1.5 px ring drawn inside the disc's edge.
    const double ring = 1.5;
    painter.setPen(QPen(Tokens::borderSelected.resolved(settings), ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, diameter / 2 - ring / 2, diameter / 2 - ring / 2);

    const QColor primary = Tokens::textPrimary.resolved(settings);
    if (!m_petal) {
        paintSearchFace(painter, centre, primary);
        return;
    }
    QList<std::pair<Text, QColor>> texts{{labelText(*m_petal), primary}};
    if (const auto second = secondText(*m_petal))
        texts.append({*second, Tokens::textSecondary.resolved(settings)});
    paintTexts(painter, centre, texts, diameter - 2 * horizontalPadding);
}

void RosaceCenterView::paintSearchFace(QPainter& painter, const QPointF& centre, const QColor& color)
{
    const QFont word = Tokens::font(searchWordSize, QFont::Medium);
    const QFontMetricsF metrics(word);
    const double height = searchSymbolSize + spacing + metrics.height();
    const double top = centre.y() - height / 2;
    Symbols::paint(painter,
                   QRectF(centre.x() - searchSymbolSize / 2, top, searchSymbolSize, searchSymbolSize),
                   QStringLiteral("magnifyingglass"), color);
    painter.setFont(word);
    painter.setPen(color);
    painter.drawText(
        QRectF(centre.x() - diameter / 2, top + searchSymbolSize + spacing, diameter, metrics.height()),
        Qt::AlignCenter, QCoreApplication::translate("RosaceCenterView", "Rechercher"));
}

void RosaceCenterView::paintTexts(QPainter& painter, const QPointF& centre,
                                  const QList<std::pair<Text, QColor>>& texts, double width)
{
    double height = spacing * (texts.size() - 1);
    for (const auto& [text, color] : texts)
        height += QFontMetricsF(text.font()).height() * text.lines.size();
    double y = centre.y() - height / 2;
    for (const auto& [text, color] : texts) {
        const QFont font = text.font();
        const double lineHeight = QFontMetricsF(font).height();
        painter.setFont(font);
        painter.setPen(color);
        for (const QString& line : text.lines) {
            painter.drawText(QRectF(centre.x() - width / 2, y, width, lineHeight), Qt::AlignCenter, line);
            y += lineHeight;
        }
        y += spacing;
    }
}

} // namespace quorvane
