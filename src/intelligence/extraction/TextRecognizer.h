#pragma once

#include "intelligence/extraction/TextExtractor.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvane {

class OCRReader;

// Text recognition with tesseract (OCREngine) in a set of languages. The engine is loaded on the
// first image and kept for the next ones; each thread also keeps the last engine it loaded, so that
// a run of pictures read on one thread in the same languages loads it once. One object is used by
// one thread.
//
// The language data are read from $TESSDATA_PREFIX when it is set, else from the system's folder.
// Without the data of any requested language the recognizer is unavailable and recognises nothing.
class TextRecognizer
{
public:
    // Why the recognizer cannot read images.
    enum class Availability
    {
        available,
        noLanguageData, // none of the requested languages is installed
        engineFailed,   // the engine refused its language data
        engineMissing,  // the engine's plug-in could not be loaded (logged)
    };

    TextRecognizer(TextExtractor::Recognition level, QList<QLocale> languages);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // Loads the engine when it is not loaded yet.
    Availability availability();

    // The recognised lines, joined with "\n", without blank lines; empty when nothing is recognised
    // or the recognizer is unavailable. Both levels use the engine's automatic page analysis and its
    // neural line recogniser. The accurate level reads in every requested language and reads lines
    // it is unsure of again inverted (light text on dark); the fast level reads in the first
    // requested language only, once. A triggered stop token makes the recognition return at once,
    // with nothing recognised.
    QString text(const QImage& image, const std::stop_token& stop = {});

    // The languages whose data are installed (Japanese once, whatever its variants).
    static QList<QLocale::Language> installedLanguages();
    // The folder the language data are read from.
    static QString dataFolder();

private:
    TextExtractor::Recognition m_level;
    QList<QLocale> m_languages;
    std::shared_ptr<OCRReader> m_engine;
    std::optional<Availability> m_availability;
};

} // namespace quorvane
