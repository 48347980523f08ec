// Prints the text of a PDF's first five pages as the extractor reads their text layers:
// quorvane-pdf-text FILE. The file is opened as the extractor opens it (a regular file only, the open
// never waiting), then read through the pages' reader the extractor uses (PDFTextPages), each page's
// layer followed by a line break. What the extractor does on top of it is left out: counting the
// characters against its budget (a million characters here would never stop it) and handing a page
// whose layer is nearly empty to text recognition (the test PDF has none). Without Qt, this program
// loads the very libraries poppler's own text tool loads.
#include "execution/documents/pdftext/pages/PDFTextPages.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// PDFTextLayer::pagesRead, which is not included here: any Qt header makes the program load QtCore.
constexpr int pagesRead = 5;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: quorvane-pdf-text FILE\n", stderr);
        return 2;
    }
    const int descriptor = ::open(argv[1], O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status = {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::perror(argv[1]);
        return 1;
    }
    const quorvane::PDFTextPages document(descriptor);
    const int count = std::min(document.count(), pagesRead);
    for (int index = 0; index < count; ++index) {
        if (auto layer = document.text(index)) {
            *layer += '\n';
            std::fwrite(layer->data(), 1, layer->size(), stdout);
        }
    }
    return 0;
}
