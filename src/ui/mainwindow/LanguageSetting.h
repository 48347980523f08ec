#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// The interface language as the language row shows it: the languages the application has (in its
// own order), the one the computer's preferences select, the one this process runs in, and the one
// the user fixed (none: follow the computer). A snapshot, replaced whole after each change.
struct LanguageSetting
{
    QStringList available;
    QString macLanguage; // the computer's language among `available`
    QString running;
    std::optional<QString> chosen;

    // What the next launch will use: the chosen language, else the computer's.
    QString nextLanguage() const { return chosen.value_or(macLanguage); }
    // Whether the next launch changes the language (exact comparison of identifiers).
    bool needsRelaunch() const { return nextLanguage() != running; }
    // The menu's order: French and English first where the application has them, then the others
    // by their names in their own languages (compared as people sort names: case aside, numbers by
    // value, in the interface's language), equal names keeping their order.
    QStringList orderedAvailable() const;

    friend bool operator==(const LanguageSetting&, const LanguageSetting&) = default;
};

} // namespace quorvane
