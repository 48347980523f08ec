/*
 * Links the stored consent to the statistics and sorts the application's actions into measured
 * categories. The settings store holds the two choices; start() applies them as stored, and
 * setConsent() stores new ones before applying them, so the next start finds the same answer. The
 * two mapping functions work from their arguments alone and return a category, with no file name
 * or title.
 */
#include "app/UsageStatistics.h"

namespace quorvane {

// These keys name choices already saved. Renaming one would lose a user's refusal, since a key
// that is not found reads as true.
const QString UsageStatistics::usageKey = QStringLiteral("statistics.usage");
const QString UsageStatistics::errorReportsKey = QStringLiteral("statistics.errorReports");

namespace {

// This build's analytics application and the salt of its user hashes.
const QString buildAppID = QStringLiteral("6F0C2B8E-4D1A-4C7E-9B35-2E8A51D7C940");
const QString buildSalt = QStringLiteral("q7Rk2VbN9xLm4TfY8cWp3HsJ6dGz1QeA5uKo0nBiXrMw7EtPyZ2jCvLg9SaDh4Fu");

} // namespace

UsageStatistics::UsageStatistics(Statistics& statistics, QSettings& defaults)
    : m_statistics(statistics)
    , m_defaults(defaults)
{
}

Statistics::Consent UsageStatistics::consent() const
{
    // Both on until the user turns one off.
    return Statistics::Consent{m_defaults.value(usageKey, true).toBool(),
                               m_defaults.value(errorReportsKey, true).toBool()};
}

void UsageStatistics::setConsent(const Statistics::Consent& consent)
{
    m_defaults.setValue(usageKey, consent.usage);
    m_defaults.setValue(errorReportsKey, consent.errorReports);
    // The new choice takes effect at once, without waiting for the next start.
    m_statistics.configure(consent, settings());
}

void UsageStatistics::start()
{
    m_statistics.configure(consent(), settings());
}

Statistics::Settings UsageStatistics::settings() const
{
    // The store is passed by address, so it must outlive the use that the statistics make of it.
    return Statistics::Settings{buildAppID, buildSalt, std::nullopt, false, &m_defaults};
}

MeasuredAction UsageStatistics::measuredAction(const std::optional<RuleAction>& action,
                                               const QList<FileOperation>& operations)
{
    // Without a rule action the operations decide: three renames give `rename`, two renames and
    // one operation of another kind give `other`. An empty list gives `rename` too, because all_of
    // is true when there is nothing to test.
    if (!action) {
        const bool allRenames =
            std::all_of(operations.begin(), operations.end(), [](const FileOperation& operation) {
                return operation.kind == FileOperation::Kind::rename;
            });
        return allRenames ? MeasuredAction::rename : MeasuredAction::other;
    }
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // without its measure. Such a kind would be counted as `other`.
    switch (action->kind()) {
    case RuleAction::Kind::byType:
        return MeasuredAction::byType;
    case RuleAction::Kind::byDate:
        return MeasuredAction::byDate;
    case RuleAction::Kind::toSort:
        return MeasuredAction::toSort;
    case RuleAction::Kind::duplicates:
        return MeasuredAction::duplicates;
    case RuleAction::Kind::cleanUp:
        return MeasuredAction::cleanUp;
    case RuleAction::Kind::custom:
        return MeasuredAction::custom;
    // The plain `convert` kind is the one for images; documents and videos have kinds of their
    // own.
    case RuleAction::Kind::convert:
        return MeasuredAction::convertImages;
    case RuleAction::Kind::convertDocument:
        return MeasuredAction::convertDocuments;
    case RuleAction::Kind::pdfToImages:
        return MeasuredAction::pdfToImages;
    case RuleAction::Kind::convertVideo:
        return MeasuredAction::convertVideos;
    case RuleAction::Kind::spreadsheetToCSV:
        return MeasuredAction::spreadsheetToCSV;
    }
    return MeasuredAction::other;
}

MeasuredPetal UsageStatistics::measuredPetal(const PetalItem& item)
{
    const std::optional<PetalAction> builtIn = item.builtInAction();
    // A petal with no built-in action is counted as custom, whatever it does.
    if (!builtIn)
        return MeasuredPetal::custom;
    switch (*builtIn) {
    case PetalAction::byType:
        return MeasuredPetal::byType;
    case PetalAction::byDate:
        return MeasuredPetal::byDate;
    case PetalAction::toSort:
        return MeasuredPetal::toSort;
    case PetalAction::bySubject:
        return MeasuredPetal::bySubject;
    case PetalAction::usual:
        return MeasuredPetal::usual;
    case PetalAction::duplicates:
        return MeasuredPetal::duplicates;
    case PetalAction::cleanUp:
        return MeasuredPetal::cleanUp;
    case PetalAction::rename:
        return MeasuredPetal::rename;
    case PetalAction::extensions:
        return MeasuredPetal::extensions;
    }
    // Reached when a built-in action has no case above; it is then counted with the custom petals.
    return MeasuredPetal::custom;
}

} // namespace quorvane
