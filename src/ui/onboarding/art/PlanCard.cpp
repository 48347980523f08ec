/*
 * Paints a sample plan as three stacked sections, a header, a list of destinations and a button
 * bar, with a divider of 1 between them. The height helpers below are the shared source of the
 * geometry: contentHeight() adds them up for fitContent(), runButtonRect() uses them to find the
 * bar, and paintContent() walks down the same distances with a running y. A section whose spacing
 * changes must change in its helper and in the painting together.
 */
#include "ui/onboarding/art/PlanCard.h"

#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/onboarding/art/ArtText.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvane {

namespace {

constexpr double planWidth = 340;
constexpr double sectionInsetX = 16;
constexpr double sectionInsetY = 12;
constexpr double planCardRowSpacing = 10;
constexpr double planCardSymbolSpacing = 12;
constexpr double barInset = 12;
constexpr double buttonSpacing = 8;
constexpr double closeInsetX = 12;
constexpr double runInsetX = 16;
constexpr double runMinimumHeight = 32;

double headerHeight()
{
    return std::ceil(art::lineHeight(Tokens::font(12, QFont::Medium))) + 2 * sectionInsetY;
}
double planCardRowHeight()
{
    return std::ceil(std::max(art::lineHeight(Tokens::font(13)), art::symbolSide(12)));
}
// Four rows give 4 row heights, three gaps of 10 and an inset of 12 at both ends: 54 plus the
// rows.
double listHeight()
{
    const auto count = double(PlanCard::rows().size());
    return count * planCardRowHeight() + (count - 1) * planCardRowSpacing + 2 * sectionInsetY;
}
// The button is at least 32 high and grows with a taller font. With the minimum, the bar is 32 +
// 24 = 56.
double barHeight()
{
    return std::max(runMinimumHeight, std::ceil(art::lineHeight(Tokens::font(13)))) + 2 * barInset;
}
QString runTitle()
{
    return art::text("Ranger 45 éléments");
}

} // namespace

PlanCard::PlanCard(QWidget* parent)
    : FloatingCard(planWidth, 0, parent)
{
    fitContent();
}

const QList<PlanCard::Row>& PlanCard::rows()
{
    // QT_TRANSLATE_NOOP just marks the strings for extraction; art::text() translates them when
    // they are painted, so this static list does not freeze a language. The counts add up to 14 +
    // 23 + 3 + 5 = 45, the number written in the header and on the button, so the three have to
    // change together.
    static const QList<Row> rows{
        {QT_TRANSLATE_NOOP("OnboardingArt", "Téléchargements / Documents"), 14},
        {QT_TRANSLATE_NOOP("OnboardingArt", "Téléchargements / Images"), 23},
        {QT_TRANSLATE_NOOP("OnboardingArt", "Téléchargements / Vidéos"), 3},
        {QT_TRANSLATE_NOOP("OnboardingArt", "Téléchargements / Installeurs"), 5},
    };
    return rows;
}

QRectF PlanCard::runButtonRect() const
{
    // The width follows the translated title and the right edge stays fixed, so a longer title
    // extends to the left. A title 68 wide gives a button of 100, starting at 340 - 12 - 100 =
    // 228.
    const double buttonWidth = std::ceil(art::textWidth(runTitle(), Tokens::font(13))) + 2 * runInsetX;
    const double top = headerHeight() + 1 + listHeight() + 1 + barInset;
    return {planWidth - barInset - buttonWidth, top, buttonWidth, barHeight() - 2 * barInset};
}

double PlanCard::contentHeight() const
{
    return headerHeight() + 1 + listHeight() + 1 + barHeight();
}

void PlanCard::paintContent(QPainter& painter, const QRectF& content) const
{
    const QFont headerFont = Tokens::font(12, QFont::Medium);
    const QRectF header = QRectF(content.left(), content.top(), content.width(), headerHeight())
                              .adjusted(sectionInsetX, sectionInsetY, -sectionInsetX, -sectionInsetY);
    art::paintLine(painter, header, art::text("Aperçu · Par type"), headerFont,
                   Tokens::textSecondary.color());
    // Shares the header's rectangle with the title and differs by its alignment, which puts it
    // against the right edge.
    art::paintLine(painter, header, art::text("45 éléments"), headerFont, Tokens::textSecondary.color(),
                   Qt::AlignRight | Qt::AlignVCenter);
    double y = content.top() + headerHeight();
    art::paintSeparator(painter, content.left(), y, content.width());
    y += 1 + sectionInsetY;

    const QFont rowFont = Tokens::font(13);
    for (const Row& row : rows()) {
        const QRectF line(content.left() + sectionInsetX, y, content.width() - 2 * sectionInsetX,
                          planCardRowHeight());
        art::paintSymbol(painter, line, QStringLiteral("folder"), 12, Tokens::iconSecondary.color());
        const double textLeft = line.left() + art::symbolSide(12) + planCardSymbolSpacing;
        const QRectF text(textLeft, line.top(), line.right() - textLeft, line.height());
        art::paintLine(painter, text, art::text(row.destination), rowFont, Tokens::textPrimary.color());
        art::paintLine(painter, text, Wording::number(row.count), rowFont, Tokens::textSecondary.color(),
                       Qt::AlignRight | Qt::AlignVCenter);
        y += planCardRowHeight() + planCardRowSpacing;
    }
    // The loop leaves y one row gap (10) below the last row, where the list's bottom inset is 12.
    // Adding the difference of 2 puts the divider exactly at the end of listHeight().
    y += sectionInsetY - planCardRowSpacing;
    art::paintSeparator(painter, content.left(), y, content.width());

    // The button's rectangle counts from the card's corner and is moved into the widget's
    // coordinates. It is computed from the helpers, not from y, so both have to agree on where the
    // bar starts.
    const QRectF run = runButtonRect().translated(content.topLeft());
    QPainterPath capsule;
    capsule.addRoundedRect(run, run.height() / 2, run.height() / 2);
    painter.fillPath(capsule, Tokens::accent.color());
    art::paintLine(painter, run, runTitle(), rowFont, Tokens::textOnAccent.color(), Qt::AlignCenter);
    const QString close = art::text("Fermer");
    // Placed leftwards from the run button, 8 away, so it shifts with the width of that button's
    // title. Text 40 wide takes 64 with its insets.
    const double closeWidth = std::ceil(art::textWidth(close, rowFont)) + 2 * closeInsetX;
    art::paintLine(painter,
                   QRectF(run.left() - buttonSpacing - closeWidth, run.top(), closeWidth, run.height()),
                   close, rowFont, Tokens::textAccent.color(), Qt::AlignCenter);
}

} // namespace quorvane
