/*
 * Paints a fixed illustration of names before and after a renaming. The constructor asks for the
 * card to be sized, contentHeight adds up the rows, and paintContent walks down the same rows with
 * a running y. Both take row heights from the same helpers and spacings, so a change to the order
 * or number of gaps in one has to be repeated in the other.
 */
#include "ui/onboarding/art/RenameCard.h"

#include "ui/foundation/Tokens.h"
#include "ui/onboarding/art/ArtText.h"

#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {

constexpr double renameWidth = 360;
constexpr double renamePadding = 16;
constexpr double renameCardSpacing = 12;
constexpr double pairSpacing = 4;
constexpr double symbolColumn = 16;
constexpr double renameCardSymbolSpacing = 8;

QFont headingFont()
{
    return Tokens::font(12, QFont::Medium);
}
QFont beforeFont()
{
    return Tokens::font(12);
}
QFont afterFont()
{
    return Tokens::font(13, QFont::Medium);
}

// The taller of the text line and the 12 px symbol, rounded up, so that neither sticks out of the
// row and the rows below advance by whole steps.
double beforeHeight()
{
    return std::ceil(std::max(art::lineHeight(beforeFont()), art::symbolSide(12)));
}
double afterHeight()
{
    return std::ceil(std::max(art::lineHeight(afterFont()), art::symbolSide(12)));
}

} // namespace

RenameCard::RenameCard(QWidget* parent)
    : FloatingCard(renameWidth, renamePadding, parent)
{
    // Called here and not left to the base constructor: while FloatingCard is being constructed, a
    // virtual call would not yet reach this class's contentHeight.
    fitContent();
}

const QList<RenameCard::Pair>& RenameCard::pairs()
{
    // Built once, on the first call. `after` stays a source text here and is looked up by
    // art::text at each paint, while `before` is painted untouched.
    static const QList<Pair> pairs{
        {QStringLiteral("photo"), QStringLiteral("IMG_4102.HEIC"),
         QT_TRANSLATE_NOOP("OnboardingArt", "Gâteau d'anniversaire.heic")},
        {QStringLiteral("waveform"), QStringLiteral("Mémo vocal 14.m4a"),
         QT_TRANSLATE_NOOP("OnboardingArt", "Rendez-vous chez le garagiste.m4a")},
        {QStringLiteral("film"), QStringLiteral("VID_20260812.mov"),
         QT_TRANSLATE_NOOP("OnboardingArt", "Baignade au lac d'Annecy.mov")},
    };
    return pairs;
}

double RenameCard::contentHeight() const
{
    const auto count = double(pairs().size());
    const double pair = beforeHeight() + pairSpacing + afterHeight();
    // The 1 is the separator. Each pair has its gap above it, the first included, and nothing
    // follows the last: with rows 20 high a pair takes 20 + 4 + 20 = 44, and three take 3 × (12 +
    // 44) = 168.
    return std::ceil(art::lineHeight(headingFont())) + renameCardSpacing + 1 +
           count * (renameCardSpacing + pair);
}

void RenameCard::paintContent(QPainter& painter, const QRectF& content) const
{
    double y = content.top();
    const double headingHeight = std::ceil(art::lineHeight(headingFont()));
    art::paintLine(painter, QRectF(content.left(), y, content.width(), headingHeight),
                   art::text("Renommer · d'après le contenu"), headingFont(), Tokens::textSecondary.color());
    y += headingHeight + renameCardSpacing;
    art::paintSeparator(painter, content.left(), y, content.width());
    y += 1;

    const double textLeft = content.left() + symbolColumn + renameCardSymbolSpacing;
    const double textWidth = content.right() - textLeft;
    for (const Pair& pair : pairs()) {
        y += renameCardSpacing;
        const QRectF symbolBefore(content.left(), y, symbolColumn, beforeHeight());
        art::paintSymbol(painter, symbolBefore, pair.symbol, 12, Tokens::iconSecondary.color(),
                         Symbols::Weight::regular, true);
        art::paintLine(painter, QRectF(textLeft, y, textWidth, beforeHeight()), pair.before, beforeFont(),
                       Tokens::textSecondary.color());
        // Only the small gap separates the two names of a file, so they read as one pair against
        // the wider gap between files.
        y += beforeHeight() + pairSpacing;
        const QRectF symbolAfter(content.left(), y, symbolColumn, afterHeight());
        art::paintSymbol(painter, symbolAfter, QStringLiteral("arrow.right"), 12, Tokens::iconAccent.color(),
                         Symbols::Weight::semibold, true);
        art::paintLine(painter, QRectF(textLeft, y, textWidth, afterHeight()), art::text(pair.after),
                       afterFont(), Tokens::textPrimary.color());
        y += afterHeight();
    }
}

} // namespace quorvane
