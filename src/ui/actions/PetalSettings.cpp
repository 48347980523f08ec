/*
 * Builds the settings panel of one petal item and keeps it in step with the rosette's layout. The
 * constructor creates the lasting widgets once, and refresh fills them from m_layout; the row of
 * place numbers is rebuilt each time. A user's choice does not touch m_layout: it goes out through
 * m_change as an edit to apply, and the panel shows the result when setLayout brings the new
 * layout back. The edit, delete and remove buttons also use the owner's callbacks.
 */
#include "ui/actions/PetalSettings.h"

#include "ui/actions/ActionDetail.h"
#include "ui/actions/IconPicker.h"
#include "ui/actions/PetalBadge.h"
#include "ui/actions/TextLabels.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/ElidedLabel.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/RosacePetal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr double petalSettingsSmallSize = 11;
constexpr double placeRadius = 6;

// A 1-px line in the border colour across the panel.
class Separator final : public QWidget
{
public:
    explicit Separator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        // The colour is read at each paint, so a repaint is enough to follow the appearance.
        connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Tokens::border.color()); }
};

CapsuleButton* secondaryButton(const QString& title, QWidget* parent)
{
    return new CapsuleButton(title, CapsuleButtonStyle{CapsuleButtonStyle::Kind::secondary, false}, parent);
}

} // namespace

// The title, the place numbers and the enabled states are left unset while the widgets are built;
// the refresh at the end fills them in. The item stays the same for the panel's life, and only the
// layout is replaced.
PetalSettings::PetalSettings(const PetalItem& item, const PetalLayout& layout, Change change,
                             std::function<void()> onEdit, std::function<void()> onClose,
                             std::function<void()> openEmojiChooser, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_layout(layout)
    , m_change(std::move(change))
    , m_onEdit(std::move(onEdit))
    , m_onClose(std::move(onClose))
{
    setFixedWidth(int(panelWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    column->setSpacing(12);

    // Header: the badge beside the title and its detail.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_badge = new PetalBadge(this);
    header->addWidget(m_badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // A long name ends with « … »: the row keeps its width and its detail its lines.
    m_title = new ElidedLabel(Qt::ElideRight, this);
    TextLabels::style(m_title, 13, QFont::Medium, Tokens::textPrimary);
    m_detail = new ActionDetail(m_item, m_layout, this);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    header->addLayout(texts, 1);
    column->addLayout(header);

    // Place: one number per petal.
    m_placeSection = new QWidget(this);
    auto* place = new QVBoxLayout(m_placeSection);
    place->setContentsMargins(0, 0, 0, 0);
    place->setSpacing(8);
    place->addWidget(TextLabels::make(tr("Place dans la rosace"), petalSettingsSmallSize, QFont::Medium,
                                      Tokens::textSecondary, m_placeSection));
    m_placeRow = new QHBoxLayout;
    m_placeRow->setSpacing(int(placeSpacing));
    place->addLayout(m_placeRow);
    place->addWidget(TextLabels::make(tr("Un autre numéro échange les deux pétales."), petalSettingsSmallSize,
                                      QFont::Normal, Tokens::textSecondary, m_placeSection, true));
    column->addWidget(m_placeSection);

    // Icon and colour.
    IconPicker::ColorChoice color{m_layout.color(m_item), [this](std::optional<PetalColor> picked) {
                                      // The edit carries its own copies of the item and the
                                      // colour, so it does not read the panel when it is applied.
                                      const PetalItem item = m_item;
                                      m_change([picked, item](PetalLayout& l) { l.setColor(picked, item); });
                                  }};
    // The picker marks nothing by itself after a choice: the new icon comes back through
    // setLayout, and refresh hands it over.
    m_picker = new IconPicker(
        m_layout.title(m_item), currentIcon(), PetalIcon::symbol(m_item.defaultSymbol()), color, true,
        [this](const std::optional<PetalIcon>& icon) {
            const PetalItem item = m_item;
            m_change([icon, item](PetalLayout& l) { l.setIcon(icon, item); });
        },
        std::move(openEmojiChooser), this);
    column->addWidget(m_picker);
    column->addWidget(new Separator(this));

    // Actions.
    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    // Only a custom action has an id, so the other items get neither an edit nor a delete button,
    // and refresh has to test for the latter.
    if (const auto id = m_item.customActionId()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        m_editButton = secondaryButton(tr("Modifier l'action"), this);
        m_deleteButton = secondaryButton(tr("Supprimer l'action"), this);
        connect(m_editButton, &QAbstractButton::clicked, this, [this] { m_onEdit(); });
        connect(m_deleteButton, &QAbstractButton::clicked, this, [this, id = *id] {
            const Change change = m_change;
            m_onClose();
            change([id](PetalLayout& l) { l.deleteCustomAction(id); });
        });
        row->addWidget(m_editButton);
        row->addWidget(m_deleteButton);
        row->addStretch(1);
        actions->addLayout(row);
    }
    m_removeButton = secondaryButton(tr("Retirer de la rosace"), this);
    connect(m_removeButton, &QAbstractButton::clicked, this, [this] {
        // The callback and the item are copied before m_onClose, because the owner may take the
        // panel down in that call and the edit still has to be applied after it.
        const Change change = m_change;
        const PetalItem item = m_item;
        m_onClose();
        change([item](PetalLayout& l) { l.remove(item); });
    });
    actions->addWidget(m_removeButton, 0, Qt::AlignLeft);
    column->addLayout(actions);
    refresh();
}

// Returns a function that asks for the layout anew at each edit, so two edits in a row each start
// from the latest one. The edit works on a copy, and onChange is called only when that copy ends
// up different.
PetalSettings::Change PetalSettings::changeRule(std::function<PetalLayout()> layout,
                                                std::function<void(const PetalLayout&)> onChange)
{
    return [layout = std::move(layout), onChange = std::move(onChange)](const Edit& edit) {
        const PetalLayout before = layout();
        PetalLayout copy = before;
        edit(copy);
        if (copy != before)
            onChange(copy);
    };
}

QString PetalSettings::placeToolTip(int number, const QString& title)
{
    // Both values are filled in by one arg call, so a title that contains "%1" is not itself
    // replaced. Number 3 and the title "Copier" give "Pétale 3, à la place de Copier".
    return tr("Pétale %1, à la place de %2").arg(Wording::locale().toString(number), title);
}

QString PetalSettings::placeLabel(int number)
{
    return tr("Pétale %1").arg(Wording::locale().toString(number));
}

void PetalSettings::setLayout(const PetalLayout& layout)
{
    // An equal layout stops here, which also spares the place buttons a rebuild.
    if (layout == m_layout)
        return;
    m_layout = layout;
    refresh();
}

// The item's position counted from 0, or none when it is not on the rosette. The numbers shown to
// the user are one higher.
std::optional<int> PetalSettings::index() const
{
    const qsizetype i = m_layout.items.indexOf(m_item);
    return i < 0 ? std::nullopt : std::optional<int>(int(i));
}

PetalIcon PetalSettings::currentIcon() const
{
    // The layout holds an entry only for an item with an icon of its own; without one the item's
    // default symbol is used.
    return m_layout.icons.value(m_item, PetalIcon::symbol(m_item.defaultSymbol()));
}

// Brings every part that depends on the layout up to date. It changes only what is shown and never
// calls m_change, so a layout passed in does not cause another edit.
void PetalSettings::refresh()
{
    const RosacePetal petal = RosacePetal::fromItem(m_item, m_layout, m_layout.isAvailable(m_item));
    // The opacity is not given and keeps its default of 1, so the badge is not dimmed here even
    // for an item that cannot run.
    m_badge->setLook({petal.symbol, petal.emoji, petal.color});
    m_title->setFullText(petal.label);
    m_detail->setValue(m_item, m_layout);

    // An item off the rosette has no place to show: the section is hidden, and rebuildPlaces
    // removes the old numbers and adds none.
    m_placeSection->setVisible(index().has_value());
    rebuildPlaces();

    m_picker->setCurrent(currentIcon());
    m_picker->setColorCurrent(m_layout.color(m_item));

    // This button is created only when the item has a custom action id, which is why the id is
    // read without a check.
    if (m_deleteButton)
        m_deleteButton->setEnabled(m_layout.canDeleteCustomAction(*m_item.customActionId()));
    m_removeButton->setEnabled(m_layout.canRemove());
}

// Replaces the whole row, since the count, the titles and the selected number can all change with
// the layout. A click on a number can lead back here through m_change and setLayout before it has
// returned.
void PetalSettings::rebuildPlaces()
{
    // The click being handled may come from one of these: they go once it has returned.
    for (PlainButton* button : std::as_const(m_placeButtons)) {
        // Until its deletion the old button is still a child of the section, so it is hidden to
        // keep it from showing among the new ones.
        button->hide();
        button->deleteLater();
    }
    m_placeButtons.clear();
    // This deletes the layout's items, the final stretch included, but not the buttons they held.
    while (QLayoutItem* item = m_placeRow->takeAt(0))
        delete item;
    const std::optional<int> own = index();
    if (!own)
        return;
    // With six items and this one at index 2, the row shows 1 to 6 and the third button is
    // selected.
    for (int n = 0; n < m_layout.items.size(); ++n) {
        auto* button = new PlainButton(m_placeSection);
        const bool current = n == *own;
        const QString there = m_layout.title(m_layout.items.at(n));
        const QString number = Wording::locale().toString(n + 1);
        button->setFixedSize(int(placeWidth), int(placeHeight));
        button->isSelected = current;
        button->setAccessibleName(placeLabel(n + 1));
        button->accessibleValue = there;
        button->setToolTip(current ? QString() : placeToolTip(n + 1, there));
        // The edit takes the index counted from 0, not the number on the button: a click on 4
        // places the item at 3.
        button->action = [this, n] {
            const PetalItem item = m_item;
            m_change([item, n](PetalLayout& l) { l.place(item, n); });
        };
        // The selection and the number are captured by value, as the row is rebuilt when they
        // change; the colours are resolved at each paint.
        button->paint = [current, number](QPainter& painter, const QRect& rect) {
            const auto settings = platform::Appearance::current().settings();
            // A 1-px line is centred on its path, so the half-pixel inset keeps the border on
            // whole pixels and inside the button.
            const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setBrush(current ? Tokens::accent.resolved(settings)
                                     : Tokens::surfaceRaised.resolved(settings));
            painter.setPen(current ? QPen(Qt::NoPen) : QPen(Tokens::border.resolved(settings), 1));
            painter.drawRoundedRect(r, placeRadius, placeRadius);
            painter.setFont(Tokens::font(petalSettingsSmallSize, QFont::Medium));
            // Text is drawn with the pen, which until here is the border's or none at all.
            painter.setPen(current ? Tokens::textOnAccent.resolved(settings)
                                   : Tokens::textSecondary.resolved(settings));
            painter.drawText(rect, Qt::AlignCenter, number);
        };
        m_placeRow->addWidget(button);
        m_placeButtons.append(button);
    }
    // The stretch takes the spare width, so the numbers stay together at the start of the row.
    m_placeRow->addStretch(1);
}

} // namespace quorvane
