/*
 * Draws one clickable row for a petal item and turns clicks, Space and menu choices into
 * selections or layout edits. The tile keeps a copy of the layout but doesn't edit it in place: a
 * change goes out through PetalSettings::changeRule, and the row is redrawn by refresh when the
 * result comes back in setLayout. The selection lives with the owner, behind the two functions of
 * Selection, and selectionChanged must be called after each move so that the popover opens or
 * closes. The popover and the edit form are held by QPointer and read as null once destroyed.
 */
#include "ui/actions/ActionTile.h"

#include "ui/actions/ActionDetail.h"
#include "ui/actions/PetalBadge.h"
#include "ui/actions/PetalKey.h"
#include "ui/actions/Popover.h"
#include "ui/actions/RoundedCard.h"
#include "ui/actions/TextLabels.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/ElidedLabel.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/RosacePetal.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The three lines that say the row can be dragged, shown while the pointer is over it.
class DragHandle final : public QWidget
{
public:
    // Keeps its 12 by 12 place in the row even when nothing is painted, so the title doesn't
    // change width as the pointer comes and goes.
    explicit DragHandle(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(12, 12);
        hideFromAccessibility(this);
        connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isShown)
            Symbols::paint(painter, QRectF(rect()), QStringLiteral("line.3.horizontal"),
                           Tokens::iconSecondary.color());
    }

public:
    bool isShown = false;
};

} // namespace

ActionTile::ActionTile(const PetalItem& item, const PetalLayout& layout, OnChange onChange,
                       Selection selection, ActionFormServices forms, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_layout(layout)
    , m_onChange(std::move(onChange))
    , m_selection(std::move(selection))
    , m_forms(std::move(forms))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_Hover);
    presentAsOneElement(this, QAccessible::Button);
    setAccessibleDescription(tr("Règle sa place, son icône et sa couleur"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(int(spacing));
    m_badge = new PetalBadge(this);
    row->addWidget(m_badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // A long name ends with « … »: the row keeps its width and its detail its lines.
    m_title = new ElidedLabel(Qt::ElideRight, this);
    TextLabels::style(m_title, 13, QFont::Medium, Tokens::textPrimary);
    m_detail = new ActionDetail(m_item, m_layout, this);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    m_key = new PetalKey(1, this);
    row->addWidget(m_key);
    m_handle = new DragHandle(this);
    row->addWidget(m_handle);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    // Has to come last, since it writes to the badge, both labels and the key created above; it
    // also replaces the key's provisional 1.
    refresh();
}

ActionTile::~ActionTile()
{
    // The popover is a window of its own: it goes with the tile, without touching the selection.
    if (m_popover)
        m_popover->discard();
}

QString ActionTile::accessibleValue(int number)
{
    return tr("pétale %1").arg(Wording::locale().toString(number));
}

// An equal layout stops here without a refresh. Otherwise the row is refreshed first and an open
// settings panel then gets the same layout, so both agree on the petal's place.
void ActionTile::setLayout(const PetalLayout& layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    refresh();
    if (PetalSettings* panel = settings())
        panel->setLayout(m_layout);
}

// Zero-based place of the item in the layout, empty when it isn't on the rosette. The number shown
// is one higher: index 2 is petal 3.
std::optional<int> ActionTile::index() const
{
    const qsizetype i = m_layout.items.indexOf(m_item);
    return i < 0 ? std::nullopt : std::optional<int>(int(i));
}

bool ActionTile::isSelected() const
{
    return m_selection.get && m_selection.get() == m_item;
}

void ActionTile::setDropTarget(bool isTarget)
{
    if (isTarget == m_isDropTarget)
        return;
    m_isDropTarget = isTarget;
    update();
}

std::optional<CustomAction> ActionTile::customAction() const
{
    const auto id = m_item.customActionId();
    return id ? m_layout.customAction(*id) : std::nullopt;
}

void ActionTile::refresh()
{
    const bool available = m_layout.isAvailable(m_item);
    const RosacePetal petal = RosacePetal::fromItem(m_item, m_layout, available);
    m_badge->setLook({petal.symbol, petal.emoji, petal.color, available ? 1.0 : 0.4});
    m_title->setFullText(m_layout.title(m_item));
    m_detail->setValue(m_item, m_layout);
    const std::optional<int> i = index();
    m_key->setVisible(i.has_value());
    if (i)
        m_key->setNumber(*i + 1);
    // Read back from the label in full, so assistive tools get the whole name even where the row
    // shows it elided.
    setAccessibleName(m_title->fullText());
    setAccessibleValue(this, i ? accessibleValue(*i + 1) : QString());
    update();
}

void ActionTile::select()
{
    if (m_selection.set)
        m_selection.set(m_item);
}

// Reads the selection back through Selection::get, so the owner must have stored the new value
// before calling. A repeated call opens or closes nothing more, because presentSettings returns
// when a popover exists and closeSettings when none does.
void ActionTile::selectionChanged()
{
    if (isSelected())
        presentSettings();
    else
        closeSettings();
    update();
}

PetalSettings* ActionTile::settings() const
{
    return m_popover ? qobject_cast<PetalSettings*>(m_popover->content()) : nullptr;
}

void ActionTile::presentSettings()
{
    if (m_popover)
        return;
    // The rule is given a function that returns m_layout, not a fixed copy, so an edit made after
    // setLayout starts from the newest layout and not from the one the panel opened with.
    auto* panel = new PetalSettings(
        m_item, m_layout, PetalSettings::changeRule([this] { return m_layout; }, m_onChange),
        [this] { edit(); },
        [this] {
            if (m_selection.set)
                m_selection.set(std::nullopt);
        },
        m_forms.openEmojiChooser);
    m_popover = new Popover(panel, this, Popover::Edge::trailing, [this] {
        // Closed from outside (a click elsewhere, Escape): the selection goes, unless another tile
        // has taken it meanwhile.
        if (isSelected() && m_selection.set)
            m_selection.set(std::nullopt);
    });
    m_popover->setTranslucency(m_forms.translucency);
    m_popover->present();
}

void ActionTile::closeSettings()
{
    if (!m_popover)
        return;
    // Cleared before dismiss() runs, so code called back from the closing already finds no
    // popover: settings() returns null and a nested closeSettings() stops at once.
    std::exchange(m_popover, nullptr)->dismiss();
}

void ActionTile::edit()
{
    if (m_selection.set)
        m_selection.set(std::nullopt);
    // The timer's context is the tile, so nothing runs if the tile is destroyed first. m_form is
    // tested when the timer fires, so a second call doesn't open another form over one that is
    // still open.
    QTimer::singleShot(0, this, [this] {
        if (!m_form)
            m_form = m_forms.presentEdit(this, m_item, m_layout, [this](const auto& edit) { apply(edit); });
    });
}

void ActionTile::apply(const PetalSettings::Edit& edit)
{
    PetalSettings::changeRule([this] { return m_layout; }, m_onChange)(edit);
}

// Built afresh from the current layout, in up to three groups: places and look, custom action,
// removal. For the item at index 1 of 4, the place entries are petals 1, 3 and 4. A custom action
// that is off the rosette gets only its edit and delete entries.
QMenu* ActionTile::contextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const std::optional<int> own = index();
    const std::optional<CustomAction> custom = customAction();
    if (own) {
        for (int n = 0; n < m_layout.items.size(); ++n) {
            if (n == *own)
                continue;
            menu->addAction(PetalSettings::placeToolTip(n + 1, m_layout.title(m_layout.items.at(n))), this,
                            [this, n] {
                                const PetalItem item = m_item;
                                apply([item, n](PetalLayout& l) { l.place(item, n); });
                            });
        }
        menu->addSeparator();
        menu->addAction(tr("Icône et couleur…"), this, [this] { select(); });
    }
    if (custom) {
        if (own)
            menu->addSeparator();
        menu->addAction(tr("Modifier…"), this, [this] { edit(); });
        // The id is copied because `custom` is gone by the time the entry is chosen.
        QAction* remove = menu->addAction(tr("Supprimer l'action"), this, [this, id = custom->id] {
            apply([id](PetalLayout& l) { l.deleteCustomAction(id); });
        });
        remove->setEnabled(m_layout.canDeleteCustomAction(custom->id));
    }
    if (own) {
        menu->addSeparator();
        QAction* take = menu->addAction(tr("Retirer de la rosace"), this, [this] {
            const PetalItem item = m_item;
            apply([item](PetalLayout& l) { l.remove(item); });
        });
        take->setEnabled(m_layout.canRemove());
    }
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void ActionTile::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    const QRectF bounds(rect());
    RoundedCard card;
    card.cornerRadius = cornerRadius;
    const bool selected = isSelected();
    // Selection wins over hover, so a selected row keeps its tint under the pointer.
    card.fill = (selected      ? Tokens::accentTint
                 : m_isHovered ? Tokens::surfaceRaised
                               : Tokens::surface)
                    .resolved(settings);
    card.stroke = (selected ? Tokens::borderSelected : Tokens::border).resolved(settings);
    card.strokeWidth = selected ? selectedStroke : 1;
    card.paint(painter, bounds);
    if (m_isDropTarget) {
        RoundedCard outline;
        outline.cornerRadius = cornerRadius;
        outline.stroke = Tokens::borderSelected.resolved(settings);
        outline.strokeWidth = selectedStroke;
        outline.paint(painter, bounds);
    }
    FocusRing::paint(painter, this, bounds, cornerRadius);
}

void ActionTile::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_isHovered = true;
    // The cast holds because the constructor puts a DragHandle in m_handle, and nothing replaces
    // it.
    static_cast<DragHandle*>(m_handle)->isShown = true;
    m_handle->update();
    update();
}

void ActionTile::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_isHovered = false;
    static_cast<DragHandle*>(m_handle)->isShown = false;
    m_handle->update();
    update();
}

void ActionTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

// A click is a left press and release inside the row, less than the drag distance apart, counted
// as horizontal plus vertical travel. With a distance of 10, moving by 4 and 5 still selects (9),
// moving by 6 and 5 doesn't (11).
void ActionTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken before anything else, so a release ends the press whichever button it is, and an old
    // press point can't count for a later click.
    const std::optional<QPoint> pressedAt = std::exchange(m_pressedAt, std::nullopt);
    QWidget::mouseReleaseEvent(event);
    // A press that turned into a drag is not a click.
    if (event->button() == Qt::LeftButton && pressedAt && rect().contains(event->position().toPoint()) &&
        (event->position().toPoint() - *pressedAt).manhattanLength() < QApplication::startDragDistance())
        select();
}

void ActionTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        select();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActionTile::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = contextMenu(this);
    if (!menu)
        return;
    // popup() returns at once and the menu is a child of the tile, so without this a closed menu
    // would stay in memory until the tile goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace quorvane
