#pragma once

// The procedure every conversion plan builder shares, and the names it gives its results.

#include "core/Proposal.h"
#include "platform/FileStatus.h"

#include <QSet>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quorvane {

// Where a conversion of the source goes, or why the file is not converted; the rule is given the
// source's own status as the plan read it.
using Conversion = std::variant<Path, SkippedFile::Reason::Kind>;
using ConversionRule = std::function<Conversion(const Path& source, const platform::FileStatus& status)>;

// The destination of a conversion; throws ConversionRefusal with the reason of a refused one.
Path destinationOf(const Conversion& conversion);

// One convert operation per file the rule accepts, in selection order. Each file is looked at in
// this order: its own status (a link is not followed; unreadable: missing), a folder (isFolder),
// anything but a regular file or a link to one (notApplicable, the reason the rule gives a file of
// the wrong kind: a named pipe, a socket or a device is never handed to a conversion), the rule
// (its refusal), a cloud-only file (inCloud: never opened, checked after the rule so a file of the
// wrong kind is reported as such). Destinations are made unique last; the scope lists the
// converted files' folders in first-seen order; the proposal is not yet validated.
// readAhead, when given, is handed the files' statuses (in their order, as the plan reads them) before
// the rule is asked about any file, so that it can read ahead what the rule will need.
using ConversionReadAhead =
    std::function<void(const std::vector<std::optional<platform::FileStatus>>& statuses)>;
Proposal proposeConversions(const QList<Path>& files, std::optional<int> maxPixelSide,
                            SkippedFile::Reason::Kind notApplicable, const ConversionRule& rule,
                            const ConversionReadAhead& readAhead = {});

// The suffixes of the names made beside a converted file.
inline constexpr char pagesSuffix[] = " (pages)";
inline constexpr char sheetsSuffix[] = " (feuilles)";
inline constexpr char compressedSuffix[] = " (compressée)";
inline constexpr char soundSuffix[] = "-son";

// The file's base name (its last extension removed) followed by the suffix, through the
// translation table with the base name as argument ("Facture (pages)" in French), then by "." and
// `extension` when one is given. The base name is cut so that the whole name fits
// maximumNameBytes; the suffix and the extension stay whole.
QString siblingName(const Path& file, const QString& suffix, const QString& extension = {});

// The lower-case extensions of the documents that can be converted: docx, doc, odt, rtf, txt
// ("doc" is a source only; "html" a target only).
const QSet<QString>& documentExtensions();

// Whether the file's lower-cased extension is one of documentExtensions().
bool isDocument(const Path& file);

// The file's lower-cased extension ("" when it has none).
QString lowerExtension(const Path& file);

// The source with its last extension replaced (or added when it has none), beside it; its base name
// is cut as fittingName cuts it when the new name would be too long.
Path replacingExtension(const Path& file, const QString& extension);

} // namespace quorvane
