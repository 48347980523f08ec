#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// The languages of the interface. Sentences are written in French in the code (the source
// language); the other languages come from translation files compiled into the program. The
// application installs one language at start, before it shows anything; a change of language takes
// effect at the next launch.
class Translations
{
public:
    Translations() = delete;

    // The languages the interface can be shown in, the source language first: "fr", "en".
    static const QStringList& available();
    // The first of the preferred languages (BCP 47 tags such as "en-GB", in order of preference)
    // that the interface has, else the source language.
    static QString choose(const QStringList& preferred);
    // Shows the interface in `language` from now on (one of `available()`): installs its
    // translation, and Qt's own for its dialogs, into the application and makes the sentence catalogue format
    // numbers and dates for it. False, with the source language in force, when the language has no
    // translation.
    static bool install(const QString& language);
    // Installs the language chosen from the user's preferred languages.
    static QString installPreferred();
    // The language in force ("fr" until another is installed).
    static QString running();
};

} // namespace quorvane
