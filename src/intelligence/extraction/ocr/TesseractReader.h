#pragma once

#include "intelligence/extraction/OCRReader.h"

#include <memory>
#include <tesseract/baseapi.h>

namespace quorvane {

// One tesseract engine with its languages loaded.
class TesseractReader : public OCRReader
{
public:
    explicit TesseractReader(std::unique_ptr<tesseract::TessBaseAPI> engine);

    std::optional<QString> read(const QImage& image, int dotsPerInch, const std::stop_token& stop) override;

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
};

} // namespace quorvane
