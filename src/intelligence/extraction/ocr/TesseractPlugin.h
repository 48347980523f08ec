/*
 * Declares the Qt plug-in through which tesseract engines are loaded behind the OCREngine
 * interface.
 */
#pragma once

#include "intelligence/extraction/OCREngine.h"

#include <QObject>

namespace quorvane {

// The plug-in's root object: tesseract's engines.
class TesseractPlugin : public QObject, public OCREngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_PLUGIN_IID("OCREngine"))
    Q_INTERFACES(quorvane::OCREngine)

public:
    // Each call makes a new engine; null when its initialisation fails.
    std::shared_ptr<OCRReader> load(const QByteArray& folder, const QByteArray& languages,
                                    bool fast) const override;
};

} // namespace quorvane
