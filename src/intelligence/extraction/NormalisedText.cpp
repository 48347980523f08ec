#include "intelligence/extraction/NormalisedText.h"

#include "core/TextRules.h"

namespace quorvane {

QString normalisedText(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    QString line;
    line.reserve(text.size());
    bool spaceDue = false; // a piece has ended and another may follow
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 0;
        const char32_t c = text::codePointAt(text, i, &length);
        if (text::isWhiteSpace(c)) {
            spaceDue = !line.isEmpty();
        } else {
            if (spaceDue)
                line.append(u' ');
            spaceDue = false;
            line.append(QStringView(text).sliced(i, length));
        }
        i += length;
    }
    return text::leftCharacters(line, limit);
}

} // namespace quorvane
