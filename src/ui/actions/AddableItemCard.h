#pragma once

#include "ui/actions/ActionFormServices.h"
#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QMenu;

namespace quorvane {

class AddCard;
class Popover;
class ReplacePetalList;

// The "À ajouter" card of a built-in action or a custom action that is not on the rosette. A click
// makes it the last petal; with a full rosette it asks which petal it replaces instead. A custom
// action's card also edits and deletes the action from its context menu. Every edit runs on a copy
// of the layout and reaches `onChange` only when the copy differs.
class AddableItemCard final : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const PetalLayout&)>;

    AddableItemCard(const PetalItem& item, const PetalLayout& layout, OnChange onChange,
                    ActionFormServices forms = {}, QWidget* parent = nullptr);
    ~AddableItemCard() override;

    const PetalItem& item() const { return m_item; }
    void setLayout(const PetalLayout& layout);

    // The click: adds the item, or with 8 petals opens the replacement list.
    void add();
    // The list's choice: the item takes the place of the petal at `index`.
    void replace(int index);
    // "Modifier…": the form of the custom action.
    void edit();
    // "Supprimer l'action", at once.
    void deleteAction();
    // The context menu (none for a built-in action), owned by `parent`.
    QMenu* contextMenu(QWidget* parent);

    bool isReplacing() const;
    bool isEditing() const { return m_form != nullptr; }

    // The parts, for tests.
    AddCard* card() const { return m_card; }
    ReplacePetalList* replaceList() const;
    ActionForm* editForm() const { return m_form; }

    // "Ajouter <title> à la rosace", or with 8 petals "Remplacer un pétale par <title>".
    static QString accessibilityLabel(const QString& title, bool isFull);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    void apply(const std::function<void(PetalLayout&)>& edit);
    void closeReplacement();

    PetalItem m_item;
    PetalLayout m_layout;
    OnChange m_onChange;
    ActionFormServices m_forms;
    AddCard* m_card = nullptr;
    QPointer<Popover> m_popover;
    QPointer<ActionForm> m_form;
};

} // namespace quorvane
