/*
 * Builds the version text and the page addresses by plain string joining; the shorter overloads
 * fill in the running program's version and language.
 */
#include "app/WebPages.h"

#include "ui/foundation/Translations.h"

#include <QCoreApplication>
#include <QStringList>

#ifndef QUORVANE_BUILD
#define QUORVANE_BUILD ""
#endif

namespace quorvane {

const QUrl WebPages::siteBase(QStringLiteral("https://quorvane.app/"));

QString WebPages::versionString(const QString& version, const QString& build)
{
    const auto known = [](const QString& text) { return text.isEmpty() ? QStringLiteral("?") : text; };
    return known(version) + QStringLiteral(" (") + known(build) + QLatin1Char(')');
}

QString WebPages::versionString()
{
    // QStringLiteral needs a literal, so the macro must expand to quoted text, not a bare number.
    return versionString(QCoreApplication::applicationVersion(), QStringLiteral(QUORVANE_BUILD));
}

QUrl WebPages::webPageURL(const QString& path, const QString& language)
{
    static const QStringList folders{QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("es"),
                                     QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("pt-BR")};
    // The match is exact and case-sensitive: "pt-BR" gives "pt-br/", while "pt" or "fr-CA" falls
    // back to the root.
    const QString folder = folders.contains(language) ? language.toLower() + QLatin1Char('/') : QString();
    return QUrl(siteBase.toString() + folder + path);
}

QUrl WebPages::webPageURL(const QString& path)
{
    return webPageURL(path, Translations::running());
}

} // namespace quorvane
