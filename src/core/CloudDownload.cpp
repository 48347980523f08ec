/*
 * Tells whether a move would make a cloud service download the source first, by comparing the
 * cloud roots of its two ends.
 */
#include "core/CloudDownload.h"

#include "core/CloudRoot.h"
#include "core/Paths.h"

namespace quorvane {

std::optional<CloudDownload> CloudDownload::of(const FileOperation& operation)
{
    if (operation.kind != FileOperation::Kind::move)
        return std::nullopt;
    const auto status = fileStat(operation.source);
    if (!status || !status->dataless)
        return std::nullopt;
    const Path home = homePath();
    // cloudRoot compares path prefixes, so the paths and the home folder are all resolved first.
    const CloudRoot from = cloudRoot(canonicalPath(operation.source), home);
    const CloudRoot to = cloudRoot(canonicalPath(operation.destination), home);
    if (from.root.normalized(QString::NormalizationForm_C) ==
        to.root.normalized(QString::NormalizationForm_C))
        return std::nullopt;
    return CloudDownload{status->size, from.service};
}

} // namespace quorvane
