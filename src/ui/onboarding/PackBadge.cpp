/*
 * Draws a small capsule with an arrow and a line of text while the understanding pack is being
 * downloaded or verified. The text decides everything: with none, the badge is hidden and has no
 * size. Each change of the pack or of the shown flag goes through apply, which brings the
 * accessible name, visibility, size and drawing into line.
 */
#include "ui/onboarding/PackBadge.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr double horizontalInset = 12;
constexpr double verticalInset = 4;
constexpr double arrowSize = 9.6;
constexpr double spacing = 4;

QFont textFont()
{
    return Tokens::font(11, QFont::Medium);
}

} // namespace

PackBadge::PackBadge(const ModelProgress& pack, bool isShown, bool isLong, QWidget* parent)
    : QWidget(parent)
    , m_pack(pack)
    , m_isShown(isShown)
    , m_isLong(isLong)
{
    presentAsOneElement(this, QAccessible::StaticText);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Colours are read in paintEvent, so a repaint is enough here.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    apply();
}

void PackBadge::setPack(const ModelProgress& pack)
{
    if (pack == m_pack)
        return;
    m_pack = pack;
    apply();
}

void PackBadge::setShown(bool isShown)
{
    if (isShown == m_isShown)
        return;
    m_isShown = isShown;
    apply();
}

// Clamps first, then cuts the decimals off instead of rounding, so 0.996 gives 99 and 100 appears
// only once the fraction reaches 1. A fraction of 1.2 also gives 100.
int PackBadge::percent(double fraction)
{
    return int(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100));
}

std::optional<QString> PackBadge::text(const ModelProgress& pack, bool isLong)
{
    switch (pack.kind) {
    case ModelProgress::Kind::downloading:
        return isLong ? QCoreApplication::translate("PackBadge",
                                                    "Quorvane AI se télécharge en arrière-plan · %1 %")
                            .arg(percent(pack.fraction))
                      : QCoreApplication::translate("PackBadge", "Quorvane AI · %1 %")
                            .arg(percent(pack.fraction));
    case ModelProgress::Kind::verifying:
        return QCoreApplication::translate("PackBadge", "Vérification du fichier");
    case ModelProgress::Kind::missing:
    case ModelProgress::Kind::failed:
    case ModelProgress::Kind::installed:
        break;
    }
    return std::nullopt;
}

// Both conditions must hold for the badge to show: its page allows it and there is a text. The
// size is fixed again each time because the text's width changes, as from 9 to 10 percent, and the
// repaint covers a new text of equal size.
void PackBadge::apply()
{
    const std::optional<QString> label = text(m_pack, m_isLong);
    setAccessibleName(label.value_or(QString()));
    setVisible(m_isShown && label.has_value());
    setFixedSize(sizeHint());
    update();
}

QSize PackBadge::sizeHint() const
{
    const std::optional<QString> label = text(m_pack, m_isLong);
    if (!label)
        return QSize(0, 0);
    const QFontMetricsF metrics(textFont());
    // The fixed part is 24 + 9.6 + 4 = 37.6, so a text 100 wide needs 137.6, rounded up to 138 so
    // that nothing is cut off.
    const double width = horizontalInset * 2 + arrowSize + spacing + metrics.horizontalAdvance(*label);
    const double height = verticalInset * 2 + std::max(metrics.height(), arrowSize);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void PackBadge::paintEvent(QPaintEvent*)
{
    const std::optional<QString> label = text(m_pack, m_isLong);
    if (!label)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::accentTint.color());
    // A radius of half the height makes the ends full half circles.
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    const QColor foreground = Tokens::textAccent.color();
    double x = horizontalInset;
    Symbols::paint(painter, QRectF(x, (bounds.height() - arrowSize) / 2, arrowSize, arrowSize),
                   QStringLiteral("arrow.down"), foreground, Symbols::Weight::bold);
    x += arrowSize + spacing;
    painter.setFont(textFont());
    painter.setPen(foreground);
    // The text starts at 12 + 9.6 + 4 = 25.6 and may run to the right edge; the inset there comes
    // from the width computed in sizeHint.
    painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     *label);
}

} // namespace quorvane
