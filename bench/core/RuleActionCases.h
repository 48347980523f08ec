#pragma once

// The rule actions the benchmarks plan, each with the name it is asked for by.

#include "core/RuleAction.h"

#include <QList>
#include <QUuid>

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

} // namespace quorvane::bench
