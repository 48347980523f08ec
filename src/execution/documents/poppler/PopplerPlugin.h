#pragma once

#include "execution/documents/PDFEngine.h"

#include <QObject>

namespace quorvane {

// The plug-in's root object: every use of poppler in the program, poppler-qt6 for the pages and
// poppler's C++ interface (through pdftext) for the text layers.
class PopplerPlugin : public QObject, public PDFEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_PLUGIN_IID("PDFEngine"))
    Q_INTERFACES(quorvane::PDFEngine)

public:
    PopplerPlugin();

    std::unique_ptr<PDFDocument> open(const QString& path, Rendering rendering) const override;
    QString textLayers(const QString& path, qsizetype budget, const std::stop_token& stop,
                       const PageReader& readPage) const override;
};

} // namespace quorvane
