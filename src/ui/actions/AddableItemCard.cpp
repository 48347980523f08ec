/*
 * Keeps a copy of the layout for one item and turns the card's click and context menu into layout
 * edits. add() either adds the item or, when the rosette is full, opens a popover whose choice
 * comes back through replace(). These two, deleteAction() and the edit form all go through
 * apply(), which hands a changed copy to m_onChange and leaves m_layout alone. The card shows the
 * result only once setLayout() brings in the new layout and refresh() rebuilds the content.
 */
#include "ui/actions/AddableItemCard.h"

#include "ui/actions/AddCard.h"
#include "ui/actions/Popover.h"
#include "ui/actions/ReplacePetalList.h"
#include "ui/foundation/PetalAction.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/PetalIconView.h"
#include "ui/rosette/RosacePetal.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace quorvane {

AddableItemCard::AddableItemCard(const PetalItem& item, const PetalLayout& layout, OnChange onChange,
                                 ActionFormServices forms, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_layout(layout)
    , m_onChange(std::move(onChange))
    , m_forms(std::move(forms))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_card = new AddCard(
        {}, [this] { add(); }, this);
    column->addWidget(m_card);
    refresh();
}

AddableItemCard::~AddableItemCard()
{
    // An open popover holds callbacks that capture this card, so it is discarded before the card
    // goes.
    if (m_popover)
        m_popover->discard();
}

QString AddableItemCard::accessibilityLabel(const QString& title, bool isFull)
{
    return isFull ? tr("Remplacer un pétale par %1").arg(title) : tr("Ajouter %1 à la rosace").arg(title);
}

void AddableItemCard::setLayout(const PetalLayout& layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    refresh();
}

void AddableItemCard::refresh()
{
    AddCard::Content content;
    content.title = m_layout.title(m_item);
    const RosacePetal look = RosacePetal::fromItem(m_item, m_layout, true);
    // The look is captured by value and stays as it was at this refresh, but the colour is
    // resolved at each paint and so follows a change of appearance.
    content.icon = [look](QPainter& painter, const QRectF& frame) {
        PetalIconView::paint(
            painter, frame.center(), look.symbol, look.emoji,
            PetalIconView::symbolColor(look.color, false, platform::Appearance::current().settings()), 16);
    };
    // An item that is not built-in is taken to be custom, so its id is read without a check. If
    // the layout has no such action, the detail stays empty and carries no warning.
    if (const auto action = m_item.builtInAction()) {
        content.detail = subtitle(*action);
    } else if (const auto custom = m_layout.customAction(*m_item.customActionId())) {
        content.detail = Wording::destinationLabel(*custom);
        content.isDanger = !custom->destinationIsReachable();
    }
    content.accessibilityLabel = accessibilityLabel(content.title, !m_layout.canAdd());
    m_card->setContent(std::move(content));
}

void AddableItemCard::apply(const std::function<void(PetalLayout&)>& edit)
{
    PetalLayout copy = m_layout;
    edit(copy);
    if (copy != m_layout && m_onChange)
        m_onChange(copy);
}

void AddableItemCard::add()
{
    if (!m_layout.canAdd()) {
        // A second click while the list is open changes nothing.
        if (m_popover)
            return;
        auto* list = new ReplacePetalList(m_item, m_layout, [this](int index) { replace(index); });
        // Closed without a choice (Escape, a click elsewhere): the card asks again at its next click.
        m_popover = new Popover(list, m_card, Popover::Edge::bottom, [this] { m_popover = nullptr; });
        m_popover->setTranslucency(m_forms.translucency);
        m_popover->present();
        return;
    }
    const PetalItem item = m_item;
    apply([item](PetalLayout& l) { l.add(item); });
}

void AddableItemCard::closeReplacement()
{
    if (!m_popover)
        return;
    // m_popover is cleared before dismiss(), so isReplacing() is already false for code that runs
    // during the closing.
    std::exchange(m_popover, nullptr)->dismiss();
}

void AddableItemCard::replace(int index)
{
    // The list closes before the edit goes out, so isReplacing() is false by the time m_onChange
    // runs.
    closeReplacement();
    const PetalItem item = m_item;
    apply([item, index](PetalLayout& l) { l.place(item, index); });
}

bool AddableItemCard::isReplacing() const
{
    return m_popover != nullptr;
}

ReplacePetalList* AddableItemCard::replaceList() const
{
    return m_popover && m_popover->isVisible() ? qobject_cast<ReplacePetalList*>(m_popover->content())
                                               : nullptr;
}

void AddableItemCard::edit()
{
    // While a form is open a second request is ignored; the QPointer falls back to null when the
    // form is destroyed, and editing is possible again.
    if (!m_form)
        m_form = m_forms.presentEdit(this, m_item, m_layout, [this](const auto& edit) { apply(edit); });
}

void AddableItemCard::deleteAction()
{
    if (const auto id = m_item.customActionId())
        apply([id = *id](PetalLayout& l) { l.deleteCustomAction(id); });
}

QMenu* AddableItemCard::contextMenu(QWidget* parent)
{
    if (!m_item.customActionId())
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->addAction(tr("Modifier…"), this, [this] { edit(); });
    menu->addAction(tr("Supprimer l'action"), this, [this] { deleteAction(); });
    return menu;
}

void AddableItemCard::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = contextMenu(this);
    if (!menu)
        return;
    // popup() returns at once, so the menu must delete itself on closing; otherwise each right
    // click would leave one more menu alive under this card.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace quorvane
