#include "ui/commandbar/CommandFileRow.h"

#include "ui/foundation/FoundFiles.h"
#include "ui/foundation/KeyCap.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace quorvane {

CommandFileRow::CommandFileRow(QWidget* parent)
    : CommandBarLine(parent)
{
    setFixedHeight(lineHeight);
    setAccessibleDescription(tr("Retour : afficher dans le gestionnaire de fichiers"));
}

void CommandFileRow::setFile(const Path& file, const FoundFiles& found)
{
    m_file = file;
    m_name = QFileInfo(file).fileName();
    m_showsPlace = !found.words().isEmpty();
    m_inText = found.foundInText().contains(file);
    setAccessibleName(m_name + QStringLiteral(", ") + detail(QDateTime::currentDateTime()));
    update();
}

QString CommandFileRow::detail(const QDateTime& now) const
{
    QString text = Wording::fileDetail(m_file, now);
    if (m_showsPlace)
        text += QStringLiteral(" · ") + Wording::matchPlace(m_inText);
    return text;
}

void CommandFileRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(painter);

    const double height = this->height();
    double left = horizontalPadding;
    double right = width() - horizontalPadding;
    Symbols::paint(painter, QRectF(left, (height - symbolSide) / 2, symbolSide, symbolSide),
                   QStringLiteral("doc"), Tokens::iconSecondary.color());
    left += symbolSide + spacing;
    if (isChosen()) {
        const QString keys = QStringLiteral("⏎");
        const QSize cap = KeyCap::sizeFor(keys);
        KeyCap::paint(painter,
                      QRectF(right - cap.width(), (height - cap.height()) / 2, cap.width(), cap.height()),
                      keys, platform::Appearance::current().settings());
        right -= cap.width() + spacing;
    }
    const QString detail = this->detail(QDateTime::currentDateTime());

    // The name takes what it needs, but leaves the detail at least half of the line.
    const QFont font = Tokens::font(13);
    const QFontMetricsF metrics(font);
    const double available = std::max(0.0, right - left);
    const double detailWidth = metrics.horizontalAdvance(detail);
    const QString name = OneLine::of(m_name);
    const double nameWidth =
        std::min(metrics.horizontalAdvance(name), std::max(available - spacing - detailWidth, available / 2));
    painter.setFont(font);
    painter.setPen(Tokens::textPrimary.color());
    OneLine::draw(painter, QRectF(left, 0, nameWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter,
                  metrics.elidedText(name, Qt::ElideMiddle, nameWidth + 1));
    left += nameWidth + spacing;
    if (right > left) {
        painter.setPen(Tokens::textSecondary.color());
        OneLine::draw(painter, QRectF(left, 0, right - left, height), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(detail, Qt::ElideRight, right - left));
    }
}

} // namespace quorvane
