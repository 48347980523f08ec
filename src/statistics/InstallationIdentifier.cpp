#include "statistics/InstallationIdentifier.h"

#include <QUuid>

namespace quorvane {

const QString InstallationIdentifier::identifierKey = QStringLiteral("statistics.installation.identifier");
const QString InstallationIdentifier::createdAtKey = QStringLiteral("statistics.installation.createdAt");

QString InstallationIdentifier::current(QSettings& defaults, const QDateTime& now)
{
    const QString stored = defaults.value(identifierKey).toString();
    const QVariant createdValue = defaults.value(createdAtKey);
    const QDateTime created = createdValue.canConvert<QDateTime>() ? createdValue.toDateTime() : QDateTime();
    if (!stored.isEmpty() && created.isValid() && created <= now) {
        const QDateTime expiry = created.addMonths(12);
        if (expiry.isValid() && now < expiry)
            return stored;
    }
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.setValue(identifierKey, identifier);
    defaults.setValue(createdAtKey, now.toUTC());
    return identifier;
}

} // namespace quorvane
