#pragma once

#include "ui/mainwindow/LanguageSetting.h"

#include <QString>
#include <QStringList>
#include <optional>

class QSettings;

namespace quorvane {

// The interface language the user picks in the settings: an override kept in the user defaults
// under "AppleLanguages" (a list of exactly one language while the user has fixed one; absent
// while the interface follows the computer), read at launch, so that a change takes effect at the
// next launch. The computer's own list is its preferred interface languages (LANGUAGE, then the
// locale), read and never written. Main thread.
class InterfaceLanguage
{
public:
    InterfaceLanguage() = delete;

    static const QString overrideKey; // "AppleLanguages"

    // The languages the interface has, in their order ("fr", "en").
    static QStringList bundleLocalizations();
    // The computer's preferred interface languages, most wanted first.
    static QStringList systemLanguages();
    // The language among ours that `preferred` selects; the source language when none matches.
    static QString macLanguage(const QStringList& preferred = systemLanguages());
    // Our language for an identifier ("fr-CA" gives "fr"); none when we have none for it.
    static std::optional<QString> matchingLocalization(const QString& identifier);
    // The language the override selects; none without an override, with an empty one or one that
    // is not a list of texts (a one-language list may read back as a single text, which counts).
    static std::optional<QString> chosenLanguage(const QSettings& settings);
    // The row's snapshot; none when the interface has fewer than two languages. Without user
    // defaults (none), no language is chosen.
    static std::optional<LanguageSetting>
    currentLanguageSetting(const QSettings* settings, const QString& running,
                           const QStringList& preferred = systemLanguages());
    // Writes the override (`language`), or removes it (none: follow the computer).
    static void applyLanguageOverride(QSettings& settings, const std::optional<QString>& language);
    // The language to install at launch: the override's, else the computer's.
    static QString atLaunch(const QSettings& settings, const QStringList& preferred = systemLanguages());
};

} // namespace quorvane
