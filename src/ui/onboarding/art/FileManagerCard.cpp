/*
 * Lays out and paints a sample window made of a title, a divider and a list of rows. The
 * constructor measures the content once through fitContent(), which calls contentHeight(), and
 * paintContent() later places the rows with rowRect(). Measuring and painting share titleHeight(),
 * rowHeight() and the constants below, so a change to the list's geometry has to reach both
 * contentHeight() and rowRect().
 */
#include "ui/onboarding/art/FileManagerCard.h"

#include "ui/foundation/Tokens.h"
#include "ui/onboarding/art/ArtText.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvane {

namespace {

constexpr double windowWidth = 256;
constexpr double fileManagerCardFontSize = 12;
constexpr double titleInsetX = 16;
constexpr double titleInsetY = 12;
constexpr double listInset = 8;
constexpr double rowSpacing = 2;
constexpr double rowInsetX = 8;
constexpr double rowInsetY = 4;
constexpr double rowRadius = 6;
constexpr double symbolSpacing = 8;

double titleHeight()
{
    return std::ceil(art::lineHeight(Tokens::font(fileManagerCardFontSize, QFont::DemiBold))) +
           2 * titleInsetY;
}

// The taller of the text line and the symbol decides, rounded up to a whole pixel, so neither
// exceeds the row when the font's metrics change.
double rowHeight()
{
    return std::ceil(std::max(art::lineHeight(Tokens::font(fileManagerCardFontSize)),
                              art::symbolSide(fileManagerCardFontSize))) +
           2 * rowInsetY;
}

} // namespace

// The padding is 0 so that the divider can run from edge to edge; the title and the list apply
// their own insets instead.
FileManagerCard::FileManagerCard(QWidget* parent)
    : FloatingCard(windowWidth, 0, parent)
{
    // The height comes from a virtual call, which reaches this class's contentHeight() here but
    // could not from the base constructor.
    fitContent();
}

const QList<FileManagerCard::Row>& FileManagerCard::rows()
{
    static const QList<Row> rows{
        {QStringLiteral("Facture_Ondalis_oct.pdf"), QStringLiteral("doc"), true},
        {QStringLiteral("IMG_4102.HEIC"), QStringLiteral("photo"), true},
        {QStringLiteral("devis-kazaw-v2.pdf"), QStringLiteral("doc"), true},
        {QStringLiteral("VID_20260812.mov"), QStringLiteral("film"), true},
        {QStringLiteral("Notes réunion.txt"), QStringLiteral("doc.text"), false},
    };
    return rows;
}

QRectF FileManagerCard::rowRect(int index) const
{
    // The 1 is the divider's thickness. Row 0 starts 8 below the divider, and each later row
    // starts one row height plus 2 further down.
    const double top = titleHeight() + 1 + listInset + index * (rowHeight() + rowSpacing);
    return {listInset, top, windowWidth - 2 * listInset, rowHeight()};
}

double FileManagerCard::contentHeight() const
{
    // Five rows have four gaps between them, hence 5 row heights plus 8; listInset counts twice,
    // above the first row and below the last.
    const auto count = double(rows().size());
    return titleHeight() + 1 + 2 * listInset + count * rowHeight() + (count - 1) * rowSpacing;
}

void FileManagerCard::paintContent(QPainter& painter, const QRectF& content) const
{
    const QFont titleFont = Tokens::font(fileManagerCardFontSize, QFont::DemiBold);
    art::paintLine(
        painter,
        QRectF(content.left() + titleInsetX, content.top(), content.width() - 2 * titleInsetX, titleHeight()),
        art::text("Téléchargements"), titleFont, Tokens::textPrimary.color());
    art::paintSeparator(painter, content.left(), content.top() + titleHeight(), content.width());

    const QFont nameFont = Tokens::font(fileManagerCardFontSize);
    for (int i = 0; i < rows().size(); ++i) {
        const Row& row = rows()[i];
        // rowRect() counts from the card's corner, while painting happens in the widget's
        // coordinates, which also include the shadow's margin.
        const QRectF rect = rowRect(i).translated(content.topLeft());
        if (row.selected) {
            QPainterPath shape;
            shape.addRoundedRect(rect, rowRadius, rowRadius);
            painter.fillPath(shape, Tokens::accent.color());
        }
        const QColor ink = row.selected ? Tokens::textOnAccent.color() : Tokens::textPrimary.color();
        const QRectF inside = rect.adjusted(rowInsetX, rowInsetY, -rowInsetX, -rowInsetY);
        art::paintSymbol(painter, inside, row.symbol, fileManagerCardFontSize, ink);
        const double textLeft = inside.left() + art::symbolSide(fileManagerCardFontSize) + symbolSpacing;
        art::paintLine(painter, QRectF(textLeft, inside.top(), inside.right() - textLeft, inside.height()),
                       row.name, nameFont, ink);
    }
}

} // namespace quorvane
