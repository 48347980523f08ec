#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// The tabs of the main window, in the order of the sidebar's rows. The raw values are stable
// identifiers, never shown.
enum class MainTab
{
    history,
    actions,
    general
};

// The three tabs in declaration order.
QList<MainTab> allMainTabs();
QString rawValue(MainTab tab);
// The tab of a raw value ("history", "actions", "general", case-sensitive); none for any other text.
std::optional<MainTab> mainTabFromRawValue(const QString& raw);
// "Historique", "Actions", "Général", in the interface language.
QString title(MainTab tab);
// The symbol drawn before the title.
QString symbolName(MainTab tab);

inline size_t qHash(MainTab tab, size_t seed = 0)
{
    return ::qHash(rawValue(tab), seed);
}

} // namespace quorvane
