#include "core/RuleAction.h"

#include "core/CleanUp.h"
#include "core/PDFToImages.h"
#include "core/RemoveDuplicates.h"
#include "core/SortByDate.h"
#include "core/SortByType.h"
#include "core/ToSort.h"

#include <QDateTime>
#include <QSet>

namespace quorvane {

RuleAction RuleAction::custom(const CustomAction& action)
{
    return RuleAction(Kind::custom, action);
}

RuleAction RuleAction::convert(ConvertImages::Kind kind)
{
    return RuleAction(Kind::convert, kind);
}

RuleAction RuleAction::convertDocument(ConvertDocuments::Format format)
{
    return RuleAction(Kind::convertDocument, format);
}

RuleAction RuleAction::convertVideo(ConvertVideos::Kind kind)
{
    return RuleAction(Kind::convertVideo, kind);
}

std::optional<ConvertImages::Kind> RuleAction::imageKind() const
{
    if (const auto* kind = std::get_if<ConvertImages::Kind>(&m_payload))
        return *kind;
    return std::nullopt;
}

std::optional<ConvertDocuments::Format> RuleAction::documentFormat() const
{
    if (const auto* format = std::get_if<ConvertDocuments::Format>(&m_payload))
        return *format;
    return std::nullopt;
}

std::optional<ConvertVideos::Kind> RuleAction::videoKind() const
{
    if (const auto* kind = std::get_if<ConvertVideos::Kind>(&m_payload))
        return *kind;
    return std::nullopt;
}

Proposal RuleAction::propose(const QList<Path>& files, const DuplicateFinder::IsCancelled& isCancelled,
                             const ConvertSpreadsheets::SheetNames& sheetNames) const
{
    switch (m_kind) {
    case Kind::byType:
        return SortByType{}.propose(files);
    case Kind::byDate:
        return SortByDate().propose(files);
    case Kind::toSort:
        return ToSort::propose(files);
    case Kind::duplicates:
    case Kind::cleanUp: {
        DuplicateFinder::Statuses statuses;
        const auto groups = DuplicateFinder::groups(files, isCancelled, {}, statuses);
        return m_kind == Kind::duplicates ? RemoveDuplicates::propose(files, groups, statuses)
                                          : CleanUp::propose(files, groups, statuses);
    }
    case Kind::custom:
        return customAction()->propose(files, QDateTime::currentDateTimeUtc());
    case Kind::convert:
        return ConvertImages{*imageKind()}.propose(files);
    case Kind::convertDocument:
        return ConvertDocuments{*documentFormat()}.propose(files);
    case Kind::pdfToImages:
        return PDFToImages{}.propose(files);
    case Kind::convertVideo:
        return ConvertVideos{*videoKind()}.propose(files);
    case Kind::spreadsheetToCSV:
        return ConvertSpreadsheets{}.propose(files, sheetNames);
    }
    return Proposal{};
}

bool RuleAction::replansBeforeRun() const
{
    return m_kind == Kind::duplicates || m_kind == Kind::cleanUp;
}

Plan RuleAction::refreshedPlan(const Plan& plan, const QList<Path>& files,
                               const DuplicateFinder::IsCancelled& isCancelled) const
{
    if (!replansBeforeRun())
        return plan;
    const QList<FileOperation> freshOperations = propose(files, isCancelled, {}).plan.operations;
    const QSet<FileOperation> fresh(freshOperations.cbegin(), freshOperations.cend());
    Plan refreshed{plan.scope, {}};
    for (const FileOperation& operation : plan.operations)
        if (operation.destinationPath() || fresh.contains(operation))
            refreshed.operations.append(operation);
    return refreshed;
}

size_t qHash(const RuleAction& action, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(action.kind()));
    if (const CustomAction* custom = action.customAction())
        seed = combine(seed, *custom);
    if (const auto kind = action.imageKind())
        seed = combine(seed, static_cast<int>(*kind));
    if (const auto format = action.documentFormat())
        seed = combine(seed, ConvertDocuments::rawValue(*format));
    if (const auto kind = action.videoKind())
        seed = combine(seed, static_cast<int>(*kind));
    return seed;
}

} // namespace quorvane
