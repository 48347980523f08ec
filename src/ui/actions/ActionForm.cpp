#include "ui/actions/ActionForm.h"

#include "platform/widgets/FolderDialog.h"
#include "ui/actions/IconPicker.h"
#include "ui/actions/PetalBadge.h"
#include "ui/actions/TextLabels.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/ElidedLabel.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/PopupPlacement.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WindowFit.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace quorvane {

namespace {

constexpr double smallSize = 11;
constexpr double bodySize = 13;
const QString defaultSymbol = QStringLiteral("folder");

// A widget drawn with an antialiasing painter, again whenever the appearance changes.
class AppearanceDrawn : public QWidget
{
public:
    explicit AppearanceDrawn(QWidget* parent)
        : QWidget(parent)
    {
        connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    virtual void draw(QPainter& painter) = 0;

    void paintEvent(QPaintEvent*) final
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
};

// A rounded panel behind its content, in a colour token of the palette.
class RoundedBox final : public AppearanceDrawn
{
public:
    RoundedBox(const ColorToken& token, QWidget* parent)
        : AppearanceDrawn(parent)
        , m_token(token)
    {
    }

protected:
    void draw(QPainter& painter) override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_token.color());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    const ColorToken& m_token;
};

// The folder symbol of the destination box; decorative.
class FolderGlyph final : public AppearanceDrawn
{
public:
    explicit FolderGlyph(QWidget* parent)
        : AppearanceDrawn(parent)
    {
        setFixedSize(16, 16);
        hideFromAccessibility(this);
    }

protected:
    void draw(QPainter& painter) override
    {
        Symbols::paint(painter, QRectF(rect()), QStringLiteral("folder"), Tokens::textPrimary.color());
    }
};

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return TextLabels::make(text, bodySize, QFont::DemiBold, Tokens::textPrimary, parent);
}

QLabel* fieldTitle(const QString& text, QWidget* parent)
{
    return TextLabels::make(text, smallSize, QFont::Medium, Tokens::textSecondary, parent);
}

QLabel* note(const QString& text, QWidget* parent)
{
    return TextLabels::make(text, smallSize, QFont::Normal, Tokens::textSecondary, parent, true);
}

// The desktop's folder chooser, in the form's words.
std::optional<Path> askForFolder(QWidget* parent, const std::optional<Path>& current)
{
    const std::optional<QStringList> chosen = platform::FolderDialog::choose(
        parent, {ActionForm::folderPrompt(), ActionForm::tr("Choisir"), current, false});
    return chosen ? std::optional<Path>(chosen->constFirst()) : std::nullopt;
}

} // namespace

ActionForm::ActionForm(const std::optional<CustomAction>& original, const std::optional<PetalIcon>& icon,
                       const std::optional<ActionDraft>& draft, SaveCallback onSave,
                       FolderChooser chooseFolder, std::function<void()> openEmojiChooser, QWidget* parent)
    : QDialog(parent)
    , m_state(ActionFormState::seeded(original, icon, draft))
    , m_onSave(std::move(onSave))
    , m_chooseFolder(std::move(chooseFolder))
    , m_openEmojiChooser(std::move(openEmojiChooser))
{
    if (!m_chooseFolder)
        m_chooseFolder = [this](const std::optional<Path>& current) { return askForFolder(this, current); };
    setFixedWidth(int(formWidth));
    setWindowTitle(m_state.isEditing() ? tr("Modifier l'action") : tr("Nouvelle action"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Tokens::surface.color());
    setPalette(palette);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] {
        QPalette p = this->palette();
        p.setColor(QPalette::Window, Tokens::surface.color());
        setPalette(p);
    });

    // The fields scroll when the screen is too short for them; the buttons stay below, in view.
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The keyboard goes to the fields, and the area scrolls to show the one that has it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_page = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(int(padding), int(padding), int(padding), 4);
    column->setSpacing(16);

    // Heading.
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    m_heading = TextLabels::make(windowTitle(), 17, QFont::DemiBold, Tokens::textPrimary, this);
    heading->addWidget(m_heading);
    heading->addWidget(
        TextLabels::make(tr("Un pétale qui range, dans ta sélection, les fichiers qui correspondent."),
                         bodySize, QFont::Normal, Tokens::textSecondary, this, true));
    column->addLayout(heading);

    // Summary.
    auto* summaryBox = new RoundedBox(Tokens::background, this);
    auto* summaryLayout = new QVBoxLayout(summaryBox);
    summaryLayout->setContentsMargins(12, 8, 12, 8);
    m_summary = TextLabels::make(QString(), bodySize, QFont::Normal, Tokens::textPrimary, summaryBox, true);
    summaryLayout->addWidget(m_summary);
    column->addWidget(summaryBox);

    column->addWidget(sectionTitle(tr("Quels fichiers ?"), this));
    column->addWidget(buildWhichFiles());
    column->addWidget(buildMoreCriteria());
    column->addWidget(sectionTitle(tr("Où les ranger ?"), this));
    column->addWidget(buildDestination());
    column->addWidget(sectionTitle(tr("Le pétale"), this));
    column->addWidget(buildPetal());

    // Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_close =
        new CapsuleButton(tr("Fermer"), CapsuleButtonStyle{CapsuleButtonStyle::Kind::secondary, false}, this);
    m_save = new CapsuleButton(m_state.isEditing() ? tr("Enregistrer") : tr("Créer l'action"),
                               CapsuleButtonStyle{CapsuleButtonStyle::Kind::primary, false}, this);
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_save, &QAbstractButton::clicked, this, &ActionForm::save);
    // Return saves from the form whatever control has the focus (a type list would open on it, a
    // button would press itself); a list already open is a window of its own and keeps its Return.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_save->isEnabled())
                save();
        });
    }
    buttons->addWidget(m_close);
    buttons->addWidget(m_save);
    m_scroll->setWidget(m_page);
    // The form paints its surface behind the fields (the scroll area would fill it).
    m_page->setAutoFillBackground(false);
    // The control that gets the keyboard is scrolled into view, whichever way it got it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_page->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now, 0, 8);
    });
    form->addWidget(m_scroll, 1);
    m_buttons = new QWidget(this);
    buttons->setContentsMargins(int(padding), 12, int(padding), int(padding));
    m_buttons->setLayout(buttons);
    form->addWidget(m_buttons);
    // Kept inside the screen's available area; the height follows the room it leaves and the
    // fields as they change.
    connect(WindowFit::keep(this), &WindowFit::roomChanged, this, &ActionForm::fitHeight);
    m_page->installEventFilter(this);
    refresh();
}

QString ActionForm::invitation()
{
    return ActionFormState::seeded(std::nullopt, std::nullopt, std::nullopt).summary();
}

QString ActionForm::folderPrompt()
{
    return tr("Le dossier où l'action rangera les fichiers");
}

QWidget* ActionForm::buildWhichFiles()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop);

    auto* typeColumn = new QVBoxLayout;
    typeColumn->setSpacing(4);
    typeColumn->addWidget(fieldTitle(tr("Type"), row));
    m_type = new QComboBox(row);
    m_type->setAccessibleName(tr("Type"));
    TextLabels::followControlColors(m_type);
    m_type->addItem(tr("Tous les types"));
    for (const FileCategory category : FileCategory::allCases())
        m_type->addItem(category.localizedName());
    m_type->setCurrentIndex(m_state.category ? int(m_state.category->value) + 1 : 0);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_state.category = index <= 0 ? std::nullopt : std::optional(FileCategory::allCases().at(index - 1));
        refresh();
    });
    typeColumn->addWidget(m_type, 0, Qt::AlignLeft);
    typeColumn->addStretch(1);
    layout->addLayout(typeColumn, 1);

    auto* wordsColumn = new QVBoxLayout;
    wordsColumn->setSpacing(4);
    const QString wordsTitle = tr("Le nom contient (facultatif)");
    wordsColumn->addWidget(fieldTitle(wordsTitle, row));
    m_nameWords = TextLabels::field(tr("ex. facture"), row);
    m_nameWords->setAccessibleName(wordsTitle);
    m_nameWords->setText(m_state.nameContains);
    connect(m_nameWords, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.nameContains = text;
        refresh();
    });
    wordsColumn->addWidget(m_nameWords);
    wordsColumn->addWidget(note(tr("Tous ces mots, sans tenir compte des majuscules."), row));
    layout->addLayout(wordsColumn, 1);
    // The list and the field stand in line: one height for both, whatever each would take.
    const int height = std::max(m_type->sizeHint().height(), m_nameWords->sizeHint().height());
    m_type->setFixedHeight(height);
    m_nameWords->setFixedHeight(height);
    return row;
}

QLineEdit* ActionForm::criterionRow(QWidget* parent, const QString& label, const QString& unit,
                                    const QString& placeholder, const QString& hint)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    auto* title = TextLabels::make(label, bodySize, QFont::Normal, Tokens::textPrimary, parent);
    title->setFixedWidth(int(labelWidth));
    line->addWidget(title);
    QLineEdit* field = TextLabels::field(placeholder, parent);
    field->setAccessibleName(label);
    if (unit.isEmpty()) {
        line->addWidget(field, 1);
    } else {
        field->setFixedWidth(int(numberWidth));
        line->addWidget(field);
        line->addWidget(TextLabels::make(unit, bodySize, QFont::Normal, Tokens::textSecondary, parent));
        line->addStretch(1);
    }
    column->addLayout(line);
    if (!hint.isEmpty()) {
        QLabel* hintLabel = note(hint, parent);
        hintLabel->setContentsMargins(int(labelWidth) + 12, 0, 0, 0);
        column->addWidget(hintLabel);
    }
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(column);
    return field;
}

QWidget* ActionForm::buildMoreCriteria()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_more = new PlainButton(box);
    m_more->setAccessibleName(tr("Plus de critères"));
    const QString title = tr("Plus de critères");
    const QString folded = tr("le site d'origine, l'âge, la taille");
    m_more->size = [this, title, folded] {
        const QFontMetricsF medium(Tokens::font(bodySize, QFont::Medium));
        double width = 16 + 4 + medium.horizontalAdvance(title);
        if (!m_state.showsMoreCriteria)
            width += 4 + QFontMetricsF(Tokens::font(bodySize)).horizontalAdvance(folded);
        return QSize(int(std::ceil(width)) + 2, int(std::ceil(medium.height())) + 4);
    };
    m_more->paint = [this, title, folded](QPainter& painter, const QRect& rect) {
        const QColor accent = Tokens::textAccent.color();
        const double h = rect.height();
        Symbols::paint(painter, QRectF(2, (h - 11) / 2, 11, 11),
                       m_state.showsMoreCriteria ? QStringLiteral("chevron.down")
                                                 : QStringLiteral("chevron.right"),
                       accent, Symbols::Weight::semibold);
        const QFont medium = Tokens::font(bodySize, QFont::Medium);
        painter.setFont(medium);
        painter.setPen(accent);
        QRectF text(20, 0, rect.width() - 20, h);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (!m_state.showsMoreCriteria) {
            text.setLeft(text.left() + QFontMetricsF(medium).horizontalAdvance(title) + 4);
            painter.setFont(Tokens::font(bodySize));
            painter.setPen(Tokens::textSecondary.color());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, folded);
        }
    };
    m_more->action = [this] {
        m_state.showsMoreCriteria = !m_state.showsMoreCriteria;
        refresh();
    };
    column->addWidget(m_more, 0, Qt::AlignLeft);

    m_criteria = new QWidget(box);
    auto* rows = new QVBoxLayout(m_criteria);
    rows->setContentsMargins(20, 0, 0, 0);
    rows->setSpacing(12);
    m_origin = criterionRow(m_criteria, tr("Téléchargés depuis"), QString(), tr("ex. exemple.fr"),
                            tr("Le site d'où vient le fichier, quand le navigateur l'a noté."));
    m_days = criterionRow(m_criteria, tr("Plus anciens que"), tr("jours"), tr("ex. 30"),
                          tr("Arrivés dans leur dossier il y a plus de ce nombre de jours."));
    m_megabytes = criterionRow(m_criteria, tr("Plus lourds que"), tr("Mo"), tr("ex. 100"), QString());
    m_origin->setText(m_state.origin);
    m_days->setText(m_state.days);
    m_megabytes->setText(m_state.megabytes);
    connect(m_origin, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.origin = text;
        refresh();
    });
    connect(m_days, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.days = text;
        refresh();
    });
    connect(m_megabytes, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.megabytes = text;
        refresh();
    });
    column->addWidget(m_criteria);
    return box;
}

QWidget* ActionForm::buildDestination()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* panel = new RoundedBox(Tokens::surfaceRaised, box);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new FolderGlyph(panel));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // A long path is elided at its start: its end tells the folders apart.
    m_destination = new ElidedLabel(Qt::ElideLeft, panel);
    TextLabels::style(m_destination, bodySize, QFont::Normal, Tokens::textPrimary);
    m_missing = note(tr("Créé au premier rangement"), panel);
    texts->addWidget(m_destination);
    texts->addWidget(m_missing);
    row->addLayout(texts, 1);
    m_choose = new CapsuleButton(tr("Choisir"),
                                 CapsuleButtonStyle{CapsuleButtonStyle::Kind::secondary, false}, panel);
    connect(m_choose, &QAbstractButton::clicked, this, &ActionForm::chooseFolder);
    row->addWidget(m_choose);
    column->addWidget(panel);
    column->addWidget(note(tr("Les autres fichiers restent où ils sont."), box));
    return box;
}

QWidget* ActionForm::buildPetal()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString title = tr("Nom du pétale");
    column->addWidget(fieldTitle(title, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_name = TextLabels::field(tr("ex. Factures"), box);
    m_name->setAccessibleName(title);
    m_name->setText(m_state.name());
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_state.setName(text);
        refresh();
    });
    row->addWidget(m_name, 1);
    m_badge = new PetalBadge(box);
    row->addWidget(m_badge);
    m_iconButton = TextLabels::button(tr("Changer l'icône"), bodySize, Tokens::textAccent, box);
    m_iconButton->action = [this] { showIconPicker(); };
    row->addWidget(m_iconButton);
    column->addLayout(row);
    return box;
}

IconPicker* ActionForm::iconPicker() const
{
    return m_iconPopup && m_iconPopup->isVisible() ? m_picker.data() : nullptr;
}

void ActionForm::showIconPicker()
{
    // Every opening starts afresh: the symbols page, no search, no emoji typed, the name as it is now.
    if (m_iconPopup) {
        m_iconPopup->hide();
        m_iconPopup->deleteLater();
    }
    m_iconPopup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    TokenPalette::set(m_iconPopup, QPalette::Window, Tokens::surface);
    m_iconPopup->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_iconPopup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picker = new IconPicker(
        m_state.name().isEmpty() ? tr("Nouvelle action") : m_state.name(),
        m_state.icon.value_or(PetalIcon::symbol(defaultSymbol)), PetalIcon::symbol(defaultSymbol),
        std::nullopt, false,
        [this](const std::optional<PetalIcon>& icon) {
            m_state.icon = icon;
            m_picker->setCurrent(icon.value_or(PetalIcon::symbol(defaultSymbol)));
            refresh();
        },
        m_openEmojiChooser, m_iconPopup);
    layout->addWidget(m_picker);
    m_iconPopup->adjustSize();
    // Beside the button, on its trailing side, inside the screen.
    const QRect place = PopupPlacement::place(
        m_iconPopup->size(), QRect(m_iconButton->mapToGlobal(QPoint()), m_iconButton->size()),
        PopupPlacement::Side::trailing, 8, PopupPlacement::availableArea(m_iconButton));
    m_iconPopup->resize(place.size());
    m_iconPopup->move(place.topLeft());
    // Inside the screen still when its content asks more once shown.
    WindowFit::keep(m_iconPopup);
    m_iconPopup->show();
}

void ActionForm::save()
{
    const auto action = m_state.saved(QUuid::createUuid());
    if (!action)
        return;
    if (m_onSave)
        m_onSave(*action, m_state.icon);
    accept();
}

void ActionForm::chooseFolder()
{
    if (const auto chosen = m_chooseFolder(m_state.destination)) {
        m_state.destination = *chosen;
        refresh();
    }
}

void ActionForm::clearFocus()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

bool ActionForm::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A box inside the form whose content changed (the sentence wrapping on one more line, the
    // folder note shown) is laid out again from the event loop and only then asks the form's layout
    // to follow, which it has just done: the height is measured again with what the box now needs.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

bool ActionForm::eventFilter(QObject* watched, QEvent* event)
{
    // The same for the fields inside the scroll area, whose changes stop there.
    if (watched == m_page && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QDialog::eventFilter(watched, event);
}

void ActionForm::keyPressEvent(QKeyEvent* event)
{
    // Return saves while the save button is enabled; the text fields let it through.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_save->isEnabled())
            save();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ActionForm::mousePressEvent(QMouseEvent* event)
{
    clearFocus();
    QDialog::mousePressEvent(event);
}

void ActionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // No field has the keyboard focus at first.
    QTimer::singleShot(0, this, &ActionForm::clearFocus);
}

void ActionForm::refresh()
{
    const bool blank = m_state.isBlank();
    const QString summary = m_state.summary();
    m_summary->setText(summary);
    m_summary->setAccessibleName(tr("Résumé : %1").arg(summary));
    TextLabels::setColor(m_summary, blank ? Tokens::textSecondary : Tokens::textPrimary);

    m_criteria->setVisible(m_state.showsMoreCriteria);
    m_more->accessibleValue = m_state.showsMoreCriteria ? tr("Affichés") : tr("Masqués");
    m_more->updateGeometry();
    m_more->update();

    // The box shows the folder's last two names; its tooltip tells the whole path.
    if (m_state.destination)
        m_destination->setFullText(m_state.destinationText(), *m_state.destination);
    else
        m_destination->setFullText(tr("Aucun dossier choisi"));
    TextLabels::setColor(m_destination, m_state.destination ? Tokens::textPrimary : Tokens::textSecondary);
    m_missing->setVisible(m_state.destinationIsMissing());

    // The suggestion follows the filter and the folder until a name is typed.
    if (!m_state.typedName && m_name->text() != m_state.name())
        m_name->setText(m_state.name());

    const PetalIcon icon = m_state.icon.value_or(PetalIcon::symbol(defaultSymbol));
    if (icon.kind == PetalIcon::Kind::emoji)
        m_badge->setLook({defaultSymbol, icon.text, std::nullopt});
    else
        m_badge->setLook({icon.text, std::nullopt, std::nullopt});

    m_save->setEnabled(m_state.canSave());
    fitHeight();
}

void ActionForm::fitHeight()
{
    // The height follows the content (the criteria fold, the folder note comes and goes, the
    // sentence takes more lines or fewer), measured at the form's width so that wrapped lines
    // count, up to the room the screen leaves; past it the fields scroll. What a box inside the
    // form reports reaches this layout only once that box has been laid out again, later, from the
    // event loop: `event` measures again then.
    QLayout* fields = m_page->layout();
    fields->activate();
    const int fieldsHeight = fields->hasHeightForWidth() ? fields->totalHeightForWidth(int(formWidth))
                                                         : fields->totalSizeHint().height();
    const int height = fieldsHeight + m_buttons->layout()->totalSizeHint().height();
    const QSize room = WindowFit::room(this);
    setFixedHeight(room.isValid() ? std::min(height, room.height()) : height);
}

} // namespace quorvane
