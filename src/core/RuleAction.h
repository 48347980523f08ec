#pragma once

#include "core/ConvertDocuments.h"
#include "core/ConvertImages.h"
#include "core/ConvertSpreadsheets.h"
#include "core/ConvertVideos.h"
#include "core/CustomAction.h"
#include "core/DuplicateFinder.h"
#include "core/Proposal.h"

#include <variant>

namespace quorvane {

// What a petal of the rosette, or a command, does to the selected files, and the entry points
// through which the coordinator reaches the plan builders.
class RuleAction
{
public:
    // Declared in this order; the order is part of hashing.
    enum class Kind
    {
        byType,
        byDate,
        toSort,
        duplicates,
        cleanUp,
        custom,
        convert,
        convertDocument,
        pdfToImages,
        convertVideo,
        spreadsheetToCSV,
    };

    static RuleAction byType() { return RuleAction(Kind::byType); }
    static RuleAction byDate() { return RuleAction(Kind::byDate); }
    static RuleAction toSort() { return RuleAction(Kind::toSort); }
    static RuleAction duplicates() { return RuleAction(Kind::duplicates); }
    static RuleAction cleanUp() { return RuleAction(Kind::cleanUp); }
    static RuleAction custom(const CustomAction& action);
    static RuleAction convert(ConvertImages::Kind kind);
    static RuleAction convertDocument(ConvertDocuments::Format format);
    static RuleAction pdfToImages() { return RuleAction(Kind::pdfToImages); }
    static RuleAction convertVideo(ConvertVideos::Kind kind);
    static RuleAction spreadsheetToCSV() { return RuleAction(Kind::spreadsheetToCSV); }

    Kind kind() const { return m_kind; }
    // The payloads of custom, convert, convertDocument and convertVideo; none for the other cases.
    const CustomAction* customAction() const { return std::get_if<CustomAction>(&m_payload); }
    std::optional<ConvertImages::Kind> imageKind() const;
    std::optional<ConvertDocuments::Format> documentFormat() const;
    std::optional<ConvertVideos::Kind> videoKind() const;

    // The builder's proposal for the files in selection order, not yet validated. Only the
    // duplicate search of duplicates and cleanUp asks isCancelled; custom reads the current time.
    // The workbook plan learns the sheets of each workbook from sheetNames: the conversions' workbook
    // reader (XLSXReader::sheetNames), which lives above the plan builders.
    Proposal propose(const QList<Path>& files, const DuplicateFinder::IsCancelled& isCancelled,
                     const ConvertSpreadsheets::SheetNames& sheetNames) const;

    // Whether the plan depends on file contents and is built again just before it runs: duplicates
    // and cleanUp.
    bool replansBeforeRun() const;

    // The plan to run: unchanged (without reading the disk) unless replansBeforeRun; otherwise the
    // files are planned again and the plan keeps, in order, its operations that have a destination
    // and the trash operations the fresh plan still holds, within its own scope.
    Plan refreshedPlan(const Plan& plan, const QList<Path>& files,
                       const DuplicateFinder::IsCancelled& isCancelled) const;

    friend bool operator==(const RuleAction& a, const RuleAction& b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload;
    }

private:
    using Payload = std::variant<std::monostate, CustomAction, ConvertImages::Kind, ConvertDocuments::Format,
                                 ConvertVideos::Kind>;

    explicit RuleAction(Kind kind, Payload payload = {})
        : m_kind(kind)
        , m_payload(std::move(payload))
    {
    }

    Kind m_kind;
    Payload m_payload;
};

// The case's position in the declared order, then the payload: the five fields of a custom action,
// the kind of an image or video conversion, the raw value text of a document format.
size_t qHash(const RuleAction& action, size_t seed = 0);

} // namespace quorvane
