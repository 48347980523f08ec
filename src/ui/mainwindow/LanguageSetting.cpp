#include "ui/mainwindow/LanguageSetting.h"

#include "ui/foundation/Wording.h"

#include <QCollator>
#include <algorithm>

namespace quorvane {

QStringList LanguageSetting::orderedAvailable() const
{
    QStringList pinned;
    for (const QString& code : {QStringLiteral("fr"), QStringLiteral("en")})
        if (available.contains(code))
            pinned.append(code);
    QStringList others;
    for (const QString& code : available)
        if (!pinned.contains(code))
            others.append(code);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(others.begin(), others.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(Wording::languageDisplayName(a), Wording::languageDisplayName(b)) < 0;
    });
    return pinned + others;
}

} // namespace quorvane
