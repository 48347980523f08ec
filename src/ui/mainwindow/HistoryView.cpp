#include "ui/mainwindow/HistoryView.h"

#include "ui/foundation/PlainButton.h"
#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/mainwindow/Drawing.h"
#include "ui/mainwindow/EmptyHistory.h"
#include "ui/mainwindow/HistoryRowView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvane {

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const ColorToken& token, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    TokenPalette::set(label, QPalette::WindowText, token);
    label->setWordWrap(true);
    return label;
}

// The rows of one period inside a rounded card outlined with the hairline; hairlines between rows.
class RunCard final : public QWidget
{
public:
    explicit RunCard(QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }

    void add(HistoryRowView* row)
    {
        auto* column = static_cast<QVBoxLayout*>(layout());
        if (column->count() > 0) {
            auto* separator = new QWidget(this);
            separator->setFixedHeight(1);
            separator->setAutoFillBackground(true);
            TokenPalette::set(separator, QPalette::Window, Tokens::border);
            column->addWidget(separator);
        }
        column->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.setPen(QPen(Tokens::border.color(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
};

} // namespace

HistoryView::HistoryView(RunCallback onToggle, RunCallback onUndo, RunCallback onRestoreModified,
                         QWidget* parent)
    : QScrollArea(parent)
    , m_onToggle(std::move(onToggle))
    , m_onUndo(std::move(onUndo))
    , m_onRestoreModified(std::move(onRestoreModified))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TokenPalette::set(this, QPalette::Window, Tokens::surface);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    rebuild();
}

void HistoryView::setContent(const QList<HistoryRow>& rows, bool loading, bool couldNotLoad,
                             const QSet<std::int64_t>& expanded)
{
    const auto shape = [](const QList<HistoryRow>& list) {
        QList<std::pair<std::int64_t, HistoryPeriod>> ids;
        for (const HistoryRow& row : list)
            ids.append({row.id, row.period});
        return ids;
    };
    const Body before = body();
    const bool sameRows = shape(rows) == shape(m_rows);
    m_rows = rows;
    m_loading = loading;
    m_couldNotLoad = couldNotLoad;
    m_expanded = expanded;
    const bool sameShape = sameRows && body() == before;
    if (!sameShape) {
        rebuild();
        return;
    }
    for (const HistoryRow& row : rows)
        if (HistoryRowView* view = m_rowViews.value(row.id))
            view->update(row, expanded.contains(row.id));
}

QList<HistoryPeriod> HistoryView::periods(const QList<HistoryRow>& rows)
{
    QList<HistoryPeriod> periods;
    for (const HistoryRow& row : rows)
        if (!periods.contains(row.period))
            periods.append(row.period);
    std::sort(periods.begin(), periods.end());
    return periods;
}

QString HistoryView::subtitle()
{
    return tr("Chaque rangement, par période. Clique sur une période pour la replier.");
}

QString HistoryView::errorText()
{
    return tr("L'historique n'a pas pu être lu. Quitte Quorvane, puis relance-la.");
}

QString HistoryView::loadingText()
{
    return tr("Lecture de l'historique…");
}

QString HistoryView::periodLabel(HistoryPeriod period, qsizetype count)
{
    return title(period) + QStringLiteral(", ") + Wording::tidyRuns(count);
}

QString HistoryView::periodValue(bool folded)
{
    return folded ? tr("Replié") : tr("Ouvert");
}

HistoryRowView* HistoryView::rowView(std::int64_t runID) const
{
    return m_rowViews.value(runID);
}

PlainButton* HistoryView::periodHeader(HistoryPeriod period) const
{
    return m_headers.value(period);
}

void HistoryView::toggleFolded(HistoryPeriod period)
{
    if (!m_folded.remove(period))
        m_folded.insert(period);
    rebuild();
}

HistoryView::Body HistoryView::body() const
{
    if (m_couldNotLoad)
        return Body::error;
    if (!m_rows.isEmpty())
        return Body::runs;
    return m_loading ? Body::loading : Body::empty;
}

void HistoryView::rebuild()
{
    const int scrolled = verticalScrollBar()->value();
    m_rowViews.clear();
    m_headers.clear();
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(20);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto* title = textLabel(tr("Historique"), Tokens::font(22, QFont::DemiBold), Tokens::textPrimary, page);
    heading->addWidget(title);
    if (!m_rows.isEmpty())
        heading->addWidget(textLabel(subtitle(), Tokens::font(13), Tokens::textSecondary, page));
    column->addLayout(heading);

    switch (body()) {
    case Body::error:
        column->addWidget(textLabel(errorText(), Tokens::font(13), Tokens::textDanger, page));
        break;
    case Body::loading:
        column->addWidget(textLabel(loadingText(), Tokens::font(13), Tokens::textSecondary, page));
        break;
    case Body::empty:
        column->addWidget(new EmptyHistory(page));
        break;
    case Body::runs:
        for (const HistoryPeriod period : periods(m_rows)) {
            QList<HistoryRow> ofPeriod;
            for (const HistoryRow& row : std::as_const(m_rows))
                if (row.period == period)
                    ofPeriod.append(row);
            const bool folded = m_folded.contains(period);
            auto* section = new QVBoxLayout;
            section->setSpacing(8);
            auto* header = new PlainButton(page);
            const QString count = Wording::tidyRuns(ofPeriod.size());
            const QString name = quorvane::title(period);
            header->paint = [name, count, folded](QPainter& painter, const QRect& rect) {
                const double h = rect.height();
                painter.save();
                painter.translate(6, h / 2);
                painter.rotate(folded ? 0 : 90);
                Drawing::symbol(painter, QRectF(-6, -6, 12, 12), QStringLiteral("chevron.right"), 8,
                                Tokens::iconPrimary);
                painter.restore();
                const QFont nameFont = Tokens::font(13, QFont::Medium);
                const double nameWidth = Drawing::textWidth(name, nameFont);
                Drawing::text(painter, QRectF(20, 0, nameWidth + 1, h), name, nameFont, Tokens::textPrimary);
                Drawing::text(
                    painter,
                    QRectF(20 + nameWidth + 8, 0, Drawing::textWidth(count, Tokens::font(12)) + 1, h), count,
                    Tokens::font(12), Tokens::textSecondary);
            };
            header->size = [name, count] {
                return QSize(int(std::ceil(20 + Drawing::textWidth(name, Tokens::font(13, QFont::Medium)) +
                                           8 + Drawing::textWidth(count, Tokens::font(12)) + 2)),
                             20);
            };
            header->setFixedSize(header->sizeHint());
            header->setAccessibleName(periodLabel(period, ofPeriod.size()));
            header->accessibleValue = periodValue(folded);
            header->isAccessibleHeader = true;
            header->action = [this, period] { toggleFolded(period); };
            m_headers.insert(period, header);
            section->addWidget(header, 0, Qt::AlignLeft);
            if (!folded) {
                auto* card = new RunCard(page);
                for (const HistoryRow& row : std::as_const(ofPeriod)) {
                    const std::int64_t id = row.id;
                    auto* view = new HistoryRowView(
                        row, m_expanded.contains(id), [this, id] { m_onToggle(id); },
                        [this, id] { m_onUndo(id); }, [this, id] { m_onRestoreModified(id); }, card);
                    m_rowViews.insert(id, view);
                    card->add(view);
                }
                section->addWidget(card);
            }
            column->addLayout(section);
        }
        break;
    }
    column->addStretch(1);
    // The header being clicked lives in the old page: it goes once the click has returned.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    setWidget(page);
    verticalScrollBar()->setValue(scrolled);
}

} // namespace quorvane
