#include "ui/mainwindow/MainTab.h"

#include <QCoreApplication>

namespace quorvane {

QList<MainTab> allMainTabs()
{
    return {MainTab::history, MainTab::actions, MainTab::general};
}

QString rawValue(MainTab tab)
{
    switch (tab) {
    case MainTab::history:
        return QStringLiteral("history");
    case MainTab::actions:
        return QStringLiteral("actions");
    case MainTab::general:
        return QStringLiteral("general");
    }
    return {};
}

std::optional<MainTab> mainTabFromRawValue(const QString& raw)
{
    for (const MainTab tab : allMainTabs())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString title(MainTab tab)
{
    switch (tab) {
    case MainTab::history:
        return QCoreApplication::translate("MainTab", "Historique");
    case MainTab::actions:
        return QCoreApplication::translate("MainTab", "Actions");
    case MainTab::general:
        return QCoreApplication::translate("MainTab", "Général");
    }
    return {};
}

QString symbolName(MainTab tab)
{
    switch (tab) {
    case MainTab::history:
        return QStringLiteral("clock");
    case MainTab::actions:
        return QStringLiteral("square.grid.2x2");
    case MainTab::general:
        return QStringLiteral("slider.horizontal.3");
    }
    return {};
}

} // namespace quorvane
