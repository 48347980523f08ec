#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quorvane {

// The version text of the settings and the addresses of our web site's pages.
class WebPages
{
public:
    WebPages() = delete;

    // The root of the web site, ending with "/".
    static const QUrl siteBase;

    // "0.1.0 (412)": the version, then the build number in parentheses; "?" stands for either when
    // it is unknown (empty).
    static QString versionString(const QString& version, const QString& build);
    // This program's version text.
    static QString versionString();
    // The page `path` ("privacy/") for the interface language `language`: under a folder of the
    // language's own for fr, de, es, it, ja and pt-BR ("pt-br/"), at the root for any other.
    static QUrl webPageURL(const QString& path, const QString& language);
    // The same for the language in force.
    static QUrl webPageURL(const QString& path);
};

} // namespace quorvane
