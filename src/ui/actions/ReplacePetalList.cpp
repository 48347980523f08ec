/*
 * Stacks a heading, a wrapped explanation and one row button per petal of the layout in a column
 * of fixed width. A click on a row goes through that row's action to the callback, with the
 * petal's index in the layout.
 */
#include "ui/actions/ReplacePetalList.h"

#include "ui/actions/ReplacePetalRow.h"
#include "ui/actions/TextLabels.h"
#include "ui/foundation/Tokens.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

ReplacePetalList::ReplacePetalList(const PetalItem& item, const PetalLayout& layout,
                                   std::function<void(int)> onChoose, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(int(listWidth));
    auto* column = new QVBoxLayout(this);
    // These margins leave 256 − 12 − 12 = 232 px for the rows, the width their size hint asks for.
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_heading =
        TextLabels::make(tr("Remplacer quel pétale ?"), 13, QFont::DemiBold, Tokens::textPrimary, this);
    TextLabels::markAsHeading(m_heading);
    m_explanation = TextLabels::make(explanationText(layout.title(item)), 11, QFont::Normal,
                                     Tokens::textSecondary, this, true);
    texts->addWidget(m_heading);
    texts->addWidget(m_explanation);
    column->addLayout(texts);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    for (int i = 0; i < layout.items.size(); ++i) {
        // The index is captured by value and the callback is copied into each row: the third row
        // shows 3 and calls onChoose(2).
        auto* row = new ReplacePetalRow(
            i + 1, layout.items.at(i), layout, [onChoose, i] { onChoose(i); }, this);
        rows->addWidget(row);
        m_rows.append(row);
    }
    column->addLayout(rows);
}

QString ReplacePetalList::explanationText(const QString& title)
{
    return tr("« %1 » prend sa place ; l'autre retourne dans « À ajouter ».").arg(title);
}

} // namespace quorvane
