#include "ui/search/SearchActionRow.h"

#include "ui/foundation/OneLine.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorvane {

namespace {

// How a label may give way, most generous first: its size in steps of a hundredth down to the
// smallest scale, then the button's inset a pixel at a time.
struct LabelStage
{
    double scale;
    double padding;
};

const QList<LabelStage>& labelStages()
{
    static const QList<LabelStage> all = [] {
        QList<LabelStage> list;
        for (int percent = 100; percent >= int(std::lround(SearchActionRow::smallestScale * 100)); --percent)
            list.append({percent / 100.0, SearchActionRow::padding});
        for (double padding = SearchActionRow::padding - 1; padding >= SearchActionRow::smallestPadding;
             --padding)
            list.append({SearchActionRow::smallestScale, padding});
        return list;
    }();
    return all;
}

QFont actionLabelFont(double scale)
{
    return Tokens::font(SearchActionRow::labelSize * scale, QFont::Medium);
}

// The room a text takes: its advance, or the right of its ink when a glyph reaches past it.
double inkWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return std::max(std::ceil(metrics.horizontalAdvance(text)),
                    std::ceil(metrics.tightBoundingRect(text).right()));
}

// The width a button needs for `label` at `stage`.
int neededWidth(const QString& label, const LabelStage& stage)
{
    return int(std::ceil(2 * stage.padding + SearchActionRow::iconSize + SearchActionRow::iconSpacing +
                         inkWidth(OneLine::of(label), actionLabelFont(stage.scale))));
}

// How `room` is shared out. When the needs fit (`needsFit`), a need larger than the even share of
// what is left is met and the others share the rest; when they do not, a need smaller than that
// share is met and the larger ones get an even cap, so the longest labels are cut first.
QList<int> sharedWidths(const QList<int>& needs, int room, bool needsFit)
{
    QList<int> order(needs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&needs, needsFit](int a, int b) {
        return needsFit ? needs[a] > needs[b] : needs[a] < needs[b];
    });
    QList<int> widths(needs.size(), 0);
    qsizetype left = needs.size();
    int rest = std::max(0, room);
    qsizetype next = 0;
    const auto met = [&](int need) { return needsFit ? need * left > rest : need * left < rest; };
    for (; next < order.size() && met(needs[order[next]]); ++next, --left) {
        widths[order[next]] = needs[order[next]];
        rest -= needs[order[next]];
    }
    // The others get the even share of what is left, the first ones a pixel more to use it all.
    for (qsizetype i = next; i < order.size(); ++i) {
        const qsizetype rank = i - next;
        widths[order[i]] = int(rest / left + (rank < rest % left ? 1 : 0));
    }
    return widths;
}

} // namespace

SearchActionRow::SearchActionRow(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(rowHeight);
    // The window's width is set by the window; the row takes what it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void SearchActionRow::append(PlainButton* button, const QString& label)
{
    button->setParent(this);
    m_buttons.append(button);
    m_labels.append(label);
    place();
    updateGeometry();
}

QList<int> SearchActionRow::widths(const QStringList& labels, int width)
{
    if (labels.isEmpty())
        return {};
    const int room = width - spacing * int(labels.size() - 1);
    QList<int> needs;
    for (const LabelStage& stage : labelStages()) {
        needs.clear();
        for (const QString& label : labels)
            needs.append(neededWidth(label, stage));
        if (std::accumulate(needs.cbegin(), needs.cend(), 0) <= room)
            return sharedWidths(needs, room, true);
    }
    return sharedWidths(needs, room, false);
}

SearchActionRow::Label SearchActionRow::labelLayout(const QString& text, int width, int height)
{
    Label shown;
    shown.text = OneLine::of(text);
    // The largest stage at which the label fits; past the last, the label is cut to the room left.
    const LabelStage* fitting = nullptr;
    for (const LabelStage& stage : labelStages())
        if (neededWidth(text, stage) <= width) {
            fitting = &stage;
            break;
        }
    const LabelStage stage = fitting ? *fitting : labelStages().last();
    shown.font = actionLabelFont(stage.scale);
    if (!fitting) {
        const double room = std::max(0.0, width - 2 * smallestPadding - iconSize - iconSpacing);
        const QFontMetricsF metrics(shown.font);
        shown.text = metrics.elidedText(OneLine::of(text), Qt::ElideRight, room);
        // The ink of the cut text may reach a pixel past its advance: cut once more if it does.
        if (inkWidth(shown.text, shown.font) > room)
            shown.text = metrics.elidedText(OneLine::of(text), Qt::ElideRight, room - 1);
    }
    const double labelWidth = inkWidth(shown.text, shown.font);
    const double x = (width - iconSize - iconSpacing - labelWidth) / 2;
    shown.iconCentre = QPointF(x + iconSize / 2, height / 2.0);
    shown.textRect = QRectF(x + iconSize + iconSpacing, 0, labelWidth, height);
    return shown;
}

QSize SearchActionRow::sizeHint() const
{
    int width = spacing * int(std::max<qsizetype>(0, m_labels.size() - 1));
    for (const QString& label : m_labels)
        width += neededWidth(label, labelStages().first());
    return {width, rowHeight};
}

QSize SearchActionRow::minimumSizeHint() const
{
    return {0, rowHeight};
}

void SearchActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SearchActionRow::place()
{
    const QList<int> shares = widths(m_labels, width());
    int x = 0;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setGeometry(x, 0, shares[i], rowHeight);
        x += shares[i] + spacing;
    }
}

} // namespace quorvane
