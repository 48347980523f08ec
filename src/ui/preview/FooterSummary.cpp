#include "ui/preview/FooterSummary.h"

#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {

using Kind = PlanSummaryPart::Kind;

const QString separator = QStringLiteral(" · ");
const QString ellipsis = QStringLiteral("…");

// The parts that may be shortened, the least important first: a download costs the user more than
// a copy or a new name, and the moves are what the plan is about.
constexpr Kind shortenedFirst[] = {Kind::ignored,  Kind::copies, Kind::renames,
                                   Kind::download, Kind::moves,  Kind::nothing};

// A part cut to fewer words or characters than these says nothing any more: it becomes "…".
constexpr int fewestWordsKept = 2;
constexpr int fewestCharactersKept = 6;

// The texts joined, a run of parts reduced to "…" shown as one "…".
QString joined(const QStringList& texts)
{
    QStringList kept;
    for (const QString& text : texts)
        if (!(text == ellipsis && !kept.isEmpty() && kept.last() == ellipsis))
            kept.append(text);
    return kept.join(separator);
}

// The longest beginning of `text` made of whole words that fits `room` with "…" after it; empty when
// it would keep too little.
QString cutAtWord(const QString& text, const QFontMetricsF& metrics, double room)
{
    const QStringList words = text.split(QLatin1Char(' '));
    for (qsizetype count = words.size() - 1; count >= fewestWordsKept; --count) {
        QString kept = words.first(count).join(QLatin1Char(' '));
        while (!kept.isEmpty() && kept.back().isPunct())
            kept.chop(1);
        if (kept.size() < fewestCharactersKept)
            break;
        if (metrics.horizontalAdvance(kept + ellipsis) <= room + 0.5)
            return kept + ellipsis;
    }
    return {};
}

} // namespace

FooterSummary::FooterSummary(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(QFontMetricsF(textFont()).height())));
}

QFont FooterSummary::textFont()
{
    return Tokens::font(12);
}

void FooterSummary::setParts(const QList<PlanSummaryPart>& parts)
{
    if (parts == m_parts)
        return;
    m_parts = parts;
    setAccessibleName(text());
    updateGeometry();
    update();
}

QString FooterSummary::text() const
{
    QStringList texts;
    for (const PlanSummaryPart& part : m_parts)
        texts.append(part.text);
    return texts.join(separator);
}

QString FooterSummary::shownText() const
{
    return fitted(m_parts, textFont(), width());
}

QString FooterSummary::fitted(const QList<PlanSummaryPart>& parts, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    const auto fits = [&](const QStringList& texts) {
        return metrics.horizontalAdvance(joined(texts)) <= width + 0.5;
    };
    QStringList texts;
    for (const PlanSummaryPart& part : parts)
        texts.append(part.text);
    if (fits(texts))
        return joined(texts);
    for (const Kind kind : shortenedFirst) {
        for (int i = 0; i < parts.size(); ++i) {
            if (parts[i].kind != kind)
                continue;
            // As much of this part as the others leave room for.
            QStringList others = texts;
            others[i] = QString();
            const double room = width - metrics.horizontalAdvance(joined(others));
            texts[i] = cutAtWord(parts[i].text, metrics, room);
            if (!texts[i].isEmpty() && fits(texts))
                return joined(texts);
            texts[i] = ellipsis;
            if (fits(texts))
                return joined(texts);
        }
    }
    // Only the Trash and the files to check are left, and even they are too wide.
    return metrics.elidedText(joined(texts), Qt::ElideRight, width);
}

QSize FooterSummary::sizeHint() const
{
    return {int(std::ceil(QFontMetricsF(textFont()).horizontalAdvance(text()))), height()};
}

QSize FooterSummary::minimumSizeHint() const
{
    return {0, height()};
}

void FooterSummary::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont());
    painter.setPen(Tokens::textSecondary.color());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shownText());
}

} // namespace quorvane
