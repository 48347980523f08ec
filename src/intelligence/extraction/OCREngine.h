#pragma once

#include "intelligence/extraction/OCRReader.h"
#include "platform/PluginError.h"
#include "platform/PluginId.h"

#include <QByteArray>
#include <QtPlugin>
#include <memory>

namespace quorvane {

// Text recognition through tesseract, the library kept in the plug-in quorvane_plugin_ocr with
// leptonica and the OpenMP runtime it runs on. The plug-in is loaded on the first call of
// instance(); the tray and everything that recognises no text start without them.
class OCREngine
{
public:
    virtual ~OCREngine() = default;

    // An engine reading with the data of the languages named (tesseract's names joined with "+",
    // "fra+eng") from `folder`, with the automatic page analysis and the neural line recogniser;
    // lines read with little confidence are read again inverted (light text on dark) unless fast.
    // nullptr when the engine refuses the data.
    virtual std::shared_ptr<OCRReader> load(const QByteArray& folder, const QByteArray& languages,
                                            bool fast) const = 0;

    // The plug-in's engine, loaded once for the process; nullptr when the plug-in is unavailable,
    // the reason in `error` if given and in the log (once).
    static const OCREngine* instance(platform::PluginError* error = nullptr);
};

} // namespace quorvane

Q_DECLARE_INTERFACE(quorvane::OCREngine, QUORVANE_PLUGIN_IID("OCREngine"))
