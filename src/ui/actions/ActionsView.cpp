/*
 * Builds the page where the rosette is composed: a preview and one row per petal on the left,
 * cards for what can be added on the right. Drops, tiles, cards and the creation form hand a
 * changed copy of the layout to onChange, and the page shows it only once the owner passes it back
 * through setLayout. Tiles and item cards are reused by item across rebuilds, so a row's open
 * popover outlives a layout change. The drag sources and drop targets share one PetalDragState,
 * whose signals lead to refreshDrag.
 */
#include "ui/actions/ActionsView.h"

#include "ui/actions/ActionTile.h"
#include "ui/actions/AddCard.h"
#include "ui/actions/AddableItemCard.h"
#include "ui/actions/PetalDragSource.h"
#include "ui/actions/PetalDragState.h"
#include "ui/actions/PetalDrop.h"
#include "ui/actions/RosacePreview.h"
#include "ui/actions/TextLabels.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/PetalIconView.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr double actionsViewSmallSize = 11;
constexpr double actionsViewBodySize = 13;

// Deletes the layout items only; a widget placed in the layout survives and keeps its parent,
// which lets the rebuilds put reused widgets back in a new order.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}

// A widget that goes once the event being handled, which may come from inside it, has returned.
void retire(QWidget* widget)
{
    widget->hide();
    widget->deleteLater();
}

} // namespace

ActionsView::ActionsView(const PetalLayout& layout, OnChange onChange,
                         const std::optional<ActionDraft>& draft, std::function<void()> onDraftShown,
                         ActionFormServices forms, QWidget* parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_onChange(std::move(onChange))
    , m_draft(draft)
    , m_onDraftShown(std::move(onDraftShown))
    , m_forms(std::move(forms))
    , m_drag(new PetalDragState(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The keyboard goes to the tiles and cards; the page itself scrolls to the one it reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    // The view paints the page's surface behind everything.
    page->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(20);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel* title = TextLabels::make(tr("Actions"), 22, QFont::DemiBold, Tokens::textPrimary, page);
    TextLabels::markAsHeading(title);
    header->addWidget(title);
    header->addWidget(
        TextLabels::make(tr("Compose ta rosace, de 2 à 8 pétales. Glisse une action sur un pétale, "
                            "ou ajoute-la. Crée tes propres actions."),
                         actionsViewBodySize, QFont::Normal, Tokens::textSecondary, page, true));
    column->addLayout(header);
    m_storageNotice =
        TextLabels::make(QString(), actionsViewSmallSize, QFont::Normal, Tokens::textWarning, page, true);
    // The copies' paths can be taken from here.
    m_storageNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_storageNotice->hide();
    column->addWidget(m_storageNotice);
    m_saveFailure = TextLabels::make(saveFailureText(), actionsViewSmallSize, QFont::Normal,
                                     Tokens::textDanger, page, true);
    m_saveFailure->hide();
    column->addWidget(m_saveFailure);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    columns->setAlignment(Qt::AlignTop);

    // Left: the rosette and its petals.
    auto* left = new QWidget(page);
    left->setFixedWidth(int(columnWidth));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(12);
    m_count = TextLabels::make(QString(), actionsViewBodySize, QFont::Medium, Tokens::textPrimary, left);
    TextLabels::markAsHeading(m_count);
    leftColumn->addWidget(m_count);
    m_preview = new RosacePreview(m_layout, std::nullopt, std::nullopt, false, true, left);
    leftColumn->addWidget(m_preview);
    // The petal count is read when a position is tested, so it follows layout changes. A drop here
    // ends in commitDrop, as it does on a row.
    m_previewDrop = new PetalDrop(
        m_preview, *m_drag, m_layout,
        [this](const QPointF& at) { return RosacePreview::petalIndex(at, int(m_layout.items.size())); },
        [this](const PetalItem& item, int index) { commitDrop(item, index); });
    m_list = new QVBoxLayout;
    m_list->setSpacing(4);
    leftColumn->addLayout(m_list);
    leftColumn->addWidget(
        TextLabels::make(tr("Clique sur une ligne pour régler son pétale : sa place, son icône, sa "
                            "couleur. Glisse-la pour l'échanger avec une autre."),
                         actionsViewSmallSize, QFont::Normal, Tokens::textSecondary, left, true));
    leftColumn->addStretch(1);
    columns->addWidget(left, 0, Qt::AlignTop);

    // Right: what can be added.
    auto* right = new QWidget(page);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(12);
    auto* addHeader = new QVBoxLayout;
    addHeader->setSpacing(2);
    QLabel* toAdd =
        TextLabels::make(tr("À ajouter"), actionsViewBodySize, QFont::Medium, Tokens::textPrimary, right);
    TextLabels::markAsHeading(toAdd);
    addHeader->addWidget(toAdd);
    m_addSentence =
        TextLabels::make(QString(), actionsViewSmallSize, QFont::Normal, Tokens::textSecondary, right, true);
    addHeader->addWidget(m_addSentence);
    rightColumn->addLayout(addHeader);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    rightColumn->addLayout(m_grid);
    rightColumn->addStretch(1);
    columns->addWidget(right, 1);
    column->addLayout(columns);
    column->addStretch(1);

    AddCard::Content creation;
    creation.title = tr("Créer une action");
    creation.detail = tr("Un filtre, un dossier, une icône.");
    creation.icon = [](QPainter& painter, const QRectF& frame) {
        constexpr double size = 12.8;
        // The glyph is centred in the frame: around a centre at 20 it runs from 13.6 to 26.4.
        const QRectF glyph(frame.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
        Symbols::paint(painter, glyph, QStringLiteral("plus"), Tokens::iconPrimary.color());
    };
    creation.showsAdd = false;
    creation.isDashed = true;
    // Made once and kept across rebuilds: rebuildCards places it last and takes the parent of new
    // cards from it, so it must exist before the first rebuild.
    m_createCard = new AddCard(
        creation, [this] { startCreating(ActionDraft::make({}, {}, std::nullopt, std::nullopt)); }, right);

    connect(m_drag, &PetalDragState::draggedChanged, this, &ActionsView::refreshDrag);
    connect(m_drag, &PetalDragState::targetChanged, this, &ActionsView::refreshDrag);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    // A click anywhere on the page ends a drag that was let go outside the drop targets.
    qApp->installEventFilter(this);

    // These need the parts built above: rebuildTiles fills m_count and m_list and updates
    // m_preview, rebuildCards fills m_grid and uses m_createCard. The tiles' parent is also found
    // through m_preview.
    rebuildTiles();
    rebuildCards();
}

ActionsView::~ActionsView()
{
    qApp->removeEventFilter(this);
}

QString ActionsView::countText(int count)
{
    return tr("Ta rosace · %1 pétales").arg(Wording::locale().toString(count));
}

QString ActionsView::addSentenceText(int count)
{
    // With the limit of 8 that the page header names, 7 petals still give the first sentence and 8
    // give the second.
    return count < PetalLayout::petalCountRange.upper ? tr("Un clic la met dans un pétale libre. Les modèles "
                                                           "s'ouvrent déjà remplis : tu vois le dossier "
                                                           "avant de valider.")
                                                      : tr("Ta rosace est pleine : un clic te demande quel "
                                                           "pétale remplacer. Les modèles s'ouvrent déjà "
                                                           "remplis.");
}

QList<ActionTile*> ActionsView::tiles() const
{
    // m_tiles is a hash with no useful order, so the layout's items give the order of the rows.
    QList<ActionTile*> shown;
    for (const PetalItem& item : m_layout.items)
        shown.append(m_tiles.value(item));
    return shown;
}

QString ActionsView::saveFailureText()
{
    return tr("Ce changement n'a pas pu être enregistré : ta rosace reste comme avant.");
}

void ActionsView::setSaveFailed(bool failed)
{
    m_saveFailure->setVisible(failed);
}

// Three left-out actions, no copy and intact settings give one paragraph of two sentences: the
// count, then the promise of a copy at the next change. Damaged settings add a paragraph of their
// own, after a newline.
QString ActionsView::storageNoticeText(const LayoutStorageNotice& notice)
{
    // The trailing slash keeps a sibling folder from matching: with /home/u as home, /home/u/x
    // becomes ~/x while /home/u2/x stays whole.
    const QString home = QDir::homePath() + QLatin1Char('/');
    const auto shown = [&](const QString& path) {
        return path.startsWith(home) ? QStringLiteral("~/") + path.mid(home.size()) : path;
    };
    QStringList sentences;
    if (notice.layoutUnreadable)
        sentences << tr("Ta rosace enregistrée n'a pas pu être lue : voici celle de départ.");
    if (notice.leftOutActions == 1)
        sentences << tr("Une action enregistrée n'a pas pu être lue : elle est laissée de côté.");
    else if (notice.leftOutActions > 1)
        sentences << tr("%1 actions enregistrées n'ont pas pu être lues : elles sont laissées de côté.")
                         .arg(Wording::locale().toString(notice.leftOutActions));
    // A copy is mentioned even when nothing above was reported. Without one, the closing sentence
    // is added only if something could not be read, so otherwise the layout gives no paragraph.
    if (!notice.layoutCopy.isEmpty())
        sentences
            << tr("Une copie de ce qui était enregistré est gardée dans %1.").arg(shown(notice.layoutCopy));
    else if (!sentences.isEmpty())
        sentences << tr("Ce qui est enregistré reste tel quel ; à ton prochain changement, une copie en sera "
                        "gardée à côté de tes réglages.");
    QStringList paragraphs;
    if (!sentences.isEmpty())
        paragraphs << sentences.join(QLatin1Char(' '));
    if (notice.settingsDamaged) {
        paragraphs
            << (notice.settingsCopy.isEmpty()
                    ? tr("Ton fichier de réglages est abîmé : seul ce qui a pu en être lu est gardé, et "
                         "aucune copie n'a pu en être faite.")
                    : tr("Ton fichier de réglages était abîmé : seul ce qui a pu en être lu est gardé. "
                         "Une copie du fichier tel qu'il était est dans %1.")
                          .arg(shown(notice.settingsCopy)));
    }
    return paragraphs.join(QLatin1Char('\n'));
}

void ActionsView::setStorageNotice(const LayoutStorageNotice& notice)
{
    m_storageNotice->setText(storageNoticeText(notice));
    m_storageNotice->setVisible(!notice.isEmpty());
}

void ActionsView::setLayout(const PetalLayout& layout)
{
    if (layout == m_layout)
        return;
    // Only a layout that differs takes the failure line away; sending back the unchanged one after
    // a failed save leaves it on screen.
    m_saveFailure->hide();
    m_layout = layout;
    m_previewDrop->setLayout(m_layout);
    rebuildTiles();
    rebuildCards();
}

// Before the first show the draft is only stored, and showEvent presents it. An equal draft is
// ignored, so the owner has to pass an empty one before the same draft can be presented again.
void ActionsView::setDraft(const std::optional<ActionDraft>& draft)
{
    if (draft == m_draft)
        return;
    m_draft = draft;
    if (m_hasAppeared)
        showPendingDraft();
}

// The new value is stored before the tiles are told, since they read it back through their getter.
// They are told in hash order, so the new popover may open before the old one closes; the closing
// tile clears the selection only if it is still its own. Setting the value already held returns at
// once, which ends nested calls.
void ActionsView::setSelected(const std::optional<PetalItem>& item)
{
    if (item == m_selected)
        return;
    m_selected = item;
    for (ActionTile* tile : std::as_const(m_tiles))
        tile->selectionChanged();
    refreshDrag();
}

PetalLayout ActionsView::previewLayout() const
{
    PetalLayout shown = m_layout;
    // Both are needed: a drag over no petal shows the layout as it is. Only the copy is changed
    // here.
    if (m_drag->dragged() && m_drag->target())
        shown.place(*m_drag->dragged(), *m_drag->target());
    return shown;
}

void ActionsView::showPendingDraft()
{
    if (!m_draft)
        return;
    startCreating(*m_draft);
    if (m_onDraftShown)
        m_onDraftShown();
}

void ActionsView::startCreating(const ActionDraft& draft)
{
    if (m_form) {
        // One form at a time: the newer draft replaces the one on screen.
        m_form->reject();
    }
    m_creating = draft;
    m_form = m_forms.present(
        this, std::nullopt, std::nullopt, draft,
        [this](const CustomAction& action, const std::optional<PetalIcon>& icon) {
            // Starts from the layout at the time of saving, so changes that arrived while the form
            // was open aren't overwritten.
            PetalLayout copy = m_layout;
            copy.saveCustomAction(action, icon);
            if (m_onChange)
                m_onChange(copy);
        },
        [this, id = draft.id] {
            // A replaced form may report its closing when m_creating already holds the next draft;
            // comparing ids leaves a draft with another id alone.
            if (m_creating && m_creating->id == id)
                m_creating.reset();
        });
}

void ActionsView::commitDrop(const PetalItem& item, int index)
{
    PetalLayout copy = m_layout;
    copy.place(item, index);
    // Only the items are compared, so a drop that leaves them as they were reports nothing.
    // m_layout itself waits for setLayout.
    if (copy.items != m_layout.items && m_onChange)
        m_onChange(copy);
}

void ActionsView::rebuildTiles()
{
    m_count->setText(countText(int(m_layout.items.size())));
    m_count->setAccessibleName(m_count->text());
    clearLayout(m_list);
    QHash<PetalItem, ActionTile*> kept;
    for (const PetalItem& item : m_layout.items) {
        // Taking the reused tiles out of m_tiles leaves only those whose item has left the layout,
        // and the last loop retires them. Going from items A, B, C to C, A, D keeps two tiles,
        // creates one for D and retires B's.
        ActionTile* tile = m_tiles.take(item);
        if (tile) {
            tile->setLayout(m_layout);
            m_rowDrops.value(item)->setLayout(m_layout);
        } else {
            tile = new ActionTile(
                item, m_layout, [this](const PetalLayout& l) { m_onChange(l); },
                {[this] { return m_selected; },
                 [this](const std::optional<PetalItem>& i) { setSelected(i); }},
                m_forms, m_preview->parentWidget());
            new PetalDragSource(tile, item, *m_drag);
            // The row's place is asked of the tile at each test, so the drop follows the tile when
            // the rows are reordered.
            m_rowDrops.insert(
                item, new PetalDrop(
                          tile, *m_drag, m_layout, [tile](const QPointF&) { return tile->index(); },
                          [this](const PetalItem& dropped, int index) { commitDrop(dropped, index); }));
            // m_selected may already name this item, since rebuilding doesn't reset it; the new
            // tile then opens its settings at once.
            tile->selectionChanged();
        }
        m_list->addWidget(tile);
        kept.insert(item, tile);
    }
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        m_rowDrops.remove(it.key());
        // The removal may have been asked from this tile's own menu, so the tile must outlive the
        // current call.
        retire(it.value());
    }
    m_tiles = kept;
    refreshDrag();
}

AddCard* ActionsView::templateCard(const ActionTemplate& made)
{
    AddCard::Content content;
    content.title = made.name;
    content.detail = made.detail();
    // The symbol is copied into the function, as the card outlives the template it was made from;
    // the colour is worked out at each paint and so follows the appearance.
    content.icon = [symbol = made.symbol](QPainter& painter, const QRectF& frame) {
        PetalIconView::paint(
            painter, frame.center(), symbol, std::nullopt,
            PetalIconView::symbolColor(std::nullopt, false, platform::Appearance::current().settings()), 16);
    };
    content.accessibilityLabel = tr("Ajouter le modèle %1").arg(made.name);
    return new AddCard(
        content, [this, made] { startCreating(made.draft()); }, m_createCard->parentWidget());
}

void ActionsView::rebuildCards()
{
    m_addSentence->setText(addSentenceText(int(m_layout.items.size())));
    clearLayout(m_grid);
    // Template cards are made anew each time, so the old ones go; the create card stays, and the
    // item cards are sorted out through m_itemCards below.
    for (QWidget* card : std::as_const(m_cards))
        if (card != m_createCard && !qobject_cast<AddableItemCard*>(card))
            retire(card);
    m_cards.clear();
    QHash<PetalItem, AddableItemCard*> kept;
    for (const PetalLayout::Addable& addable : m_layout.addables(ActionTemplate::all())) {
        if (const auto* item = std::get_if<PetalItem>(&addable.value)) {
            AddableItemCard* card = m_itemCards.take(*item);
            if (card) {
                card->setLayout(m_layout);
            } else {
                card = new AddableItemCard(
                    *item, m_layout, [this](const PetalLayout& l) { m_onChange(l); }, m_forms,
                    m_createCard->parentWidget());
                new PetalDragSource(card->card(), *item, *m_drag);
            }
            kept.insert(*item, card);
            m_cards.append(card);
        } else {
            m_cards.append(templateCard(std::get<ActionTemplate>(addable.value)));
        }
    }
    for (AddableItemCard* gone : std::as_const(m_itemCards))
        retire(gone);
    m_itemCards = kept;
    m_cards.append(m_createCard);
    for (int i = 0; i < m_cards.size(); ++i) {
        // Two cards to a row, filled left to right: the fifth card, i = 4, goes to row 2, column
        // 0.
        m_grid->addWidget(m_cards.at(i), i / 2, i % 2);
        m_cards.at(i)->show();
    }
}

void ActionsView::refreshDrag()
{
    const std::optional<PetalItem>& dragged = m_drag->dragged();
    const std::optional<int> target = m_drag->target();
    m_preview->setLayout(previewLayout());
    m_preview->setTarget(target);
    const qsizetype selectedIndex = m_selected ? m_layout.items.indexOf(*m_selected) : -1;
    // The selected place counts in m_layout, while the preview may be showing a drop in advance,
    // so no petal is marked as selected during a drag.
    m_preview->setSelected(!dragged && selectedIndex >= 0 ? std::optional<int>(int(selectedIndex))
                                                          : std::nullopt);
    // An empty target outlines no row, and the dragged item's own row is left without an outline
    // too.
    for (ActionTile* tile : std::as_const(m_tiles))
        tile->setDropTarget(target && tile->index() == target && dragged != tile->item());
}

void ActionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows present nothing by themselves; once the page has appeared, a new draft is
    // presented straight from setDraft.
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    showPendingDraft();
}

void ActionsView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Tokens::surface.color());
}

bool ActionsView::eventFilter(QObject* watched, QEvent* event)
{
    // The application's filter sees the press before the pressed widget does, so the old drag is
    // cleared before that widget can start another. Widgets in other windows, such as a tile's
    // popover, don't count for isAncestorOf. The press is passed on, not consumed.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget))
            m_drag->clear();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
