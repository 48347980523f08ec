/*
 * Paints a still example of a search, with its query, its result count and its files all fixed
 * texts. fieldRect places the field both for outside callers and for paintContent, while
 * contentHeight adds up the same helpers and spacings that painting steps through. Heights are
 * measured from the fonts at each call instead of being stored. A line added to the painting
 * therefore needs its height added to contentHeight as well.
 */
#include "ui/onboarding/art/SearchCard.h"

#include "ui/foundation/Tokens.h"
#include "ui/onboarding/art/ArtText.h"

#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {

constexpr double searchWidth = 320;
constexpr double searchPadding = 16;
constexpr double searchSpacing = 12;
constexpr double fieldInsetX = 12;
constexpr double fieldInsetY = 8;
constexpr double fieldRadius = 8;
constexpr double fieldBorder = 1.5;
constexpr double searchSymbolSpacing = 8;
constexpr double foundSpacing = 6;

double labelHeight()
{
    return std::ceil(art::lineHeight(Tokens::font(12, QFont::Medium)));
}
// The inset counts twice, above and below: a 17 px line gives 17 + 2 × 8 = 33. paintContent takes
// the same insets off again to place the query.
double fieldHeight()
{
    return std::ceil(std::max(art::lineHeight(Tokens::font(13)), art::symbolSide(12))) + 2 * fieldInsetY;
}
double lineHeight12()
{
    return std::ceil(std::max(art::lineHeight(Tokens::font(12)), art::symbolSide(12)));
}

} // namespace

SearchCard::SearchCard(QWidget* parent)
    : FloatingCard(searchWidth, searchPadding, parent)
{
    // Has to run in this constructor, since the base constructor cannot reach the contentHeight
    // overridden here.
    fitContent();
}

const QList<SearchCard::Found>& SearchCard::found()
{
    // Holds source texts only; paintContent passes them through art::text, so the shared list does
    // not depend on the language.
    static const QList<Found> found{
        {QT_TRANSLATE_NOOP("OnboardingArt", "Facture_Ondalis_2025-03.pdf"),
         QT_TRANSLATE_NOOP("OnboardingArt", "Documents")},
        {QT_TRANSLATE_NOOP("OnboardingArt", "facture-garage-Marlot.pdf"),
         QT_TRANSLATE_NOOP("OnboardingArt", "Téléchargements")},
        {QT_TRANSLATE_NOOP("OnboardingArt", "Velmora – facture juin 2025.pdf"),
         QT_TRANSLATE_NOOP("OnboardingArt", "Documents")},
    };
    return found;
}

QRectF SearchCard::fieldRect() const
{
    // For a label 15 high the field starts at y = 16 + 15 + 12 = 43, and its width is 320 - 2 × 16
    // = 288.
    return {searchPadding, searchPadding + labelHeight() + searchSpacing, searchWidth - 2 * searchPadding,
            fieldHeight()};
}

double SearchCard::contentHeight() const
{
    const auto count = double(found().size());
    // Label, field and result line, then the files, each with its gap above it, so the last leaves
    // no space below: at 16 high, three files add 3 × (6 + 16) = 66.
    return labelHeight() + searchSpacing + fieldHeight() + searchSpacing + lineHeight12() +
           count * (foundSpacing + lineHeight12());
}

void SearchCard::paintContent(QPainter& painter, const QRectF& content) const
{
    art::paintLine(painter, QRectF(content.left(), content.top(), content.width(), labelHeight()),
                   art::text("Chercher"), Tokens::font(12, QFont::Medium), Tokens::textSecondary.color());

    // fieldRect counts from the card's corner, so the padding is taken off before moving to the
    // content's corner. With the content at (16, 16) the shift is zero.
    const QRectF field = fieldRect().translated(content.topLeft() - QPointF(searchPadding, searchPadding));
    painter.save();
    painter.setPen(QPen(Tokens::accent.color(), fieldBorder));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path. Moving the path in by 0.75 keeps the whole border inside
    // the field, and the radius of 7.25 leaves the outer corner at 8.
    const double half = fieldBorder / 2;
    painter.drawRoundedRect(field.adjusted(half, half, -half, -half), fieldRadius - half, fieldRadius - half);
    painter.restore();
    const QRectF query = field.adjusted(fieldInsetX, fieldInsetY, -fieldInsetX, -fieldInsetY);
    art::paintSymbol(painter, query, QStringLiteral("magnifyingglass"), 12, Tokens::iconAccent.color(),
                     Symbols::Weight::semibold);
    const double queryLeft = query.left() + art::symbolSide(12) + searchSymbolSpacing;
    art::paintLine(painter, QRectF(queryLeft, query.top(), query.right() - queryLeft, query.height()),
                   art::text("factures de l'an dernier"), Tokens::font(13), Tokens::textPrimary.color());

    double y = field.bottom() + searchSpacing;
    const QRectF result(content.left(), y, content.width(), lineHeight12());
    art::paintSymbol(painter, result, QStringLiteral("doc"), 12, Tokens::iconSecondary.color());
    const double textLeft = result.left() + art::symbolSide(12) + searchSymbolSpacing;
    const QRectF resultText(textLeft, y, result.right() - textLeft, result.height());
    // The 7 is part of the text and is not tied to the size of found().
    art::paintLine(painter, resultText, art::text("Fichiers trouvés · 7"), Tokens::font(12),
                   Tokens::textPrimary.color());
    // Right-aligned in the rectangle the count also uses, so the two texts together must fit its
    // width.
    art::paintLine(painter, resultText, art::text("Agir sur les 7"), Tokens::font(12, QFont::Medium),
                   Tokens::textAccent.color(), Qt::AlignRight | Qt::AlignVCenter);
    y += result.height();

    for (const Found& file : found()) {
        y += foundSpacing;
        // Starts at the result text rather than at its symbol, so the file names line up under the
        // count.
        const QRectF row(textLeft, y, result.right() - textLeft, lineHeight12());
        art::paintLine(painter, row, art::text(file.name), Tokens::font(12), Tokens::textPrimary.color());
        art::paintLine(painter, row, art::text(file.folder), Tokens::font(11), Tokens::textSecondary.color(),
                       Qt::AlignRight | Qt::AlignVCenter);
        y += row.height();
    }
}

} // namespace quorvane
