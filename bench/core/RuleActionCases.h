#pragma once

// The rule actions the benchmarks plan, each with the name it is asked for by.

#include "core/FolderContents.h"
#include "core/RuleAction.h"
#include "execution/XLSXReader.h"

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
// its entries (the custom action's destination inside that folder) and prints what the plan holds.
// Answers the process's exit status: 2 for an unknown action.
inline int proposeInFolder(const char* actionName, const QString& folder)
{
    for (const NamedAction& named : benchmarkedActions(folder)) {
        if (std::strcmp(named.name, actionName) != 0)
            continue;
        const Proposal proposal = named.action.propose(
            folderContents(folder), [] { return false; }, &XLSXReader::sheetNames);
        std::printf("%lld operations, %lld skipped\n",
                    static_cast<long long>(proposal.plan.operations.size()),
                    static_cast<long long>(proposal.skipped.size()));
        return 0;
    }
    std::fprintf(stderr, "unknown action %s\n", actionName);
    return 2;
}

} // namespace quorvane::bench
