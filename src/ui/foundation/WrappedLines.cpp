#include "ui/foundation/WrappedLines.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace quorvane {

QStringList WrappedLines::of(const QString& text, const QFont& font, double width, int maximumLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (maximumLines > 0 && lines.size() > maximumLines) {
        const QString rest = lines.mid(maximumLines - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, maximumLines - 1);
        lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
    }
    return lines;
}

} // namespace quorvane
