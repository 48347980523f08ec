#pragma once

#include "ui/actions/ActionFormServices.h"
#include "ui/actions/PetalSettings.h"
#include "ui/foundation/ElidedLabel.h"
#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace quorvane {

class ActionDetail;
class PetalBadge;
class PetalKey;
class Popover;

// One row of the editor's list of petals: the icon badge, the title and its detail line, the key
// cap of the petal's number and, under the pointer, a drag handle. Clicking it (or Space, or the
// assistive default action) selects it, which presents the petal's settings in a popover beside
// it; clearing the selection closes them. Its context menu moves the petal to another number, opens
// the settings, edits or deletes a custom action and takes the petal off the rosette. Every edit
// runs on a copy of the layout and reaches `onChange` only when the copy differs; the layout comes
// back through setLayout. The tile knows nothing of dragging beyond its open-hand pointer: the
// editor makes it a drag source and a drop target, and sets its drop outline.
class ActionTile final : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const PetalLayout&)>;
    // The editor's selected item, shared by all its tiles.
    struct Selection
    {
        std::function<std::optional<PetalItem>()> get;
        std::function<void(const std::optional<PetalItem>&)> set;
    };

    ActionTile(const PetalItem& item, const PetalLayout& layout, OnChange onChange, Selection selection,
               ActionFormServices forms = {}, QWidget* parent = nullptr);
    ~ActionTile() override;

    const PetalItem& item() const { return m_item; }
    const PetalLayout& layout() const { return m_layout; }
    void setLayout(const PetalLayout& layout);
    // The selection moved: presents or closes the settings.
    void selectionChanged();

    std::optional<int> index() const;
    bool isSelected() const;
    bool isHovered() const { return m_isHovered; }
    bool isEditing() const { return m_form != nullptr; }
    bool isDropTarget() const { return m_isDropTarget; }
    void setDropTarget(bool isTarget);

    // The user's operations.
    void select();
    // Closes the settings, then on the next turn of the event loop opens the form of its custom
    // action (nothing for any other petal).
    void edit();
    // The change rule: `edit` on a copy of the layout; `onChange` only when the copy differs.
    void apply(const PetalSettings::Edit& edit);
    // The context menu for the layout as it is (none when it would be empty), owned by `parent`.
    QMenu* contextMenu(QWidget* parent);

public slots:
    // The assistive default action: selects the tile.
    void accessiblePress() { select(); }

public:
    // The parts, for tests.
    PetalBadge* badge() const { return m_badge; }
    ElidedLabel* title() const { return m_title; }
    ActionDetail* detail() const { return m_detail; }
    PetalKey* key() const { return m_key; }
    QWidget* handle() const { return m_handle; }
    // The settings while they are presented.
    PetalSettings* settings() const;
    // The edit form while it is open.
    ActionForm* editForm() const { return m_form; }

    static constexpr double cornerRadius = 12;
    static constexpr double spacing = 12;
    static constexpr double selectedStroke = 1.5;

    // "pétale <n>".
    static QString accessibleValue(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    void presentSettings();
    void closeSettings();
    std::optional<CustomAction> customAction() const;

    PetalItem m_item;
    PetalLayout m_layout;
    OnChange m_onChange;
    Selection m_selection;
    ActionFormServices m_forms;
    bool m_isHovered = false;
    bool m_isDropTarget = false;
    std::optional<QPoint> m_pressedAt;

    PetalBadge* m_badge = nullptr;
    ElidedLabel* m_title = nullptr;
    ActionDetail* m_detail = nullptr;
    PetalKey* m_key = nullptr;
    QWidget* m_handle = nullptr;
    QPointer<Popover> m_popover;
    QPointer<ActionForm> m_form;
};

} // namespace quorvane
