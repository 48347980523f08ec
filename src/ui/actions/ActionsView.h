#pragma once

#include "ui/actions/ActionFormServices.h"
#include "ui/rosette/ActionDraft.h"
#include "ui/rosette/LayoutStorageNotice.h"
#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace quorvane {

class ActionTile;
class AddCard;
class AddableItemCard;
class PetalDragState;
class PetalDrop;
class RosacePreview;

// The Actions tab: the user's rosette of 2 to 8 petals as a small drawing and as a list of rows,
// beside the "À ajouter" grid of what can go on it (built-in and custom actions that are not on
// it, ready-made templates) and a card that starts a new custom action. Petals are composed by
// clicks and by dragging rows and cards onto the drawing or onto a row; a row's settings set its
// place, icon and colour; custom actions are made and edited in a form. The view never changes
// the layout it was given: every edit runs one layout operation on a copy and hands the copy to
// `onChange` when it differs (a new action is handed over in every case); the host passes the
// layout back through setLayout. A pending draft from the host opens the form when the view comes
// on screen, or when a new one arrives while it shows, and `onDraftShown` says it has been taken.
class ActionsView final : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const PetalLayout&)>;

    ActionsView(const PetalLayout& layout, OnChange onChange, const std::optional<ActionDraft>& draft,
                std::function<void()> onDraftShown, ActionFormServices forms = {}, QWidget* parent = nullptr);
    ~ActionsView() override;

    const PetalLayout& layout() const { return m_layout; }
    // The host's layout, after an edit made here or elsewhere.
    void setLayout(const PetalLayout& layout);
    // The host could not store the last change and kept the layout it had: the tab says so until
    // a new layout arrives.
    void setSaveFailed(bool failed);
    QLabel* saveFailureLabel() const { return m_saveFailure; }
    static QString saveFailureText();
    // What the host says of the stored layout and its settings file (what could not be read, where it
    // was kept); shown while it says something.
    void setStorageNotice(const LayoutStorageNotice& notice);
    QLabel* storageNoticeLabel() const { return m_storageNotice; }
    // The notice's sentences, the paths in the home folder starting with "~": what concerns the
    // layout, then on a line of its own what concerns the settings file; empty for an empty notice.
    static QString storageNoticeText(const LayoutStorageNotice& notice);
    const std::optional<ActionDraft>& draft() const { return m_draft; }
    // The host's pending draft; a new one opens the form while the view shows.
    void setDraft(const std::optional<ActionDraft>& draft);

    // The layout as the drop under way would leave it (the stored one otherwise).
    PetalLayout previewLayout() const;
    // Opens the form on the pending draft, if there is one, and tells the host.
    void showPendingDraft();
    // A drop's commit: the item goes to the petal at `index` (a swap for a petal).
    void commitDrop(const PetalItem& item, int index);
    // The "Créer une action" card and a template card: the form on a blank or a ready-made draft.
    void startCreating(const ActionDraft& draft);

    // View state.
    PetalDragState& drag() const { return *m_drag; }
    const std::optional<PetalItem>& selected() const { return m_selected; }
    void setSelected(const std::optional<PetalItem>& item);
    const std::optional<ActionDraft>& creating() const { return m_creating; }

    // The parts, for tests.
    QLabel* countLabel() const { return m_count; }
    RosacePreview* preview() const { return m_preview; }
    QList<ActionTile*> tiles() const;
    QLabel* addSentence() const { return m_addSentence; }
    // The cards of the grid in order, the creation card last.
    QList<QWidget*> cards() const { return m_cards; }
    AddCard* createCard() const { return m_createCard; }
    ActionForm* form() const { return m_form; }

    static constexpr double columnWidth = 264;

    // "Ta rosace · <n> pétales".
    static QString countText(int count);
    // The line above the grid, for a rosette of `count` petals.
    static QString addSentenceText(int count);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildTiles();
    void rebuildCards();
    void refreshDrag();
    AddCard* templateCard(const ActionTemplate& made);

    PetalLayout m_layout;
    OnChange m_onChange;
    std::optional<ActionDraft> m_draft;
    std::function<void()> m_onDraftShown;
    ActionFormServices m_forms;
    PetalDragState* m_drag;
    std::optional<PetalItem> m_selected;
    std::optional<ActionDraft> m_creating;
    bool m_hasAppeared = false;

    QLabel* m_count = nullptr;
    QLabel* m_saveFailure = nullptr;
    QLabel* m_storageNotice = nullptr;
    RosacePreview* m_preview = nullptr;
    PetalDrop* m_previewDrop = nullptr;
    QVBoxLayout* m_list = nullptr;
    QHash<PetalItem, ActionTile*> m_tiles;
    QHash<PetalItem, PetalDrop*> m_rowDrops;
    QLabel* m_addSentence = nullptr;
    QGridLayout* m_grid = nullptr;
    QHash<PetalItem, AddableItemCard*> m_itemCards;
    QList<QWidget*> m_cards;
    AddCard* m_createCard = nullptr;
    QPointer<ActionForm> m_form;
};

} // namespace quorvane
