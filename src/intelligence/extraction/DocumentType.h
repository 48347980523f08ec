#pragma once

namespace quorvane {

// The word-processor formats whose text documentText reads.
enum class DocumentType
{
    word97,           // ".doc"
    rtf,              // ".rtf"
    openDocumentText, // ".odt"
};

} // namespace quorvane
