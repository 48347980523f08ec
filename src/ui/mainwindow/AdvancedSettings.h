#pragma once

namespace quorvane {

// The two consents of the advanced settings: usage statistics and error reports.
struct AdvancedSettings
{
    bool usageStatistics = true;
    bool errorReports = true;

    friend bool operator==(const AdvancedSettings&, const AdvancedSettings&) = default;
};

} // namespace quorvane
