/*
 * Draws a picture of a file manager's context menu with the application's own action between two
 * dividers, highlighted when installed, dashed and faded when not. One static table of lines
 * drives it all: contentHeight adds up their heights, paintContent walks them from top to bottom
 * and actionRect finds where the action falls. They share heightOf, so a line's height has to
 * change there or in its constants to keep measure and picture together.
 */
#include "ui/onboarding/art/ContextMenuCard.h"

#include "platform/FileManagerIntegration.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/AppSymbol.h"
#include "ui/onboarding/art/ArtText.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {

constexpr double menuWidth = 232;
constexpr double menuPadding = 6;
constexpr double contextMenuCardFontSize = 12;
constexpr double itemHeight = 26;
constexpr double actionHeight = 30;
constexpr double dividerHeight = 9;
constexpr double insetX = 10;
constexpr double iconColumn = 16;
constexpr double iconSpacing = 8;
constexpr double itemRadius = 6;

// One line of the menu: a command with its key, a divider, or our action.
struct Line
{
    enum class Kind
    {
        command,
        divider,
        action
    };
    Kind kind;
    const char* title = nullptr;
    const char* keys = nullptr;
};

// Titles are stored as French source strings and translated at paint time through art::text, so
// the static table does not freeze a language. The action has no title here, because its name
// comes from FileManagerIntegration.
const QList<Line>& lines()
{
    static const QList<Line> lines{
        {Line::Kind::command, QT_TRANSLATE_NOOP("OnboardingArt", "Ouvrir"), nullptr},
        {Line::Kind::command, QT_TRANSLATE_NOOP("OnboardingArt", "Copier"), "Ctrl+C"},
        {Line::Kind::command, QT_TRANSLATE_NOOP("OnboardingArt", "Renommer…"), "F2"},
        {Line::Kind::divider},
        {Line::Kind::action},
        {Line::Kind::divider},
        {Line::Kind::command, QT_TRANSLATE_NOOP("OnboardingArt", "Propriétés"), nullptr},
    };
    return lines;
}

double heightOf(const Line& line)
{
    switch (line.kind) {
    case Line::Kind::command:
        return itemHeight;
    case Line::Kind::divider:
        return dividerHeight;
    case Line::Kind::action:
        return actionHeight;
    }
    return 0;
}

} // namespace

ContextMenuCard::ContextMenuCard(bool isInstalled, QWidget* parent)
    : FloatingCard(menuWidth, menuPadding, parent)
    , m_isInstalled(isInstalled)
{
    fitContent();
}

void ContextMenuCard::setInstalled(bool installed)
{
    if (installed == m_isInstalled)
        return;
    m_isInstalled = installed;
    // A repaint is enough, since no line's height depends on the installed state.
    update();
}

// Adds up the lines above the action, starting below the padding: 6 + 3 × 26 + 9 = 93, which gives
// a rectangle at (6, 93) of 220 × 30. It would be empty if the table had no action.
QRectF ContextMenuCard::actionRect() const
{
    double y = menuPadding;
    for (const Line& line : lines()) {
        if (line.kind == Line::Kind::action)
            return {menuPadding, y, menuWidth - 2 * menuPadding, actionHeight};
        y += heightOf(line);
    }
    return {};
}

// Four commands, two dividers and the action make 4 × 26 + 2 × 9 + 30 = 152, with the menu's
// padding left out.
double ContextMenuCard::contentHeight() const
{
    double height = 0;
    for (const Line& line : lines())
        height += heightOf(line);
    return height;
}

void ContextMenuCard::paintContent(QPainter& painter, const QRectF& content) const
{
    const QFont font = Tokens::font(contextMenuCardFontSize);
    double y = content.top();
    for (const Line& line : lines()) {
        const QRectF rect(content.left(), y, content.width(), heightOf(line));
        y += rect.height();
        const QRectF inside = rect.adjusted(insetX, 0, -insetX, 0);
        // Commands keep the icon column free although they draw no icon, so their titles line up
        // with the action's.
        const double textLeft = inside.left() + iconColumn + iconSpacing;
        const QRectF textRect(textLeft, inside.top(), inside.right() - textLeft, inside.height());
        switch (line.kind) {
        case Line::Kind::divider:
            // The half pixel centres the 1 px divider: in a height of 9 the middle is 4.5, so it
            // starts at 4.
            art::paintSeparator(painter, inside.left(), rect.center().y() - 0.5, inside.width());
            break;
        case Line::Kind::command:
            art::paintLine(painter, textRect, art::text(line.title), font, Tokens::textPrimary.color());
            // Title and key share one rectangle and are drawn from its opposite ends, with nothing
            // to keep a long title off the key.
            if (line.keys)
                art::paintLine(painter, textRect, QString::fromLatin1(line.keys), Tokens::font(11),
                               Tokens::textSecondary.color(), Qt::AlignRight | Qt::AlignVCenter);
            break;
        case Line::Kind::action: {
            // Inset by half of the 1.5 stroke, so that the border stays within the line's
            // rectangle.
            const QRectF item = rect.adjusted(0.75, 0.75, -0.75, -0.75);
            painter.save();
            if (m_isInstalled) {
                QPainterPath shape;
                shape.addRoundedRect(item, itemRadius, itemRadius);
                painter.fillPath(shape, Tokens::accentTint.color());
                painter.setPen(QPen(Tokens::borderSelected.color(), 1.5));
            } else {
                painter.setPen(QPen(Tokens::border.color(), 1, Qt::DashLine));
                // Fades the dashed border and the symbol together; the restore below ends it
                // before the name is drawn.
                painter.setOpacity(0.6);
            }
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(item, itemRadius, itemRadius);
            // Moves the origin to the symbol's top left corner, centred in height; the restore
            // also undoes this, as textRect is in the earlier coordinates.
            painter.translate(inside.left(), inside.center().y() - iconColumn / 2);
            AppSymbol::paint(painter, true, iconColumn);
            painter.restore();
            art::paintLine(
                painter, textRect, platform::FileManagerIntegration::actionName(),
                Tokens::font(contextMenuCardFontSize, m_isInstalled ? QFont::DemiBold : QFont::Normal),
                m_isInstalled ? Tokens::textPrimary.color() : Tokens::textSecondary.color());
            break;
        }
        }
    }
}

} // namespace quorvane
