#include "ui/mainwindow/HistoryRowView.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/mainwindow/Drawing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using Kind = HistoryRow::Status::Kind;

constexpr double columnWidth = 180;

QString trashWord()
{
    return HistoryRowView::tr("Corbeille");
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Tokens::font(11));
    TokenPalette::set(label, QPalette::WindowText, Tokens::textSecondary);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hideFromAccessibility(label);
    return label;
}

// One file: its name, an arrow, and where it went (the Trash in red).
class ItemLine final : public QWidget
{
public:
    ItemLine(const HistoryRow::Item& item, QWidget* parent)
        : QWidget(parent)
        , m_item(item)
    {
        setFixedHeight(16);
        setToolTip(OneLine::of(HistoryRowView::itemToolTip(item)));
        setAccessibleName(HistoryRowView::itemLabel(item));
        presentAsOneElement(this, QAccessible::StaticText);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = Tokens::font(11);
        const double h = height();
        const double arrow = 9.6;
        const double room = std::max(0.0, width() - arrow - 16.0);
        const QString to = m_item.to.value_or(trashWord());
        const double nameWidth = std::min(Drawing::textWidth(m_item.name, font), room * 0.6);
        Drawing::text(painter, QRectF(0, 0, nameWidth, h), m_item.name, font, Tokens::textPrimary,
                      Qt::ElideMiddle);
        double x = nameWidth + 8;
        Drawing::symbol(painter, QRectF(x, 0, arrow, h), QStringLiteral("arrow.right"), arrow,
                        Tokens::iconSecondary);
        x += arrow + 8;
        Drawing::text(painter, QRectF(x, 0, std::max(0.0, width() - x), h), to, font,
                      m_item.to ? Tokens::textSecondary : Tokens::textDanger, Qt::ElideLeft);
    }

private:
    HistoryRow::Item m_item;
};

} // namespace

HistoryRowView::HistoryRowView(const HistoryRow& row, bool isExpanded, std::function<void()> toggle,
                               std::function<void()> undo, std::function<void()> restoreModified,
                               QWidget* parent)
    : QWidget(parent)
    , m_row(row)
    , m_isExpanded(isExpanded)
    , m_toggle(std::move(toggle))
    , m_undo(std::move(undo))
    , m_restoreModified(std::move(restoreModified))
{
    build();
}

void HistoryRowView::update(const HistoryRow& row, bool isExpanded)
{
    if (row == m_row && isExpanded == m_isExpanded)
        return;
    m_row = row;
    m_isExpanded = isExpanded;
    // The click being handled may come from one of these: they go once it has returned.
    delete layout();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    m_summary = nullptr;
    m_statusButton = nullptr;
    build();
}

void HistoryRowView::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(16);
    m_summary = new PlainButton(this);
    m_summary->action = m_toggle;
    m_summary->setAccessibleName(accessibleLabel(m_row));
    m_summary->accessibleValue = m_isExpanded ? tr("détail ouvert") : tr("détail fermé");
    m_summary->setAccessibleDescription(tr("Montre ou cache les éléments de ce rangement"));
    m_summary->setMinimumHeight(32);
    m_summary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_summary->paint = [row = m_row](QPainter& painter, const QRect& rect) {
        const double h = rect.height();
        Drawing::symbol(painter, QRectF(0, (h - 16) / 2, 16, 16), row.symbol, 12.8, Tokens::iconPrimary);
        const double x = 16 + 16;
        const QFont titleFont = Tokens::font(13, QFont::Medium);
        const QFont dateFont = Tokens::font(11);
        const double titleHeight = QFontMetricsF(titleFont).height();
        const double dateHeight = QFontMetricsF(dateFont).height();
        const double top = (h - titleHeight - dateHeight) / 2;
        Drawing::text(painter, QRectF(x, top, columnWidth, titleHeight), row.title, titleFont,
                      Tokens::textPrimary);
        Drawing::text(painter, QRectF(x, top + titleHeight, columnWidth, dateHeight), row.date, dateFont,
                      Tokens::textSecondary);
        const double summaryX = x + columnWidth + 16;
        Drawing::text(painter, QRectF(summaryX, 0, std::max(0.0, rect.width() - summaryX), h), row.summary,
                      Tokens::font(13), Tokens::textSecondary);
    };
    line->addWidget(m_summary, 1);

    const QString status = statusText(m_row.status);
    switch (m_row.status.kind) {
    case Kind::undoable: {
        auto* button =
            new CapsuleButton(tr("Annuler ce plan"), {CapsuleButtonStyle::Kind::secondary, false}, this);
        button->setAccessibleName(tr("Annuler le rangement %1, %2").arg(m_row.title, m_row.date));
        connect(button, &QAbstractButton::clicked, this, [run = m_undo] { run(); });
        line->addWidget(button, 0, Qt::AlignVCenter);
        m_statusButton = button;
        break;
    }
    case Kind::modified: {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(8);
        auto* text = secondaryLabel(status, this);
        text->setWordWrap(true);
        // At most 180 wide; as tall as the wrapped sentence needs.
        const int textWidth = std::min(int(columnWidth), text->fontMetrics().horizontalAdvance(status) + 1);
        text->setFixedWidth(textWidth);
        text->setMinimumHeight(text->heightForWidth(textWidth));
        stack->addWidget(text, 0, Qt::AlignRight);
        auto* button = new CapsuleButton(m_row.status.names.size() == 1 ? tr("Le remettre quand même")
                                                                        : tr("Les remettre quand même"),
                                         {CapsuleButtonStyle::Kind::secondary, false}, this);
        button->setAccessibleDescription(status);
        connect(button, &QAbstractButton::clicked, this, [run = m_restoreModified] { run(); });
        stack->addWidget(button, 0, Qt::AlignRight);
        line->addLayout(stack);
        m_statusButton = button;
        break;
    }
    case Kind::blocked:
    case Kind::checking:
    case Kind::undoing:
    case Kind::undone:
        if (!status.isEmpty())
            line->addWidget(secondaryLabel(status, this), 0, Qt::AlignVCenter);
        break;
    }
    auto* lineHolder = new QWidget(this);
    lineHolder->setLayout(line);
    lineHolder->setMinimumHeight(56);
    column->addWidget(lineHolder);

    if (!m_isExpanded)
        return;
    auto* files = new QVBoxLayout;
    files->setContentsMargins(48, 0, 16, 12);
    files->setSpacing(4);
    if (!m_row.items) {
        auto* spinner = new QProgressBar(this);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 16);
        files->addWidget(spinner);
    } else {
        for (const HistoryRow::Item& item : *m_row.items)
            files->addWidget(new ItemLine(item, this));
    }
    column->addLayout(files);
}

QString HistoryRowView::statusText(const HistoryRow::Status& status)
{
    switch (status.kind) {
    case Kind::blocked:
        return tr("Annulation impossible") + QLatin1Char('\n') + Wording::filesMoved(status.count);
    case Kind::modified:
        return Wording::filesModified(status.names);
    case Kind::checking:
        return {};
    case Kind::undoable:
        return tr("annulable");
    case Kind::undoing:
        return tr("Annulation…");
    case Kind::undone:
        return tr("Annulé");
    }
    return {};
}

QString HistoryRowView::accessibleLabel(const HistoryRow& row)
{
    QStringList parts;
    for (const QString& part : {row.title, row.date, row.summary, statusText(row.status)})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(", "));
}

QString HistoryRowView::itemLabel(const HistoryRow::Item& item)
{
    return tr("%1, de %2 vers %3").arg(item.name, item.from, item.to.value_or(tr("la corbeille")));
}

QString HistoryRowView::itemToolTip(const HistoryRow::Item& item)
{
    return item.from + QLatin1Char('/') + item.name + QStringLiteral(" → ") + item.to.value_or(trashWord());
}

} // namespace quorvane
