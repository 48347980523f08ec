#pragma once

#include "intelligence/extraction/TextExtractor.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

namespace quorvane {

// Text recognition with tesseract in a set of languages. The engine is loaded on the first image
// and kept for the next ones, so that the pages of one document load it once. One object is used by
// one thread at a time.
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
    };

    TextRecognizer(TextExtractor::Recognition level, QList<QLocale> languages);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // Loads the engine when it is not loaded yet.
    Availability availability();

    // The recognised lines, joined with "\n", without blank lines; empty when nothing is recognised
    // or the recognizer is unavailable. At the fast level images are reduced to at most 2000 pixels
    // on their long side; the accurate level reads the image as it is. Both use the engine's
    // automatic page analysis and its neural line recogniser.
    QString text(const QImage& image);

    // The languages whose data are installed (Japanese once, whatever its variants).
    static QList<QLocale::Language> installedLanguages();
    // The folder the language data are read from.
    static QString dataFolder();

private:
    TextExtractor::Recognition m_level;
    QList<QLocale> m_languages;
    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    std::optional<Availability> m_availability;
};

} // namespace quorvane
