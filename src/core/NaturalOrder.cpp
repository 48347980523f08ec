#include "core/NaturalOrder.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <vector>

namespace quorvane {

QList<qsizetype> naturalOrder(const QStringList& names)
{
    // The C locale would compare code units; the file manager's order then is the English one.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names.at(i)), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QList<qsizetype> order;
    order.reserve(names.size());
    for (const auto& key : keys)
        order.append(key.second);
    return order;
}

} // namespace quorvane
