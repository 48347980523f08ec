#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>

namespace quorvane {

// The anonymous identifier of this installation, renewed at least once a year so that it never
// links more than twelve months of use. Kept in the user defaults.
struct InstallationIdentifier
{
    static const QString identifierKey; // "statistics.installation.identifier"
    static const QString createdAtKey;  // "statistics.installation.createdAt"

    // The stored identifier while it is younger than 12 calendar months and not dated in the
    // future; otherwise a new random one, stored with `now`.
    static QString current(QSettings& defaults, const QDateTime& now);
};

} // namespace quorvane
