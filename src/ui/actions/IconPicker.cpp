/*
 * Builds the chooser for a petal's icon: a searchable grid of symbols and an emoji field on two
 * stacked pages, then colour swatches if a colour choice is given, and a button back to the
 * default icon. A pick goes out through a callback and does not touch m_current or the current
 * colour; the marks follow when the owner calls setCurrent() or setColorCurrent(). refreshMarks()
 * sets the selected state of cells, segments and swatches from those values. Each change of the
 * search text throws the cells away and builds new ones, which are then marked again.
 */
#include "ui/actions/IconPicker.h"

#include "ui/actions/TextLabels.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/rosette/PetalSymbols.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr double symbolSize = 16;
constexpr double cellRadius = 6;
constexpr double iconPickerSmallSize = 11;
constexpr double segmentHeight = 24;
constexpr double ringWidth = 1.5;

platform::Appearance::Settings appearance()
{
    return platform::Appearance::current().settings();
}

// The rounded track behind the segments of the page selector.
class Track final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Tokens::surfaceRaised.color());
        // The segments sit 2 px inside the track, so a radius of 6 + 2 = 8 keeps the two curves
        // parallel.
        painter.drawRoundedRect(QRectF(rect()), cellRadius + 2, cellRadius + 2);
    }
};

} // namespace

// The members are set before the body runs because the build methods read them: m_color decides
// the heading and the colour row, and m_openEmojiChooser decides whether the emoji page gets its
// button.
IconPicker::IconPicker(const QString& title, const PetalIcon& current, const PetalIcon& defaultIcon,
                       std::optional<ColorChoice> color, bool isEmbedded, IconCallback onPick,
                       std::function<void()> openEmojiChooser, QWidget* parent)
    : QWidget(parent)
    , m_current(current)
    , m_defaultIcon(defaultIcon)
    , m_color(std::move(color))
    , m_onPick(std::move(onPick))
    , m_openEmojiChooser(std::move(openEmojiChooser))
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    // Inside a form the picker adds no margins and takes the width it is given; on its own it is a
    // padded panel of fixed width whose heading names the petal.
    if (isEmbedded) {
        column->setContentsMargins(0, 0, 0, 0);
        m_heading =
            TextLabels::make(tr("Icône"), iconPickerSmallSize, QFont::Medium, Tokens::textSecondary, this);
    } else {
        column->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
        setFixedWidth(int(panelWidth));
        const QString heading = m_color ? tr("Icône et couleur du pétale « %1 »").arg(title)
                                        : tr("Icône du pétale « %1 »").arg(title);
        m_heading = TextLabels::make(heading, 12, QFont::DemiBold, Tokens::textPrimary, this, true);
    }
    column->addWidget(m_heading);
    column->addWidget(buildPageSelector());

    // The order of the pages matters: setTab() selects the symbols as index 0 and the emoji as
    // index 1.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildSymbolsPage());
    m_pages->addWidget(buildEmojiPage());
    column->addWidget(m_pages);

    if (m_color)
        column->addWidget(buildColorRow());

    m_defaultButton =
        TextLabels::button(tr("Icône par défaut"), iconPickerSmallSize, Tokens::textAccent, this);
    // An empty value stands for the default icon, so the owner can drop its own choice rather than
    // store a copy of the default.
    m_defaultButton->action = [this] {
        if (m_onPick)
            m_onPick(std::nullopt);
    };
    column->addWidget(m_defaultButton, 0, Qt::AlignLeft);
    column->addWidget(TextLabels::make(tr("Les icônes viennent de Lucide, livrées avec Quorvane."),
                                       iconPickerSmallSize, QFont::Normal, Tokens::textSecondary, this,
                                       true));
    // showSymbols() has already marked the cells, but it ran before the swatches and the default
    // button were there; this call covers them.
    refreshMarks();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { update(); });
}

QString IconPicker::noColorTitle()
{
    return tr("Aucune couleur");
}

QWidget* IconPicker::buildPageSelector()
{
    auto* selector = new Track(this);
    selector->setAccessibleName(tr("Sorte d'icône"));
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // Symbols must stay first: refreshMarks() tells the segments apart by their position in
    // m_segments.
    const QList<std::pair<QString, Tab>> segments{{tr("Icônes"), Tab::symbols}, {tr("Emoji"), Tab::emoji}};
    for (const auto& [title, tab] : segments) {
        auto* segment = new PlainButton(selector);
        segment->setAccessibleName(title);
        segment->size = [] { return QSize(80, int(segmentHeight)); };
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segment->action = [this, tab] { setTab(tab); };
        // The segment is captured as a pointer because isSelected has to be read at each paint,
        // not when the closure is made; the closure belongs to that same segment.
        segment->paint = [segment, title](QPainter& painter, const QRect& rect) {
            const auto settings = appearance();
            if (segment->isSelected) {
                // The half-pixel inset puts a 1 px border on whole pixels: a line centred at 0.5
                // covers 0 to 1, where one centred at 0 would blur over two pixels.
                const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
                painter.setPen(QPen(Tokens::border.resolved(settings), 1));
                painter.setBrush(Tokens::surface.resolved(settings));
                painter.drawRoundedRect(r, cellRadius, cellRadius);
            }
            painter.setFont(Tokens::font(12, QFont::Medium));
            painter.setPen(Tokens::textPrimary.resolved(settings));
            painter.drawText(rect, Qt::AlignCenter, title);
        };
        row->addWidget(segment);
        m_segments.append(segment);
    }
    return selector;
}

QWidget* IconPicker::buildSymbolsPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_search = TextLabels::field(tr("Rechercher : facture, photo, voyage…"), page);
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);

    auto* scroll = new QScrollArea(page);
    scroll->setFixedHeight(int(gridHeight));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is there even for a short result, so the width left for the columns does not change
    // while the user types.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    m_results = new QWidget(scroll);
    m_results->setAutoFillBackground(false);
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(8);
    scroll->setWidget(m_results);
    // The page shows through: setWidget fills the content's background.
    m_results->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // A slim bar in the 4 px left beside the eight columns (284 of the 288 px).
    auto styleBar = [scroll] {
        const QColor handle = Tokens::iconSecondary.color();
        scroll->verticalScrollBar()->setStyleSheet(
            QStringLiteral(
                "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
                "QScrollBar::handle:vertical { background: rgba(%1, %2, %3, 0.5); border-radius: 2px;"
                " min-height: 24px; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(handle.red())
                .arg(handle.green())
                .arg(handle.blue()));
    };
    styleBar();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, scroll, styleBar);
    column->addWidget(scroll);

    connect(m_search, &QLineEdit::textChanged, this, [this] { showSymbols(); });
    // The first fill: the search field is still empty, so all sections are listed.
    showSymbols();
    return page;
}

// Empties the result area and fills it for the current query: all sections under their titles for
// an empty query, one grid without titles for matches, or a sentence when nothing matches. The
// query is not trimmed, so a single space counts as a search.
void IconPicker::showSymbols()
{
    // The click being handled may come from one of these cells: they go once it has returned.
    while (QLayoutItem* item = m_resultsLayout->takeAt(0)) {
        // The stretch added at the end of the previous fill is a layout item without a widget,
        // hence the check.
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now to keep it from
            // showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it leaves the widget alone.
        delete item;
    }
    // These still point to widgets that are about to be deleted; refreshMarks() and noResultText()
    // would otherwise follow them.
    m_cells.clear();
    m_shownSymbols.clear();
    m_shownTitles.clear();
    m_noResult = nullptr;

    const QString query = m_search->text();
    auto names = [](const QList<PetalSymbols::Symbol>& symbols) {
        QStringList list;
        for (const PetalSymbols::Symbol& symbol : symbols)
            list.append(symbol.name);
        return list;
    };
    if (query.isEmpty()) {
        for (const PetalSymbols::Section& section : PetalSymbols::sections()) {
            m_resultsLayout->addWidget(TextLabels::make(section.title, iconPickerSmallSize, QFont::Medium,
                                                        Tokens::textSecondary, m_results));
            // Titles are recorded only here, so shownSectionTitles() is empty during a search.
            m_shownTitles.append(section.title);
            m_resultsLayout->addWidget(grid(names(section.symbols), m_results));
        }
    } else if (const auto found = PetalSymbols::search(query); !found.isEmpty()) {
        m_resultsLayout->addWidget(grid(names(found), m_results));
    } else {
        m_noResult = TextLabels::make(tr("Aucune icône pour « %1 ».").arg(query), iconPickerSmallSize,
                                      QFont::Normal, Tokens::textSecondary, m_results, true);
        m_resultsLayout->addWidget(m_noResult);
    }
    m_resultsLayout->addStretch(1);
    // New cells start without a mark, so the current symbol has to be marked again after each
    // fill.
    refreshMarks();
}

// Builds one block of symbol cells, row by row. It adds to m_cells and m_shownSymbols without
// clearing them, because showSymbols() calls it once per section and wants them all together.
QWidget* IconPicker::grid(const QList<QString>& names, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(int(cellSpacing));
    layout->setVerticalSpacing(int(cellSpacing));
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto* cell = new PlainButton(holder);
        cell->setFixedSize(int(cellSide), int(cellSide));
        cell->action = [this, name] {
            if (m_onPick)
                m_onPick(PetalIcon::symbol(name));
        };
        cell->paint = [cell, name](QPainter& painter, const QRect& rect) {
            const auto settings = appearance();
            QColor glyph = Tokens::textPrimary.resolved(settings);
            if (cell->isSelected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Tokens::accent.resolved(settings));
                painter.drawRoundedRect(QRectF(rect), cellRadius, cellRadius);
                glyph = Tokens::iconOnAccent.resolved(settings);
            }
            // The centre is taken from a QRectF because QRect::center() rounds to whole pixels:
            // for a side of 24 it gives 11 instead of 12, and the glyph would sit off centre.
            const QPointF c = QRectF(rect).center();
            Symbols::paint(painter,
                           QRectF(c.x() - symbolSize / 2, c.y() - symbolSize / 2, symbolSize, symbolSize),
                           name, glyph);
        };
        // With eight columns the tenth symbol, i = 9, goes to row 9 / 8 = 1 and column 9 % 8 = 1.
        layout->addWidget(cell, i / columns, i % columns);
        m_cells.insert(name, cell);
        m_shownSymbols.append(name);
    }
    return holder;
}

QWidget* IconPicker::buildEmojiPage()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_emojiField = TextLabels::field(tr("Un emoji"), page);
    column->addWidget(m_emojiField);
    connect(m_emojiField, &QLineEdit::textChanged, this, &IconPicker::applyEmojiRule);

    // Without a way to open a chooser the page has only the field, and m_chooserButton is not set.
    if (m_openEmojiChooser) {
        m_chooserButton = TextLabels::button(tr("Ouvrir la palette d'emoji"), iconPickerSmallSize,
                                             Tokens::textAccent, page);
        m_chooserButton->action = [this] {
            m_emojiField->setFocus(Qt::OtherFocusReason);
            // Once the field has the focus, so that the chosen emoji lands in it.
            QTimer::singleShot(0, this, [this] { m_openEmojiChooser(); });
        };
        column->addWidget(m_chooserButton, 0, Qt::AlignLeft);
    }
    column->addWidget(TextLabels::make(tr("Le pétale garde le nom de l'action pour le lecteur d'écran."),
                                       iconPickerSmallSize, QFont::Normal, Tokens::textSecondary, page,
                                       true));
    column->addStretch(1);
    return page;
}

// Runs at each change of the field. Text without an emoji is left as typed and picks nothing, so
// the user can go on typing. For an "a" followed by a smiley, the smiley is picked and the field
// is cut down to it; that change runs the rule once more, picks the same smiley again and stops,
// since the text now equals the emoji. The callback must therefore accept the same icon twice.
void IconPicker::applyEmojiRule(const QString& text)
{
    const auto emoji = firstEmoji(text);
    if (!emoji)
        return;
    if (m_onPick)
        m_onPick(PetalIcon::emoji(*emoji));
    // The field keeps that single emoji; setting it runs the rule again when it changes the text.
    if (text != *emoji)
        m_emojiField->setText(*emoji);
}

QWidget* IconPicker::buildColorRow()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        TextLabels::make(tr("Couleur"), iconPickerSmallSize, QFont::Medium, Tokens::textSecondary, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // "No colour" comes first, then the colours in the order of allPetalColors(). refreshMarks()
    // builds the same list and matches it to m_swatches by index, so both must change together.
    QList<std::optional<PetalColor>> choices{std::nullopt};
    for (PetalColor color : allPetalColors())
        choices.append(color);
    for (const std::optional<PetalColor>& choice : choices) {
        auto* swatch = new PlainButton(box);
        swatch->setFixedSize(int(swatchSide), int(swatchSide));
        const QString name = choice ? title(*choice) : noColorTitle();
        swatch->setAccessibleName(name);
        swatch->setToolTip(name);
        // Only the circle takes clicks.
        swatch->setMask(QRegion(0, 0, int(swatchSide), int(swatchSide), QRegion::Ellipse));
        swatch->action = [this, choice] {
            if (m_color && m_color->onPick)
                m_color->onPick(choice);
        };
        swatch->paint = [swatch, choice](QPainter& painter, const QRect& rect) {
            const auto settings = appearance();
            const QPointF c = QRectF(rect).center();
            const double r = swatchDiameter / 2;
            if (choice) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(highlightColor(*choice).resolved(settings));
                painter.drawEllipse(c, r, r);
            } else {
                QPen dashed(Tokens::textSecondary.resolved(settings), ringWidth);
                // Dash lengths are counted in pen widths, so dividing by the width gives dashes
                // and gaps of 4 px each.
                dashed.setDashPattern({4 / ringWidth, 4 / ringWidth});
                painter.setPen(dashed);
                painter.setBrush(Qt::NoBrush);
                // The pen is centred on the path, so the radius shrinks by half its width and the
                // dashed circle is no larger than a filled one.
                painter.drawEllipse(c, r - ringWidth / 2, r - ringWidth / 2);
            }
            if (swatch->isSelected) {
                const QColor ring = choice ? highlightColor(*choice).resolved(settings)
                                           : Tokens::borderSelected.resolved(settings);
                painter.setPen(QPen(ring, ringWidth));
                painter.setBrush(Qt::NoBrush);
                // The ring's outer edge falls at half the swatch side, the edge of the mask; a
                // larger radius would be cut off.
                const double outer = swatchSide / 2 - ringWidth / 2;
                painter.drawEllipse(c, outer, outer);
            }
        };
        row->addWidget(swatch);
        m_swatches.append(swatch);
    }
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

void IconPicker::setCurrent(const PetalIcon& current)
{
    if (current == m_current)
        return;
    m_current = current;
    refreshMarks();
}

void IconPicker::setColorCurrent(std::optional<PetalColor> color)
{
    // Without a colour row there is nothing to mark, and the call has no effect.
    if (!m_color || m_color->current == color)
        return;
    m_color->current = color;
    refreshMarks();
}

void IconPicker::setTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_pages->setCurrentIndex(tab == Tab::symbols ? 0 : 1);
    refreshMarks();
    if (tab == Tab::emoji)
        pageShown();
}

// Puts the current emoji into the field when the emoji page opens. If that changes the text,
// applyEmojiRule() runs as it does for typing, so opening the page can call m_onPick with the icon
// already in use. A current symbol leaves the field as it was.
void IconPicker::pageShown()
{
    if (m_current.kind == PetalIcon::Kind::emoji)
        m_emojiField->setText(m_current.text);
}

QString IconPicker::query() const
{
    return m_search->text();
}

QString IconPicker::emojiText() const
{
    return m_emojiField->text();
}

QStringList IconPicker::shownSymbols() const
{
    return m_shownSymbols;
}

QStringList IconPicker::shownSectionTitles() const
{
    return m_shownTitles;
}

QString IconPicker::noResultText() const
{
    return m_noResult ? m_noResult->text() : QString();
}

void IconPicker::refreshMarks()
{
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        // The kind is compared as well as the text, so no cell is marked while the current icon is
        // an emoji.
        const bool selected = m_current.kind == PetalIcon::Kind::symbol && m_current.text == it.key();
        // The grid can hold many cells, so only those whose mark changes are repainted.
        if (it.value()->isSelected != selected) {
            it.value()->isSelected = selected;
            it.value()->update();
        }
    }
    for (int i = 0; i < m_segments.size(); ++i) {
        // On the emoji tab segment 0 gives true == false, not selected, and segment 1 gives false
        // == false, selected.
        m_segments.at(i)->isSelected = (i == 0) == (m_tab == Tab::symbols);
        m_segments.at(i)->update();
    }
    if (m_color) {
        QList<std::optional<PetalColor>> choices{std::nullopt};
        for (PetalColor color : allPetalColors())
            choices.append(color);
        for (int i = 0; i < m_swatches.size(); ++i) {
            m_swatches.at(i)->isSelected = choices.at(i) == m_color->current;
            m_swatches.at(i)->update();
        }
    }
    // The first calls come from showSymbols() during construction, before this button is made.
    // Later it is disabled while the default icon is already the current one.
    if (m_defaultButton)
        m_defaultButton->setEnabled(m_current != m_defaultIcon);
}

} // namespace quorvane
