/*
 * Draws the preview panel from the model: header, optional pack card, scrolled list and footer.
 * Model changes lead to refresh, which recomputes the heights, throws away the built lines and
 * lets PreviewList place new ones; scrolling and resizing only place lines again and reuse those
 * still near. Positions come from fixed line heights added up over visibleItems, so lineTop, the
 * list height and the placement have to count the same blocks in the same order. Clicks go back to
 * the model, whose signals then update the view.
 */
#include "ui/preview/PlanPreviewView.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Hairline.h"
#include "ui/foundation/ListMarks.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WindowDragArea.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/EmptyState.h"
#include "ui/preview/FooterSummary.h"
#include "ui/preview/GroupHeader.h"
#include "ui/preview/IgnoredHeader.h"
#include "ui/preview/IgnoredRow.h"
#include "ui/preview/OverflowBanner.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/PlanRow.h"
#include "ui/preview/PreviewButton.h"
#include "ui/preview/PreviewGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvane {

using Item = PlanPreviewItem;

namespace {

constexpr int listSidePadding = 12;
constexpr int listTopPadding = 4;
constexpr int listBottomPadding = 8;
constexpr int rowIndent = 24;

// The height depends on the kind alone, so the position of a line can be worked out without
// building its widget.
int lineHeight(const Item& item)
{
    switch (item.kind) {
    case Item::Kind::row:
    case Item::Kind::ignored:
        return PlanRow::lineHeight;
    case Item::Kind::group:
    case Item::Kind::ignoredGroup:
        return GroupHeader::lineHeight;
    }
    return PlanRow::lineHeight;
}

// The height of the banner and the empty state above the lines.
int topBlocksHeight(const PlanPreviewModel& model)
{
    int height = 0;
    if (model.content().overflowCount >= 1)
        height += OverflowBanner::lineHeight;
    if (model.operationCount() == 0)
        height += EmptyState::lineHeight;
    return height;
}

// The full height of the lines, which may exceed what is shown. It has to count what placeLines
// stacks, or the end of the list would be cut off or followed by a gap.
int uncappedListHeight(const PlanPreviewModel& model)
{
    int height = listTopPadding + listBottomPadding + topBlocksHeight(model);
    for (const Item& item : model.visibleItems())
        height += lineHeight(item);
    return height;
}

// A line that paints the focus mark behind the view it holds.
class LineHolder final : public QWidget
{
public:
    LineHolder(QWidget* line, int indent, bool focused, QWidget* parent)
        : QWidget(parent)
        , m_line(line)
        , m_indent(indent)
        , m_focused(focused)
    {
        // Makes the holder the owner, so retiring the holder also deletes the line inside it.
        line->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_line->setGeometry(m_indent, 0, width() - m_indent, height());
    }
    void paintEvent(QPaintEvent*) override
    {
        // The flag is fixed at construction; a focus change shows because refresh builds new
        // holders. The mark covers the whole holder, indent included, and a child paints over its
        // parent, so the line stays on top.
        if (!m_focused)
            return;
        QPainter painter(this);
        PreviewGlyphs::focusHighlight(painter, QRectF(rect()));
    }

private:
    QWidget* m_line;
    int m_indent;
    bool m_focused;
};

} // namespace

// One line of text in the system font, cut when it does not fit.
class TextLine final : public QWidget
{
public:
    TextLine(const QFont& font, const ColorToken& token, QWidget* parent)
        : QWidget(parent)
        , m_font(font)
        , m_token(token)
    {
        // Ignored lets the layout squeeze the text below its full width, so a long title is elided
        // instead of pushing the panel wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Font heights can be fractional; rounding up keeps the lowest pixels of the letters from
        // being cut.
        setFixedHeight(int(std::ceil(QFontMetricsF(font).height())));
    }

    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {int(PreviewGlyphs::textWidth(m_text, m_font)), height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PreviewGlyphs::text(painter, QRectF(rect()), m_text, m_font, m_token, Qt::ElideRight);
    }

private:
    QFont m_font;
    ColorToken m_token;
    QString m_text;
};

// The scrolled list: only the lines near the visible part are built, each placed at the position
// the line heights give it.
class PreviewList final : public QWidget
{
public:
    // Created without a parent because the scroll area takes ownership in setWidget. The view is
    // kept to express row frames in its coordinates.
    PreviewList(PlanPreviewModel& model, QScrollArea* scroll, QWidget* view)
        : QWidget(nullptr)
        , m_model(model)
        , m_scroll(scroll)
        , m_view(view)
    {
    }

    // Forgets every line; the next placement builds them again from the model.
    void clearLines()
    {
        // A line may be the one whose click led here: it goes once the click is over.
        for (QWidget* line : std::as_const(m_lines))
            retire(line);
        m_lines.clear();
        retire(m_banner);
        retire(m_empty);
        // Null makes the next placement build the block again, with the overflow count or empty
        // state of the current content.
        m_banner = nullptr;
        m_empty = nullptr;
    }

    // The top of a line in the list, or none when it is not visible.
    std::optional<int> lineTop(const Item& wanted) const
    {
        // Starts where placeLines puts its first line, below the top padding, the banner and the
        // empty state.
        int y = listTopPadding + topBlocksHeight(m_model);
        for (const Item& item : m_model.visibleItems()) {
            if (item == wanted)
                return y;
            y += lineHeight(item);
        }
        return std::nullopt;
    }

    // Walks through all visible lines to add up their heights but keeps widgets only for those
    // near the viewport. A line that is already built is moved, not updated, so a change of its
    // state needs clearLines first.
    void placeLines()
    {
        const int width = this->width();
        // Leaves a margin of 200 on both sides: scrolled to 300 in a viewport 400 high, lines
        // between 100 and 900 are built. The 400 added below makes up for the 200 taken off here.
        const int viewTop = m_scroll->verticalScrollBar()->value() - 200;
        const int viewBottom = viewTop + m_scroll->viewport()->height() + 400;
        int y = listTopPadding;
        const int lineWidth = std::max(0, width - 2 * listSidePadding);
        if (m_model.content().overflowCount >= 1) {
            if (!m_banner) {
                m_banner = new OverflowBanner(m_model.content().overflowCount, this);
                m_banner->show();
            }
            m_banner->setGeometry(listSidePadding, y, lineWidth, OverflowBanner::lineHeight);
            y += OverflowBanner::lineHeight;
        }
        if (m_model.operationCount() == 0) {
            if (!m_empty) {
                m_empty = new EmptyState(m_model.content().empty, this);
                m_empty->show();
            }
            m_empty->setGeometry(listSidePadding, y, lineWidth, EmptyState::lineHeight);
            y += EmptyState::lineHeight;
        }
        QHash<Item, QWidget*> kept;
        for (const Item& item : m_model.visibleItems()) {
            const int h = lineHeight(item);
            if (y + h >= viewTop && y <= viewBottom) {
                // Taking the line out means that whatever is left in m_lines after the loop has
                // moved out of range and can be retired.
                QWidget* line = m_lines.take(item);
                if (!line)
                    line = makeLine(item);
                // There can be no widget for a moment, when contentChanged arrives before the
                // model has indexed its new rows. The space stays reserved, and the refresh that
                // follows rowsChanged fills it.
                if (line) {
                    line->setGeometry(listSidePadding, y, lineWidth, h);
                    line->show();
                    kept.insert(item, line);
                    // Only rows report a frame. The list is inside the view by now, which mapTo
                    // needs, and a row that scrolls out of range keeps its last reported frame.
                    if (item.kind == Item::Kind::row)
                        m_model.rowFrames.insert(item.id,
                                                 QRectF(line->mapTo(m_view, QPoint(0, 0)), line->size()));
                }
            }
            // Added for skipped lines too, as the lines below depend on it.
            y += h;
        }
        for (QWidget* line : std::as_const(m_lines))
            retire(line);
        m_lines = kept;
    }

    QWidget* line(const Item& item) const { return m_lines.value(item); }

    // The height of every line with the paddings, which the scroll area scrolls over.
    void setContentHeight(int height)
    {
        if (height == m_contentHeight)
            return;
        m_contentHeight = height;
        // The scroll area resizes its widget to the viewport but not below its minimum, so this
        // minimum is what makes the list scroll.
        setMinimumHeight(height);
        updateGeometry();
    }
    QSize sizeHint() const override { return {width(), m_contentHeight}; }
    QSize minimumSizeHint() const override { return {0, m_contentHeight}; }

protected:
    void resizeEvent(QResizeEvent*) override { placeLines(); }

private:
    static void retire(QWidget* line)
    {
        // The banner and the empty state may never have been built, so null is accepted.
        if (!line)
            return;
        // Hidden at once so that it does not show under its replacement, and deleted only when
        // control is back in the event loop.
        line->hide();
        line->deleteLater();
    }

    QWidget* makeLine(const Item& item)
    {
        // The handlers below capture this pointer and a copy of the item, not a reference into the
        // content, so they stay usable after the content changes. The model has to outlive the
        // lines.
        PlanPreviewModel* model = &m_model;
        const auto& content = m_model.content();
        // The check mark, collapsed state and focus are read once here, so the widget is a
        // snapshot of the model at this moment.
        const bool focused = m_model.focus() == item;
        QWidget* line = nullptr;
        int indent = 0;
        switch (item.kind) {
        case Item::Kind::group:
            for (const auto& group : content.groups)
                if (group.id == item.groupID) {
                    line = new GroupHeader(
                        group, m_model.checkState(group), m_model.isCollapsed(item),
                        [model, item] { model->toggle(item); },
                        [model, item] { model->toggleCollapsed(item); });
                    break;
                }
            break;
        case Item::Kind::row:
            if (const auto row = m_model.row(item.id)) {
                line = new PlanRow(
                    *row, m_model.isChecked(item.id), focused, content.canChangeDestination,
                    [model, item] { model->toggle(item); },
                    [model, item] { model->changeDestination(item.id); });
                indent = rowIndent;
            }
            break;
        case Item::Kind::ignored:
            for (const auto& ignored : content.ignored)
                if (ignored.id == item.id) {
                    line = new IgnoredRow(ignored);
                    indent = rowIndent;
                    break;
                }
            break;
        case Item::Kind::ignoredGroup:
            line = new IgnoredHeader(content.ignored.size(), m_model.isCollapsed(item),
                                     [model, item] { model->toggleCollapsed(item); });
            break;
        }
        if (!line)
            return nullptr;
        return new LineHolder(line, indent, focused, this);
    }

    PlanPreviewModel& m_model;
    QScrollArea* m_scroll;
    QWidget* m_view;
    QHash<Item, QWidget*> m_lines;
    QPointer<QWidget> m_banner;
    QPointer<QWidget> m_empty;
    int m_contentHeight = 0;
};

// m_shownFocus starts at the model's current focus, so the first refresh does not scroll; only
// later focus changes do.
PlanPreviewView::PlanPreviewView(PlanPreviewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_shownFocus(model.focus())
{
    PreviewButton::installAccessibility();
    setFixedWidth(panelWidth);
    // Needed for the corners outside the rounded background to show what lies behind the panel.
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Header.
    m_header = new WindowDragArea(this);
    // One heading for its title, summary and subtitle, each read once.
    presentAsOneElement(m_header, QAccessible::Heading);
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(20, 16, 20, 12);
    m_titleBlock = new QWidget(m_header);
    auto* titleBlock = new QVBoxLayout(m_titleBlock);
    titleBlock->setContentsMargins(0, 0, 0, 0);
    titleBlock->setSpacing(2);
    m_title = new TextLine(Tokens::font(15, QFont::DemiBold), Tokens::textPrimary, m_titleBlock);
    m_summary = new TextLine(Tokens::font(12), Tokens::textSecondary, m_titleBlock);
    titleBlock->addWidget(m_title);
    titleBlock->addWidget(m_summary);
    m_subtitle = new TextLine(Tokens::font(12), Tokens::textSecondary, m_header);
    header->addWidget(m_titleBlock);
    header->addWidget(m_subtitle);
    m_layout->addWidget(m_header);
    m_layout->addWidget(new Hairline(this));

    // Pack offer card, built while there is an offer.
    m_packSeparator = new Hairline(this);
    // Sits right after the header and its hairline; refreshPackCard relies on this position to put
    // the card above it.
    m_layout->addWidget(m_packSeparator);

    // List.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list follows the width of the viewport, while its minimum height sets how far it
    // scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new PreviewList(model, m_scroll, this);
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // the scroll area turns it on
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_list->placeLines(); });
    // A taller viewport shows lines that were not built yet.
    m_scroll->viewport()->installEventFilter(this);
    m_layout->addWidget(m_scroll);
    m_layout->addWidget(new Hairline(this));

    // Footer.
    auto* footer = new WindowDragArea(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 12, 16, 12);
    footerLayout->setSpacing(8);
    m_footerSummary = new FooterSummary(footer);
    m_close = new CapsuleButton(tr("Fermer"), {CapsuleButtonStyle::Kind::secondary, false}, footer);
    m_close->setKeyHint(QStringLiteral("esc"));
    m_validate = new CapsuleButton(tr("Valider"), {CapsuleButtonStyle::Kind::primary, false}, footer);
    m_validate->setKeyHint(QStringLiteral("⏎"));
    // The stretch gives the spare width to the summary and keeps both buttons at the right edge.
    footerLayout->addWidget(m_footerSummary, 1);
    footerLayout->addWidget(m_close);
    footerLayout->addWidget(m_validate);
    connect(m_close, &QAbstractButton::clicked, &m_model, &PlanPreviewModel::requestClose);
    connect(m_validate, &QAbstractButton::clicked, &m_model, &PlanPreviewModel::validate);
    m_layout->addWidget(footer);

    // One loop can connect them all because these signals take no arguments and so share one
    // pointer type. One call on the model may send several of them, so refresh can run in the
    // middle of a replacement and must cope with indexes that lag behind the content.
    for (auto signal : {&PlanPreviewModel::contentChanged, &PlanPreviewModel::uncheckedChanged,
                        &PlanPreviewModel::collapsedChanged, &PlanPreviewModel::focusChanged,
                        &PlanPreviewModel::rowsChanged})
        connect(&model, signal, this, &PlanPreviewView::refresh);
    connect(&model, &PlanPreviewModel::packOfferChanged, this, &PlanPreviewView::refreshPackCard);
    styleScrollBar();
    // Colours may be fixed when a widget is built, as in the pack card's label, so the card and
    // the lines are built again instead of just repainted.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] {
        styleScrollBar();
        refreshPackCard();
        m_list->clearLines();
        m_list->placeLines();
        update();
    });
    // No signal announces the state that the model already has, so both parts are filled by hand
    // once.
    refreshPackCard();
    refresh();
}

PlanPreviewView::~PlanPreviewView() = default;

void PlanPreviewView::styleScrollBar()
{
    ListMarks::styleScrollBar(m_scroll->verticalScrollBar());
}

int PlanPreviewView::listHeight(const PlanPreviewModel& model)
{
    // Short lists get exactly their own height, longer ones stop at the maximum and scroll.
    return std::min(uncappedListHeight(model), maximumListHeight);
}

QRect PlanPreviewView::centredFrame(const QSize& size, const QRect& available)
{
    // A size of 400 by 300 in an area of 1000 by 800 at the origin lands at 300, 250. A size
    // larger than the area sticks out by the same amount on both sides.
    return {available.x() + (available.width() - size.width()) / 2,
            available.y() + (available.height() - size.height()) / 2, size.width(), size.height()};
}

QRect PlanPreviewView::fittedFrame(const QRect& current, const QSize& size)
{
    // The top left corner stays in place, so a panel that changes height grows or shrinks at its
    // bottom edge.
    return {current.topLeft(), size};
}

QSize PlanPreviewView::sizeHint() const
{
    return {panelWidth, m_layout->sizeHint().height()};
}

QString PlanPreviewView::footerText() const
{
    return m_footerSummary->text();
}

QWidget* PlanPreviewView::lineWidget(const PlanPreviewItem& item) const
{
    // Gives the line inside the holder, or null when the item is too far from the visible part to
    // have been built.
    auto* holder = m_list->line(item);
    if (!holder)
        return nullptr;
    const auto children = holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.first();
}

void PlanPreviewView::refresh()
{
    const auto& content = m_model.content();
    m_title->setText(content.title);
    m_summary->setVisible(content.summary.has_value());
    m_summary->setText(content.summary.value_or(QString()));
    // Without a summary its line is hidden, and the gap above the subtitle closes as well.
    static_cast<QVBoxLayout*>(m_header->layout())->setSpacing(content.summary ? 8 : 0);
    m_subtitle->setText(content.subtitle);
    QStringList headerTexts{content.title};
    if (content.summary)
        headerTexts.append(*content.summary);
    headerTexts.append(content.subtitle);
    m_header->setAccessibleName(headerTexts.join(QStringLiteral(", ")));

    m_footerSummary->setParts(m_model.summaryParts());
    m_validate->setEnabled(m_model.hasCheckedOperations());

    m_scroll->setFixedHeight(listHeight(m_model));
    m_list->setContentHeight(uncappedListHeight(m_model));
    // Has to precede the resize, which can place lines by itself and would otherwise reuse widgets
    // that show the old state.
    m_list->clearLines();
    m_list->resize(m_scroll->viewport()->width(), uncappedListHeight(m_model));
    // Scrolls only when the focus really changed, so that toggling a check mark does not pull the
    // list back to the focused line. A focus that was cleared is remembered but scrolls nowhere.
    if (m_model.focus() != m_shownFocus) {
        m_shownFocus = m_model.focus();
        if (m_shownFocus)
            scrollToFocus();
    }
    // Called even if the steps above already placed lines: when neither the size nor the scroll
    // position changed, the list is still empty here.
    m_list->placeLines();
    updateGeometry();
    // Only a top-level panel sizes itself; inside another widget the parent's layout reacts to
    // updateGeometry.
    if (isWindow())
        adjustSize();
}

void PlanPreviewView::scrollToFocus()
{
    // Needs m_shownFocus to hold a value, which refresh checks before calling.
    const auto top = m_list->lineTop(*m_shownFocus);
    if (!top)
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The scroll area may update its range only later, and setValue would then clamp to the old
    // one. A content height of 900 shown 400 high gives a range of 0 to 500.
    bar->setRange(0, std::max(0, uncappedListHeight(m_model) - listHeight(m_model)));
    const int bottom = *top + lineHeight(*m_shownFocus);
    const int visible = listHeight(m_model);
    // Moves as little as possible: a line above the visible part is brought to its top, one below
    // to its bottom. With 400 visible at position 0, a line ending at 650 sets the bar to 250, and
    // a line already in full view moves nothing.
    if (*top < bar->value())
        bar->setValue(*top);
    else if (bottom > bar->value() + visible)
        bar->setValue(bottom - visible);
}

void PlanPreviewView::refreshPackCard()
{
    delete m_packCard;
    m_packCard = nullptr;
    const auto& offer = m_model.packOffer();
    m_packSeparator->setVisible(offer.has_value());
    if (offer) {
        m_packCard = new QWidget(this);
        auto* layout = new QHBoxLayout(m_packCard);
        layout->setContentsMargins(20, 8, 20, 8);
        layout->setSpacing(8);
        auto* text = new QLabel(offer->text, m_packCard);
        text->setWordWrap(true);
        text->setFont(Tokens::font(12));
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, PreviewGlyphs::color(Tokens::textSecondary));
        text->setPalette(palette);
        auto* later =
            new CapsuleButton(tr("Plus tard"), {CapsuleButtonStyle::Kind::discreet, false}, m_packCard);
        auto* download = new CapsuleButton(tr("Télécharger (%1)").arg(Wording::gigabytes(offer->size)),
                                           {CapsuleButtonStyle::Kind::secondary, false}, m_packCard);
        layout->addWidget(text, 1);
        layout->addWidget(later);
        layout->addWidget(download);
        connect(later, &QAbstractButton::clicked, this, [this] { m_model.answerPackOffer(false); });
        connect(download, &QAbstractButton::clicked, this, [this] { m_model.answerPackOffer(true); });
        // Index 2 comes after the header and its hairline and pushes the separator below the card.
        // Widgets added to the layout above this point would shift that number.
        m_layout->insertWidget(2, m_packCard);
    }
    updateGeometry();
    if (isWindow())
        adjustSize();
}

bool PlanPreviewView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_list->placeLines();
    // The viewport's event is only observed here; it goes on to the base class so that the scroll
    // area still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void PlanPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ListMarks::panelBackground(painter, QRectF(rect()), cornerRadius);
}

} // namespace quorvane
