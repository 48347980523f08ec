/*
 * Builds the command bar's panel from the model's state and sends typing, hovers and clicks back
 * to the model. The constructor lays out the permanent parts and connects the model's signals,
 * then fills in the rest. Signals about content lead to rebuildList, which replaces the lines;
 * signals about the choice lead to refreshChoice, which only marks the existing ones. Both end in
 * rebuildFooter, so the key hints follow whatever is chosen. Line callbacks change nothing here
 * directly: they call the model, and its signals bring the view up to date.
 */
#include "ui/commandbar/CommandBarView.h"

#include "ui/commandbar/CommandBarModel.h"
#include "ui/commandbar/CommandChoiceLine.h"
#include "ui/commandbar/CommandFileList.h"
#include "ui/commandbar/CommandRowView.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/GlassSurface.h"
#include "ui/foundation/Hairline.h"
#include "ui/foundation/KeyCap.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WindowDragArea.h"
#include "ui/foundation/Wording.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>

namespace quorvane {

namespace {

// The field's magnifying glass, 16 × 16, in the accent colour.
class FieldSymbol final : public QWidget
{
public:
    explicit FieldSymbol(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), QStringLiteral("magnifyingglass"),
                       Tokens::iconAccent.color());
    }
};

// "Enregistrer comme pétale" in accent text, followed by its key cap.
class SaveButton final : public QAbstractButton
{
public:
    explicit SaveButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(CommandBarView::tr("Enregistrer comme pétale"));
        setAccessibleName(text());
        setAccessibleDescription(
            CommandBarView::tr("Crée une action perso avec ces critères. Raccourci Ctrl+S."));
        // Clicking the button must not take the keyboard focus from the text field.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    // The width is the label rounded up, a gap of 8 and the key cap: a label of 130.3 px beside a
    // cap 40 px wide gives 131 + 8 + 40 = 179. paintEvent takes the same 8 and cap width off
    // again, so the two have to change together or the label is cut.
    QSize sizeHint() const override
    {
        const QSize cap = KeyCap::sizeFor(keys());
        const double label = QFontMetricsF(Tokens::font(11)).horizontalAdvance(text());
        return QSize(int(std::ceil(label)) + 8 + cap.width(), cap.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QSize cap = KeyCap::sizeFor(keys());
        painter.setFont(Tokens::font(11));
        painter.setPen(Tokens::textAccent.color());
        painter.drawText(QRectF(0, 0, width() - cap.width() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        KeyCap::paint(
            painter,
            QRectF(width() - cap.width(), (height() - cap.height()) / 2.0, cap.width(), cap.height()), keys(),
            platform::Appearance::current().settings());
    }

private:
    static QString keys() { return QStringLiteral("Ctrl+S"); }
};

// Makes a label that shows its text literally. QLabel would otherwise guess the format, and a "<"
// in the text could be read as markup.
QLabel* textLabel(const QString& text, const QFont& font, const ColorToken& token, const QMargins& padding,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    TokenPalette::set(label, QPalette::WindowText, token);
    label->setContentsMargins(padding);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The detail of an act row: where acting leads.
QString actDetail(const CommandBarModel& model, ActGroup group)
{
    if (!model.actsDirectly(group))
        return CommandBarView::tr("Une fenêtre pour choisir");
    // The set keeps each parent folder once, so its size tells whether the files share one. Three
    // files in two folders give a size of 2 and the wording that leaves the folder out.
    QSet<QString> folders;
    for (const Path& file : model.files(group))
        folders.insert(QFileInfo(file).path());
    return folders.size() == 1 ? CommandBarView::tr("Le dossier et la rosace s'ouvrent sur eux")
                               : CommandBarView::tr("La rosace s'ouvre sur eux");
}

} // namespace

CommandBarView::CommandBarView(CommandBarModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setFixedWidth(panelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout keeps the panel's size limits in step with its content as lines come and go.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    // Field row.
    auto* fieldRow = new WindowDragArea(this);
    fieldRow->setFixedHeight(52);
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(16, 16, 16, 16);
    fieldLayout->setSpacing(12);
    fieldLayout->addWidget(new FieldSymbol(fieldRow));
    m_field = new QLineEdit(fieldRow);
    m_field->setFrame(false);
    m_field->setFont(Tokens::font(15));
    m_field->setPlaceholderText(tr("Écris ce que tu veux faire…"));
    m_field->setAccessibleName(tr("Commande"));
    m_field->setAccessibleDescription(
        tr("Flèches haut et bas pour choisir, Retour pour lancer, Échap pour fermer"));
    // The first text goes in before the signals are connected, so filling the field is not
    // reported to the model as typing.
    m_field->setText(model.text());
    m_field->installEventFilter(this);
    fieldLayout->addWidget(m_field, 1);
    layout->addWidget(fieldRow);
    layout->addWidget(new Hairline(this));

    // List section.
    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 8, 16, 8);
    m_listLayout->setSpacing(2);
    layout->addWidget(m_list);
    // The file list is created once and stays outside the layout until rebuildList has files to
    // show. It has to exist before the first rebuildList, which uses it without a check.
    m_fileList = new CommandFileList(model, m_list);
    m_fileList->hide();
    layout->addWidget(new Hairline(this));

    // Footer.
    m_footer = new WindowDragArea(this);
    hideFromAccessibility(m_footer);
    m_footerLayout = new QHBoxLayout(m_footer);
    m_footerLayout->setContentsMargins(16, 8, 16, 8);
    m_footerLayout->setSpacing(16);
    layout->addWidget(m_footer);

    // textEdited fires for the user's edits and not for setText, so a text pushed from the model
    // does not come back to it as a new edit.
    connect(m_field, &QLineEdit::textEdited, &m_model, &CommandBarModel::setText);
    connect(&m_model, &CommandBarModel::textChanged, this, [this](const QString& text) {
        // While the user types, the model's text usually equals the field's already. Setting it
        // again would send the cursor to the end, which would disturb editing in the middle of the
        // text.
        if (m_field->text() != text)
            m_field->setText(text);
    });
    for (auto signal : {&CommandBarModel::answerChanged, &CommandBarModel::unavailableChanged,
                        &CommandBarModel::foundChanged})
        connect(&m_model, signal, this, &CommandBarView::rebuildList);
    connect(&m_model, &CommandBarModel::analysingChanged, this, &CommandBarView::rebuildList);
    // A change of choice keeps the line widgets. Hovering changes the choice, so a rebuild here
    // would replace the line under the pointer at each move.
    for (auto signal : {&CommandBarModel::selectedChanged, &CommandBarModel::selectedGroupChanged,
                        &CommandBarModel::showAllSelectedChanged})
        connect(&m_model, signal, this, &CommandBarView::refreshChoice);
    connect(&m_model, &CommandBarModel::selectedFileChanged, this, [this] {
        // The choice is refreshed first, so the file list holds the current files before it looks
        // up the chosen one and scrolls to it.
        refreshChoice();
        m_fileList->revealChosen();
    });
    // The field's palette and the labels hold colours taken when they were set, so a new
    // appearance needs them set again. The update repaints the glass, whose settings are read at
    // paint time.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] {
        restyleField();
        rebuildList();
        update();
    });

    restyleField();
    // This also fills the footer, through refreshChoice and rebuildFooter.
    rebuildList();
}

// Starts from the field's current palette and replaces three roles, leaving the others as they
// are. The transparent base lets the glass surface show behind the text.
void CommandBarView::restyleField()
{
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Tokens::textPrimary.color());
    palette.setColor(QPalette::PlaceholderText, Tokens::textSecondary.color());
    m_field->setPalette(palette);
}

void CommandBarView::retire(QWidget* widget)
{
    // A line may be the one whose event led here: it goes once the event is over.
    widget->hide();
    // Detaching takes the widget out of its parent's children at once, so a second rebuild before
    // the deferred deletion does not find and retire it again. It is hidden first because a widget
    // without a parent is a window of its own.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Empties the list section and builds it again from the model, top to bottom. The order of
// insertion is the order on screen, and also the order that listTexts, choiceLines and
// refreshChoice rely on.
void CommandBarView::rebuildList()
{
    // takeAt hands over the layout item, which has to be deleted here. That does not delete the
    // widget it held; the next loop deals with those.
    while (QLayoutItem* item = m_listLayout->takeAt(0))
        delete item;
    // Direct children are enough, since nested widgets such as the header's title and save button
    // go with their parent. The file list is spared because it is reused.
    for (QWidget* widget : m_list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (widget != m_fileList)
            retire(widget);
    // These lists point at the widgets just retired, so they are emptied before anything can read
    // them.
    m_actionRows.clear();
    m_choiceLines.clear();
    m_listLabels.clear();
    m_saveButton = nullptr;

    const QList<CommandRow> rows = m_model.rows();
    const bool hasFiles = m_model.hasFoundFiles();
    const auto addLabel = [this](const QString& text, const QFont& font, const ColorToken& token,
                                 const QMargins& padding, bool heading) {
        QLabel* label = textLabel(text, font, token, padding, m_list);
        if (heading)
            presentAsOneElement(label, QAccessible::Heading);
        m_listLabels.append(label);
        return label;
    };
    if (const auto message = m_model.notUnderstoodMessage())
        m_listLayout->addWidget(addLabel(*message, Tokens::font(13, QFont::Medium), Tokens::textPrimary,
                                         QMargins(8, 8, 8, 8), false));
    // The title is dropped only when there are no action rows but there are files, whose own
    // header then opens the section. With neither rows nor files it stays, above any empty
    // message.
    if (!(rows.isEmpty() && hasFiles))
        m_listLayout->addWidget(addLabel(m_model.listTitle(), Tokens::font(11), Tokens::textSecondary,
                                         QMargins(8, 4, 8, 4), true));
    if (const auto message = m_model.emptyMessage())
        m_listLayout->addWidget(
            addLabel(*message, Tokens::font(13), Tokens::textSecondary, QMargins(8, 8, 8, 8), false));

    const double groupOpacity = m_model.isAnalysing() ? 0.4 : 1;
    for (const CommandRow& row : rows) {
        auto* line = new CommandRowView(row, m_model.selected() == row.action, m_list);
        line->setGroupOpacity(groupOpacity);
        // The callbacks outlive this function and its rows, so they capture a copy of the action
        // rather than a reference to the row.
        const PetalAction action = row.action;
        line->click = [this, action] { m_model.launchAction(action); };
        line->hover = [this, action] { m_model.selectRow(action); };
        m_actionRows.append(line);
        m_listLayout->addWidget(line);
    }

    // A result that exists but holds no files still gets a header, saying that nothing was found.
    if (const std::optional<FoundFiles>& found = m_model.found()) {
        auto* header = new QWidget(m_list);
        auto* headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(8, 8, 8, 4);
        headerLayout->setSpacing(8);
        QLabel* title = textLabel(found->files().isEmpty() ? tr("Aucun fichier trouvé") : found->title(),
                                  Tokens::font(11), Tokens::textSecondary, QMargins(), header);
        presentAsOneElement(title, QAccessible::Heading);
        m_listLabels.append(title);
        headerLayout->addWidget(title, 1);
        if (m_model.canSave()) {
            auto* save = new SaveButton(header);
            connect(save, &QAbstractButton::clicked, &m_model, &CommandBarModel::save);
            // The pointer is also the record that showsSaveButton reads; it stays null when the
            // model cannot save.
            m_saveButton = save;
            headerLayout->addWidget(save);
        }
        m_listLayout->addWidget(header);
        if (hasFiles) {
            for (ActGroup group : m_model.actGroups()) {
                auto* line = new CommandChoiceLine(
                    QStringLiteral("folder"),
                    Wording::actOnFiles(group, m_model.files(group).size(), found->words()),
                    actDetail(m_model, group), QStringLiteral("⏎"), m_list);
                line->click = [this, group] { m_model.act(group); };
                line->hover = [this, group] { m_model.selectActGroup(group); };
                m_choiceLines.append(line);
                m_listLayout->addWidget(line);
            }
            // The show-all line must be added after every act line: refreshChoice recognises it by
            // its position past the last group.
            if (m_model.canShowAll()) {
                auto* line = new CommandChoiceLine(
                    QStringLiteral("magnifyingglass"), Wording::showAllResults(found->files().size()),
                    tr("Une fenêtre pour choisir"), QStringLiteral("Ctrl+⏎"), m_list);
                line->click = [this] { m_model.showAllResults(); };
                line->hover = [this] { m_model.selectShowAll(); };
                m_choiceLines.append(line);
                m_listLayout->addWidget(line);
            }
        }
    }
    // Refreshing before the list is shown gives it the height for the new files first.
    m_fileList->refresh();
    if (hasFiles) {
        // The loop at the top took the file list out of the layout, so it is added again on each
        // rebuild, below the choice lines.
        m_listLayout->addWidget(m_fileList);
        m_fileList->show();
    } else {
        m_fileList->hide();
    }
    // The choice lines were created without a chosen state; this sets it, and brings the footer up
    // to date.
    refreshChoice();
}

void CommandBarView::refreshChoice()
{
    for (CommandRowView* row : std::as_const(m_actionRows))
        row->setChosen(m_model.selected() == row->row().action);
    const QList<ActGroup> groups = m_model.actGroups();
    for (qsizetype index = 0; index < m_choiceLines.size(); ++index) {
        const bool chosen =
            index < groups.size() ? m_model.selectedGroup() == groups.at(index) : m_model.isShowAllSelected();
        m_choiceLines.at(index)->setChosen(chosen);
    }
    m_fileList->refresh();
    rebuildFooter();
}

// Works out the hints for the current state, then replaces the footer only if they changed. The
// word beside the Return key follows the choice, checked in order: a file, an act group, show-all,
// and otherwise an action to launch.
void CommandBarView::rebuildFooter()
{
    QString launchLabel = tr("lancer");
    if (m_model.selectedFile())
        launchLabel = tr("montrer dans le dossier");
    else if (m_model.selectedGroup())
        launchLabel = tr("agir");
    else if (m_model.isShowAllSelected())
        launchLabel = tr("voir");
    QList<std::pair<QString, QString>> hints{{QStringLiteral("↑↓"), tr("choisir")},
                                             {QStringLiteral("⏎"), launchLabel}};
    if (m_model.canShowAll())
        hints.append({QStringLiteral("Ctrl+⏎"), tr("tous les résultats")});
    hints.append({QStringLiteral("esc"), tr("fermer")});
    if (m_model.canSave())
        hints.append({QStringLiteral("Ctrl+S"), tr("enregistrer")});
    // The comparison uses the full list and not the shown one: once hints have been trimmed, the
    // shown list would differ each time and every hover would rebuild the footer.
    if (hints == m_wantedHints && m_footerLayout->count() > 0)
        return;
    m_wantedHints = hints;
    m_hints = hints;

    while (QLayoutItem* item = m_footerLayout->takeAt(0))
        delete item;
    for (QWidget* widget : m_footer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        retire(widget);
    // Hints that do not fit leave from the end: the last one, Ctrl+S, is also on the save button.
    const int available =
        panelWidth - m_footerLayout->contentsMargins().left() - m_footerLayout->contentsMargins().right();
    // Starting one spacing below zero cancels the gap counted before the first hint. With a
    // spacing of 16, hints of 60 and 50 px give -16 + 16 + 60 = 60, then 60 + 16 + 50 = 126.
    int used = -m_footerLayout->spacing();
    for (qsizetype index = 0; index < m_hints.size(); ++index) {
        const auto& [keys, label] = m_hints.at(index);
        // The 4 is the spacing between cap and label in the hint's layout below; the two must stay
        // equal for the fit to be right.
        const int width = KeyCap::sizeFor(keys).width() + 4 +
                          int(std::ceil(QFontMetricsF(Tokens::font(11)).horizontalAdvance(label)));
        used += m_footerLayout->spacing() + width;
        if (used > available) {
            // If the hint at index 3 overflows, hints 0 to 2 stay. At least one is kept even if it
            // is too wide. The loop has to stop here, because keys and label refer into the list
            // being shortened.
            m_hints.resize(std::max<qsizetype>(index, 1));
            break;
        }
    }
    for (const auto& [keys, label] : std::as_const(m_hints)) {
        auto* hint = new QWidget(m_footer);
        // Mouse presses pass through the hint to the footer behind it, so the window can be
        // dragged from there too.
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(hint);
        auto* hintLayout = new QHBoxLayout(hint);
        hintLayout->setContentsMargins(0, 0, 0, 0);
        hintLayout->setSpacing(4);
        hintLayout->addWidget(new KeyCap(keys, hint));
        QLabel* text = textLabel(label, Tokens::font(11), Tokens::textSecondary, QMargins(), hint);
        hideFromAccessibility(text);
        hintLayout->addWidget(text);
        m_footerLayout->addWidget(hint);
    }
    // The stretch takes the leftover width, which keeps the hints packed to the left.
    m_footerLayout->addStretch(1);
}

QStringList CommandBarView::listTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_listLabels)
        texts.append(label->text());
    return texts;
}

QStringList CommandBarView::footerHints() const
{
    QStringList hints;
    // Reads the trimmed list, so hints that did not fit are left out.
    for (const auto& [keys, label] : m_hints)
        hints.append(keys + QLatin1Char(' ') + label);
    return hints;
}

bool CommandBarView::showsSaveButton() const
{
    return m_saveButton != nullptr;
}

QSize CommandBarView::sizeHint() const
{
    return QSize(panelWidth, layout()->sizeHint().height());
}

void CommandBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of half a pixel puts the outline on pixel centres: at a width of 560 it runs from
    // 0.5 to 559.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    GlassSurface{}.paint(painter, shape, platform::Appearance::current().settings());
}

void CommandBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

bool CommandBarView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only observes: the model learns that the field gained the focus, and the event
    // still reaches the field.
    if (watched == m_field && event->type() == QEvent::FocusIn)
        m_model.noteFieldFocused();
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
