/*
 * Draws the file search results window and turns clicks, typing and focus moves into calls on the
 * model. The model holds the state: its change signals end in one queued refresh, which reads the
 * model again and rewrites chips, list, title, counter and buttons, then the size. The query text
 * and the editing flag bypass that queue and are synchronised at once in both directions, each
 * with an equality test that stops the echo. Colours take a third path: an appearance change
 * writes them again without touching the content.
 */
#include "ui/search/SearchResultsView.h"

#include "core/Paths.h"
#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Hairline.h"
#include "ui/foundation/ListMarks.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WindowDragArea.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/PetalIconView.h"
#include "ui/search/QueryBox.h"
#include "ui/search/SearchActionRow.h"
#include "ui/search/SearchResultsList.h"
#include "ui/search/SearchResultsModel.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// "Téléchargements et Archives": the folders' own names, listed as the language lists words.
QString folderNames(const QStringList& folders)
{
    // An empty list gives an empty string, so the callers test for that first and choose a
    // sentence without folders.
    QStringList names;
    for (const QString& folder : folders)
        names.append(lastComponent(folder));
    return Wording::locale().createSeparatedList(names);
}

// Plain text is set because a QLabel otherwise guesses the format and could read a text containing
// tags as markup.
QLabel* textLabel(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The token is resolved to a fixed colour here, so the label does not follow a later change of
// appearance until this is called again.
void colour(QLabel* label, const ColorToken& token)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, token.color());
    label->setPalette(palette);
}

// A filter chip: its label in 12 medium on a capsule, the accent when on, the quiet fill when off.
PlainButton* makeChip(QWidget* parent)
{
    auto* chip = new PlainButton(parent);
    // Without a focus policy a click on the chip leaves the keyboard where it is, so filtering
    // does not end editing in the query field.
    chip->setFocusPolicy(Qt::NoFocus);
    // Measured from the current text at each call: a text 61.2 wide gives 62 + 20 = 82, that is 10
    // of padding on each side. Whoever changes the text must call updateGeometry, or the layout
    // keeps the old width.
    chip->size = [chip] {
        const QFontMetricsF metrics(Tokens::font(12, QFont::Medium));
        return QSize(int(std::ceil(metrics.horizontalAdvance(chip->text()))) + 20,
                     int(std::ceil(metrics.height())) + 8);
    };
    // The closure is stored in the chip it points to, so the bare pointer lives as long as it is
    // used. A radius of half the height makes both ends full half circles.
    chip->paint = [chip](QPainter& painter, const QRect& rect) {
        const bool on = chip->isSelected;
        const QRectF shape(rect);
        painter.setPen(Qt::NoPen);
        painter.setBrush((on ? Tokens::accent : Tokens::surfaceRaised).color());
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        painter.setFont(Tokens::font(12, QFont::Medium));
        painter.setPen((on ? Tokens::textOnAccent : Tokens::textPrimary).color());
        painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, chip->text());
    };
    return chip;
}

// A petal's button: its icon and label, centred, on a rounded rectangle of 8, 40 high.
PlainButton* makeActionButton(const SearchResultsAction& action, QWidget* parent)
{
    auto* button = new PlainButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint the button when the pointer enters or leaves; the fill below depends on
    // underMouse and would otherwise go stale.
    button->setAttribute(Qt::WA_Hover);
    button->setAccessibleName(action.petal.label);
    // The closure keeps its own copy of the petal, so painting does not depend on the caller's
    // reference.
    const RosacePetal petal = action.petal;
    button->paint = [button, petal](QPainter& painter, const QRect& rect) {
        const bool enabled = button->isEnabled();
        // The opacity applies to everything painted after it, so fill, icon and label fade
        // together on a disabled button.
        painter.setOpacity(enabled ? 1 : 0.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            (enabled && button->underMouse() ? Tokens::accentTint : Tokens::surfaceRaised).color());
        painter.drawRoundedRect(QRectF(rect), 8, 8);
        // Computed at each paint from the button's current size, so font, text and positions
        // follow a resize with nothing to invalidate.
        const SearchActionRow::Label shown =
            SearchActionRow::labelLayout(petal.label, rect.width(), rect.height());
        // Read from the current appearance while painting, so a change of appearance needs a
        // repaint and no stored colour.
        const QColor symbolColor =
            PetalIconView::symbolColor(petal.color, false, platform::Appearance::current().settings());
        PetalIconView::paint(painter, shown.iconCentre, petal.symbol, petal.emoji, symbolColor,
                             SearchActionRow::iconSize);
        painter.setFont(shown.font);
        painter.setPen(Tokens::textPrimary.color());
        // The box holds the text as measured; what the glyphs' hinting adds is drawn, not cut.
        OneLine::draw(painter, shown.textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                      shown.text);
    };
    return button;
}

} // namespace

// Builds every block once; later changes only show, hide or refill them. The shown focus starts as
// the model's own, so the first refresh does not scroll to it. The list and the action row must
// exist before the closing calls, which use them.
SearchResultsView::SearchResultsView(SearchResultsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_shownFocus(model.focus())
{
    setFixedWidth(SearchResultsModel::windowWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Header: the query box, then the chips.
    auto* header = new WindowDragArea(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 8, 16, 8);
    headerLayout->setSpacing(12);
    m_queryBox = new QueryBox(header);
    QLineEdit* field = m_queryBox->field();
    field->setAccessibleName(fieldName());
    field->setAccessibleDescription(fieldHint());
    field->setPlaceholderText(fieldPrompt(model.searchesText(), model.foldersWithoutText()));
    field->setText(model.query());
    field->installEventFilter(this);
    // textEdited reports the user's edits and not setText, so a query written back from the model
    // does not return as a new edit.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setQuery(text); });
    headerLayout->addWidget(m_queryBox, 1);
    m_chipRow = new QWidget(header);
    auto* chipLayout = new QHBoxLayout(m_chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(6);
    // Chips are appended in the order of allFilters, and refresh pairs the two by position.
    for (const ActGroup filter : SearchResultsModel::allFilters) {
        PlainButton* chip = makeChip(m_chipRow);
        chip->action = [this, filter] { m_model.setFilter(filter); };
        chipLayout->addWidget(chip);
        m_chips.append(chip);
    }
    headerLayout->addWidget(m_chipRow);
    m_layout->addWidget(header);
    m_layout->addWidget(new Hairline(this));

    // The list area: the prompt, the empty result or the list.
    m_prompt = new QWidget(this);
    auto* promptLayout = new QVBoxLayout(m_prompt);
    promptLayout->setContentsMargins(16, 16, 16, 16);
    promptLayout->setSpacing(4);
    for (const QString& text : {promptTitle(), promptExamples()}) {
        QLabel* line = textLabel(Tokens::font(12), m_prompt);
        line->setText(text);
        promptLayout->addWidget(line);
        m_promptLines.append(line);
    }
    // The prompt, the empty result and the list all stay in the layout. Refresh shows exactly one
    // of them, and the layout gives the hidden ones no height.
    m_layout->addWidget(m_prompt);
    m_noResultBlock = new QWidget(this);
    auto* noResultLayout = new QVBoxLayout(m_noResultBlock);
    noResultLayout->setContentsMargins(16, 16, 16, 16);
    m_noResult = textLabel(Tokens::font(13), m_noResultBlock);
    m_noResult->setText(noResult());
    noResultLayout->addWidget(m_noResult);
    m_layout->addWidget(m_noResultBlock);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The panel painted in paintEvent has to show through, so neither the scroll area nor its
    // viewport may fill its own background.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new SearchResultsList(model, m_scroll);
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // the scroll area turns it on
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_list, &SearchResultsList::placeLines);
    // Lets eventFilter see the viewport change size, which can happen without the scroll bar
    // moving.
    m_scroll->viewport()->installEventFilter(this);
    m_layout->addWidget(m_scroll);
    m_layout->addWidget(new Hairline(this));

    // The action bar: its title, the count found and "Fermer", then the petals.
    auto* bar = new WindowDragArea(this);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 16);
    barLayout->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = textLabel(Tokens::font(15, QFont::Medium), bar);
    presentAsOneElement(m_title, QAccessible::Heading);
    m_counter = textLabel(Tokens::font(13), bar);
    m_close = new CapsuleButton(tr("Fermer"), {CapsuleButtonStyle::Kind::discreet, false}, bar);
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QAbstractButton::clicked, &m_model, &SearchResultsModel::requestClose);
    titleRow->addWidget(m_title, 0, Qt::AlignBaseline);
    // The counter takes the spare width, which keeps the close button at the right edge.
    titleRow->addWidget(m_counter, 1, Qt::AlignBaseline);
    titleRow->addWidget(m_close);
    barLayout->addLayout(titleRow);
    m_actionRow = new SearchActionRow(bar);
    // Buttons follow the order of the model's actions, and refresh relies on the same index in
    // both. The model has no setter for its actions, so the row is built once.
    for (const SearchResultsAction& action : model.actions()) {
        PlainButton* button = makeActionButton(action, m_actionRow);
        button->action = [this, action] { m_model.choose(action); };
        m_actionRow->append(button, action.petal.label);
    }
    barLayout->addWidget(m_actionRow);
    m_layout->addWidget(bar);

    // One act can send several of these: a new filter that hides the focus changes the filter, the
    // focus and the layout, yet leads to one refresh.
    for (auto signal : {&SearchResultsModel::foundChanged, &SearchResultsModel::filterChanged,
                        &SearchResultsModel::checkedChanged, &SearchResultsModel::collapsedChanged,
                        &SearchResultsModel::focusChanged, &SearchResultsModel::isSearchingChanged,
                        &SearchResultsModel::searchesTextChanged,
                        &SearchResultsModel::foldersWithoutTextChanged, &SearchResultsModel::layoutChanged})
        connect(&model, signal, this, &SearchResultsView::scheduleRefresh);
    // While the user types, the field already holds the new text. Calling setText anyway would
    // move the cursor to the end in the middle of an edit.
    connect(&model, &SearchResultsModel::queryChanged, this, [this] {
        if (m_queryBox->field()->text() != m_model.query())
            m_queryBox->field()->setText(m_model.query());
    });
    connect(&model, &SearchResultsModel::isEditingChanged, this, &SearchResultsView::followEditing);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] {
        applyAppearance();
        m_list->rebuild();
        update();
    });
    // Both run directly instead of through the queue, so the view has its colours, texts and size
    // before it is first shown.
    applyAppearance();
    refresh();
}

SearchResultsView::~SearchResultsView() = default;

const QList<PlainButton*>& SearchResultsView::actionButtons() const
{
    return m_actionRow->buttons();
}

// ---- Sentences ----------------------------------------------------------------------------------

QString SearchResultsView::chipLabel(ActGroup filter, qint64 count, bool searchesText,
                                     const QStringList& foldersWithoutText, bool textMissed)
{
    // The cases run from the widest limit to the narrowest: text not searched at all, missed this
    // time, then unread in some folders. The first that applies wins, so a missed text hides the
    // folder list.
    if (filter == ActGroup::inText && !searchesText)
        return tr("Texte non lu sans Tracker");
    // Nothing is known of the text: a count of 0 would say that no text holds the words.
    if (filter == ActGroup::inText && textMissed)
        return tr("Texte non lu cette fois");
    // With 12 files and one folder named Archives the chip reads "Dans le texte · 12 (pas dans
    // Archives)".
    if (filter == ActGroup::inText && !foldersWithoutText.isEmpty())
        return tr("Dans le texte · %1 (pas dans %2)")
            .arg(Wording::number(count), folderNames(foldersWithoutText));
    // There is no default case, so the compiler can warn when a filter is added without a label.
    switch (filter) {
    case ActGroup::all:
        return tr("Tout · %1").arg(Wording::number(count));
    case ActGroup::byName:
        return tr("Dans le nom · %1").arg(Wording::number(count));
    case ActGroup::inText:
        return tr("Dans le texte · %1").arg(Wording::number(count));
    }
    return {};
}

QString SearchResultsView::fieldName()
{
    return tr("Recherche");
}

QString SearchResultsView::fieldPrompt(bool searchesText, const QStringList& foldersWithoutText)
{
    // Tested first, as in chipLabel: when no text is read anywhere, naming single folders would
    // mislead.
    if (!searchesText)
        return tr("Chercher dans le nom des fichiers : sans Tracker, leur texte n'est pas lu");
    if (!foldersWithoutText.isEmpty())
        return tr("Chercher dans le nom ou le texte (le nom seulement dans %1)")
            .arg(folderNames(foldersWithoutText));
    return tr("Chercher dans le nom ou le texte");
}

QString SearchResultsView::fieldHint()
{
    return tr("Retour, flèche bas ou Tab pour revenir à la liste, Échap pour fermer");
}

QString SearchResultsView::folderCheckLabel(const QString& title)
{
    return tr("Cocher le dossier %1").arg(title);
}

QString SearchResultsView::folderHeaderLabel(const QString& title, qint64 count)
{
    return title + QStringLiteral(", ") + Wording::items(count);
}

QString SearchResultsView::foldValue(bool isCollapsed)
{
    return isCollapsed ? tr("replié") : tr("ouvert");
}

QString SearchResultsView::fileCheckLabel(const QString& name, bool isChecked)
{
    // The label names what a press will do, not the present state, so a checked file reads
    // "Décocher".
    return isChecked ? tr("Décocher %1").arg(name) : tr("Cocher %1").arg(name);
}

QString SearchResultsView::promptTitle()
{
    return tr("Tape un nom de fichier, un mot de son texte, ou ce que tu cherches :");
}

QString SearchResultsView::promptExamples()
{
    return tr("« factures Maraîchers de la Brenne », « captures d'écran de plus d'un mois », "
              "« PDF venus de atelier-ferrand.fr »");
}

QString SearchResultsView::noResult()
{
    return tr("Aucun fichier trouvé");
}

// ---- State ------------------------------------------------------------------------------------

SearchResultsView::Content SearchResultsView::content(const SearchResultsModel& model)
{
    // Looks at the text kept with the found files, not at the query in the field. Typing alone
    // therefore leaves the present content up until a new result arrives.
    if (model.found().text().isEmpty())
        return Content::prompt;
    return model.found().files().isEmpty() ? Content::noResult : Content::results;
}

QSize SearchResultsView::sizeHint() const
{
    // The width is fixed and the height comes from the layout, which skips hidden blocks, so the
    // hint follows the content shown.
    return {SearchResultsModel::windowWidth, m_layout->sizeHint().height()};
}

// The first call queues a refresh for when control returns to the event loop; further calls before
// it runs do nothing. If the view is destroyed first, Qt drops the queued call.
void SearchResultsView::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &SearchResultsView::refresh, Qt::QueuedConnection);
}

// Brings the view up to date at once when a refresh is waiting. The queued call still arrives
// later and repeats the work, which gives the same picture because refresh reads everything from
// the model.
void SearchResultsView::refreshNow()
{
    if (m_refreshPending)
        refresh();
}

void SearchResultsView::refresh()
{
    // Cleared before any work, so a model signal raised during the refresh queues another one
    // instead of being lost.
    m_refreshPending = false;
    const Content shown = content(m_model);
    const bool hasFiles = shown == Content::results;
    m_queryBox->setSpinning(m_model.isSearching());
    const QString prompt = fieldPrompt(m_model.searchesText(), m_model.foldersWithoutText());
    if (m_queryBox->field()->placeholderText() != prompt)
        m_queryBox->field()->setPlaceholderText(prompt);

    m_chipRow->setVisible(hasFiles);
    for (int i = 0; i < m_chips.size(); ++i) {
        const ActGroup filter = SearchResultsModel::allFilters[i];
        PlainButton* chip = m_chips[i];
        const QString label = chipLabel(filter, m_model.count(filter), m_model.searchesText(),
                                        m_model.foldersWithoutText(), m_model.textMissed());
        // The chip's width depends on its text, so a new label must also tell the layout to
        // measure again.
        if (chip->text() != label) {
            chip->setText(label);
            chip->setAccessibleName(label);
            chip->updateGeometry();
        }
        chip->isSelected = filter == m_model.filter();
        chip->update();
    }

    m_prompt->setVisible(shown == Content::prompt);
    m_noResultBlock->setVisible(shown == Content::noResult);
    m_scroll->setVisible(hasFiles);
    // The list is rebuilt before its height is read. A short list gets exactly its own height and
    // shrinks the window; a longer one stops at maximumListHeight and scrolls.
    if (hasFiles) {
        m_list->rebuild();
        m_scroll->setFixedHeight(std::min(m_list->contentHeight(), maximumListHeight));
        m_list->resize(m_scroll->viewport()->width(), m_list->contentHeight());
    }
    // Scrolls only when the focus differs from the one last seen. Otherwise checking a file would
    // pull the list back to the focus after the user had scrolled away.
    if (m_model.focus() != m_shownFocus) {
        m_shownFocus = m_model.focus();
        if (m_shownFocus && hasFiles)
            scrollToFocus();
    }
    // Needed even after scrolling to the focus: if the bar's value did not change, its signal
    // placed nothing.
    if (hasFiles)
        m_list->placeLines();

    // Counts checked files that the filter hides as well, because the buttons act on those too.
    // The title can therefore name more files than the list shows.
    const qsizetype checked = m_model.checkedFiles().size();
    m_title->setText(hasFiles ? Wording::whatToDo(checked) : Wording::searchPrompt());
    m_title->setAccessibleName(m_title->text());
    m_counter->setText(hasFiles ? Wording::outOfFound(m_model.found().files().size()) : QString());
    for (int i = 0; i < actionButtons().size(); ++i) {
        const RosacePetal& petal = m_model.actions().at(i).petal;
        // With nothing checked every button is off; with 3 files checked, those whose petal is
        // enabled are on.
        const bool enabled = petal.isEnabled && checked > 0;
        actionButtons()[i]->setEnabled(enabled);
        actionButtons()[i]->setAccessibleDescription(enabled ? QString() : petal.unavailableReason);
    }
    updateGeometry();
    // As a window of its own the view has no parent layout to react to updateGeometry, so it must
    // resize itself.
    if (isWindow())
        adjustSize();
}

// Moves the list by the least distance that shows the whole focused line. The caller must make
// sure that a focus is set, since it is dereferenced without a test.
void SearchResultsView::scrollToFocus()
{
    const auto rect = m_list->lineRect(*m_shownFocus);
    if (!rect)
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The area has no frame and no horizontal bar, so its height is the visible height.
    const int visible = m_scroll->height();
    // setValue clamps to the bar's range, which may still describe the previous content, so the
    // range is set first. Content of 1000 with 400 visible gives 0 to 600.
    bar->setRange(0, std::max(0, m_list->contentHeight() - visible));
    // With 400 visible and the bar at 0, a line from 700 to 729 ends at 730 and moves the bar to
    // 330. A line at 100 then lies above the view and moves it back to 100. The + 1 is there
    // because bottom() is the last row inside the rectangle.
    if (rect->top() < bar->value())
        bar->setValue(rect->top());
    else if (rect->bottom() + 1 > bar->value() + visible)
        bar->setValue(rect->bottom() + 1 - visible);
}

void SearchResultsView::followEditing()
{
    QLineEdit* field = m_queryBox->field();
    // Ends the loop between flag and focus: setting the flag focuses the field, whose FocusIn sets
    // the same flag again, which changes nothing.
    if (m_model.isEditing() == field->hasFocus())
        return;
    if (m_model.isEditing())
        field->setFocus(Qt::ShortcutFocusReason);
    else
        field->clearFocus();
}

void SearchResultsView::applyAppearance()
{
    m_queryBox->applyAppearance();
    // The first prompt line is the title and gets the stronger colour; the examples below it get
    // the quieter one.
    for (QLabel* line : std::as_const(m_promptLines))
        colour(line, line == m_promptLines.first() ? Tokens::textPrimary : Tokens::textSecondary);
    colour(m_noResult, Tokens::textSecondary);
    colour(m_title, Tokens::textPrimary);
    colour(m_counter, Tokens::textSecondary);
    ListMarks::styleScrollBar(m_scroll->verticalScrollBar());
}

// An editing flag set before this view was connected sent it no signal, so the flag is read again
// here.
void SearchResultsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window opened for a new search starts with the keyboard in the field.
    followEditing();
}

bool SearchResultsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_list->placeLines();
    // Switching to another application or opening the field's context menu keeps the editing flag;
    // Tab or a click that moves the focus within the window clears it.
    if (watched == m_queryBox->field()) {
        // Leaving the window's activation keeps the field's place: only a move of the keyboard inside
        // the window ends editing.
        if (event->type() == QEvent::FocusIn)
            m_model.setEditing(true);
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            m_model.setEditing(false);
    }
    // The filter only observes; the field and the viewport still receive these events.
    return QWidget::eventFilter(watched, event);
}

// The window's background is translucent, so whatever this panel leaves unpainted stays
// see-through.
void SearchResultsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ListMarks::panelBackground(painter, QRectF(rect()), cornerRadius);
}

} // namespace quorvane
