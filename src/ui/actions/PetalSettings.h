#pragma once

#include "ui/foundation/ElidedLabel.h"
#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QList>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace quorvane {

class ActionDetail;
class CapsuleButton;
class IconPicker;
class PetalBadge;
class PlainButton;

// The panel that sets one petal, under a header of its badge, its title and the tile's detail line:
// its place among the petals (another number exchanges the two),
// its icon and colour (the icon picker, embedded), and the buttons that edit or delete its custom
// action and take it off the rosette. It never changes the layout: each edit goes to `change`,
// whose owner applies it to a copy and keeps the copy when it differs, then passes the new layout
// back with setLayout. Deleting and removing close the panel first (`onClose` runs inside the
// button's click: an owner that destroys the panel then does it with deleteLater).
class PetalSettings final : public QWidget
{
    Q_OBJECT
public:
    using Edit = std::function<void(PetalLayout&)>;
    using Change = std::function<void(const Edit&)>;

    PetalSettings(const PetalItem& item, const PetalLayout& layout, Change change,
                  std::function<void()> onEdit, std::function<void()> onClose,
                  std::function<void()> openEmojiChooser = {}, QWidget* parent = nullptr);

    // The owner's usual rule: the edit runs on a copy of the owner's layout as it is at that moment
    // (`layout` reads it), and `onChange` receives the copy only when it differs (petals, icons,
    // colours or custom actions).
    static Change changeRule(std::function<PetalLayout()> layout,
                             std::function<void(const PetalLayout&)> onChange);

    const PetalLayout& layout() const { return m_layout; }
    // Shows the layout after an edit; the picker keeps its page and texts.
    void setLayout(const PetalLayout& layout);

    // The parts, for tests.
    ElidedLabel* title() const { return m_title; }
    ActionDetail* detail() const { return m_detail; }
    const QList<PlainButton*>& placeButtons() const { return m_placeButtons; }
    QWidget* placeSection() const { return m_placeSection; }
    IconPicker* picker() const { return m_picker; }
    CapsuleButton* editButton() const { return m_editButton; }
    CapsuleButton* deleteButton() const { return m_deleteButton; }
    CapsuleButton* removeButton() const { return m_removeButton; }

    static constexpr double panelWidth = 320;
    static constexpr double padding = 16;
    static constexpr double placeWidth = 32;
    static constexpr double placeHeight = 28;
    static constexpr double placeSpacing = 4;

    // "Pétale <n>, à la place de <title>".
    static QString placeToolTip(int number, const QString& title);
    // "Pétale <n>".
    static QString placeLabel(int number);

private:
    void refresh();
    void rebuildPlaces();
    std::optional<int> index() const;
    PetalIcon currentIcon() const;

    PetalItem m_item;
    PetalLayout m_layout;
    Change m_change;
    std::function<void()> m_onEdit;
    std::function<void()> m_onClose;

    PetalBadge* m_badge = nullptr;
    ElidedLabel* m_title = nullptr;
    ActionDetail* m_detail = nullptr;
    QWidget* m_placeSection = nullptr;
    QHBoxLayout* m_placeRow = nullptr;
    QList<PlainButton*> m_placeButtons;
    IconPicker* m_picker = nullptr;
    CapsuleButton* m_editButton = nullptr;
    CapsuleButton* m_deleteButton = nullptr;
    CapsuleButton* m_removeButton = nullptr;
};

} // namespace quorvane
