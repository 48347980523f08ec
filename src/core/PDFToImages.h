#pragma once

#include "core/ConversionPlans.h"
#include "core/Proposal.h"

#include <QHashFunctions>

namespace quorvane {

// The pages of PDF files rendered as images into a folder beside each file.
struct PDFToImages
{
    Proposal propose(const QList<Path>& files) const;
    // Facture.pdf gives the folder "Facture (pages)" beside it; a file whose type is not PDF is
    // refused (notAPDF).
    Path destination(const Path& source) const;
    // The same, the refusal as a reason.
    Conversion conversion(const Path& source) const;

    friend bool operator==(const PDFToImages&, const PDFToImages&) = default;
};

inline size_t qHash(const PDFToImages&, size_t seed = 0)
{
    return seed;
}

} // namespace quorvane
