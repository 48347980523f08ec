#include "intelligence/extraction/ocr/TesseractPlugin.h"

#include "intelligence/extraction/ocr/TesseractReader.h"

namespace quorvane {

std::shared_ptr<OCRReader> TesseractPlugin::load(const QByteArray& folder, const QByteArray& languages,
                                                 bool fast) const
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // Warnings (an image without resolution, a line too small) are the engine's business only.
    engine->SetVariable("debug_file", "/dev/null");
    // Lines read with little confidence are read again inverted (light text on dark) unless fast.
    if (fast)
        engine->SetVariable("tessedit_do_invert", "0");
    if (engine->Init(folder.constData(), languages.constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return std::make_shared<TesseractReader>(std::move(engine));
}

} // namespace quorvane
