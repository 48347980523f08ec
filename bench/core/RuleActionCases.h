#pragma once

// The rule actions the benchmarks plan, each with the name it is asked for by.

#include "core/FolderContents.h"
#include "core/RuleAction.h"
#include "execution/spreadsheets/XLSXReader.h"

#include <QList>
#include <QUuid>
#include <cstdio>
#include <cstring>

namespace quorvane::bench {

struct NamedAction
{
    const char* name;
    RuleAction action;
};

// Every case, the image conversion twice (to JPEG, and the reduction that reads image headers). The
// custom action takes invoices older than 30 days into a "Factures" folder it creates in folder.
inline QList<NamedAction> benchmarkedActions(const QString& folder)
{
    FileFilter filter;
    filter.nameContains = QStringLiteral("facture");
    filter.olderThanDays = 30;
    const CustomAction custom{QUuid::createUuid(), QStringLiteral("Factures"), filter,
                              folder + QStringLiteral("/Factures"), true};
    return {
        {"byType", RuleAction::byType()},
        {"byDate", RuleAction::byDate()},
        {"toSort", RuleAction::toSort()},
        {"duplicates", RuleAction::duplicates()},
        {"cleanUp", RuleAction::cleanUp()},
        {"custom", RuleAction::custom(custom)},
        {"convert", RuleAction::convert(ConvertImages::Kind::toJPEG)},
        {"convertReduce", RuleAction::convert(ConvertImages::Kind::reduce)},
        {"convertDocument", RuleAction::convertDocument(ConvertDocuments::Format::odt)},
        {"pdfToImages", RuleAction::pdfToImages()},
        {"convertVideo", RuleAction::convertVideo(ConvertVideos::Kind::toMP4)},
        {"spreadsheetToCSV", RuleAction::spreadsheetToCSV()},
    };
}

// Lists the folder as the coordinator does when nothing is selected, plans the named action over
// its entries (the custom action's destination inside that folder) and prints how many operations
// and skipped files the plan holds; with everyOperation, each operation and skipped file too, one a
// line (for comparing two builds' plans). Answers the process's exit status: 2 for an unknown action.
inline int proposeInFolder(const char* actionName, const QString& folder, bool everyOperation = false)
{
    for (const NamedAction& named : benchmarkedActions(folder)) {
        if (std::strcmp(named.name, actionName) != 0)
            continue;
        const Proposal proposal = named.action.propose(
            folderContents(folder), [] { return false; }, &XLSXReader::sheetNames);
        std::printf("%lld operations, %lld skipped\n",
                    static_cast<long long>(proposal.plan.operations.size()),
                    static_cast<long long>(proposal.skipped.size()));
        if (!everyOperation)
            return 0;
        for (const Path& folderInScope : proposal.plan.scope)
            std::printf("scope %s\n", qPrintable(folderInScope));
        for (const FileOperation& operation : proposal.plan.operations)
            std::printf("%d %s -> %s (%d)\n", static_cast<int>(operation.kind), qPrintable(operation.source),
                        qPrintable(operation.destination), operation.maxPixelSide.value_or(-1));
        for (const SkippedFile& skipped : proposal.skipped)
            std::printf("skipped %s (%d)\n", qPrintable(skipped.file), static_cast<int>(skipped.reason.kind));
        return 0;
    }
    std::fprintf(stderr, "unknown action %s\n", actionName);
    return 2;
}

} // namespace quorvane::bench
