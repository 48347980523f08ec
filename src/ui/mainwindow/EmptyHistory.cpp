#include "ui/mainwindow/EmptyHistory.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/Tokens.h"
#include "ui/mainwindow/Drawing.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvane {

EmptyHistory::EmptyHistory(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(title() + QStringLiteral(" ") + detail());
    presentAsOneElement(this, QAccessible::StaticText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(sizeHint().height());
}

QString EmptyHistory::title()
{
    return tr("Aucun rangement pour l'instant.");
}

QString EmptyHistory::detail()
{
    return tr("Tes rangements apparaîtront ici, avec de quoi les annuler.");
}

QSize EmptyHistory::sizeHint() const
{
    const double height = 32 + 16 + 8 + QFontMetricsF(Tokens::font(15, QFont::DemiBold)).height() + 8 +
                          QFontMetricsF(Tokens::font(13)).height();
    return QSize(400, int(std::ceil(height)));
}

void EmptyHistory::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    double y = 32;
    Drawing::symbol(painter, QRectF(0, y, w, 16), QStringLiteral("clock"), 16, Tokens::iconPrimary);
    y += 16 + 8;
    const QFont titleFont = Tokens::font(15, QFont::DemiBold);
    const double titleHeight = QFontMetricsF(titleFont).height();
    Drawing::text(painter, QRectF(0, y, w, titleHeight), title(), titleFont, Tokens::textPrimary,
                  Qt::ElideRight, Qt::AlignHCenter);
    y += titleHeight + 8;
    const QFont detailFont = Tokens::font(13);
    Drawing::text(painter, QRectF(0, y, w, QFontMetricsF(detailFont).height()), detail(), detailFont,
                  Tokens::textSecondary, Qt::ElideRight, Qt::AlignHCenter);
}

} // namespace quorvane
