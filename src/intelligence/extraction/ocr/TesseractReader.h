#pragma once

#include "intelligence/extraction/OCRReader.h"

#include <memory>
#include <tesseract/baseapi.h>
#include <thread>

namespace quorvane {

// One tesseract engine with its languages loaded. The engine looks at a stop only once it
// recognises lines: its layout analysis before them takes a second on a dense page and several on a
// picture of fine grain. So each page is read on a thread of its own, which a stopped read leaves
// at once: the page ends by itself at its first line, and the next page waits for it (the engine
// reads one page at a time).
class TesseractReader : public OCRReader
{
public:
    explicit TesseractReader(std::unique_ptr<tesseract::TessBaseAPI> engine);
    ~TesseractReader() override;
    TesseractReader(const TesseractReader&) = delete;
    TesseractReader& operator=(const TesseractReader&) = delete;

    std::optional<QString> read(const QImage& image, int dotsPerInch, const std::stop_token& stop) override;

private:
    struct Page;

    // Waits until the page last started has ended, or until the stop: whether it has ended.
    bool lastPageEnded(const std::stop_token& stop);

    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    std::shared_ptr<Page> m_page; // the page last started, shared with its thread
    std::thread m_pageThread;
};

} // namespace quorvane
