#pragma once

#include "core/FileOperation.h"
#include "core/RuleAction.h"
#include "statistics/MeasuredAction.h"
#include "statistics/MeasuredPetal.h"
#include "statistics/Statistics.h"
#include "ui/rosette/PetalItem.h"

#include <QSettings>
#include <optional>

namespace quorvane {

// The application's side of the usage statistics: the consents kept in the user defaults (both
// on until the user turns them off), the build's identifiers, and the measured values of its own
// actions and petals.
class UsageStatistics
{
public:
    static const QString usageKey;        // "statistics.usage"
    static const QString errorReportsKey; // "statistics.errorReports"

    UsageStatistics(Statistics& statistics, QSettings& defaults);

    Statistics::Consent consent() const;
    // The consents as the General settings change them, written then applied.
    void setConsent(const Statistics::Consent& consent);
    // At launch, first of the start-up sequence.
    void start();
    Statistics& statistics() const { return m_statistics; }

    // The build's settings: its identifiers, the build's endpoint, never from a debug build.
    Statistics::Settings settings() const;

    // The action a run or a preview is counted as; without a rule action (renaming by content,
    // the usual folders) "rename" when every operation is a rename, else "other".
    static MeasuredAction measuredAction(const std::optional<RuleAction>& action,
                                         const QList<FileOperation>& operations);
    static MeasuredPetal measuredPetal(const PetalItem& item);

private:
    Statistics& m_statistics;
    QSettings& m_defaults;
};

} // namespace quorvane
