/*
 * Finds the folder that bounds a path's cloud storage by testing prefixes from the most specific
 * to the most general, on text alone. homePath and isDataless supply what callers need around it:
 * a resolved home and the cloud-only flag.
 */
#include "core/CloudRoot.h"

#include "core/Paths.h"

#include <QDir>
#include <array>
#include <utility>

namespace quorvane {

namespace {

// Skipping empty parts keeps a leading or doubled slash from counting as a component.
QStringList pieces(const QString& text)
{
    return text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Folder-name prefixes of the file-provider folders and the services they stand for. No prefix
// begins another, so at most one matches.
std::optional<QString> providerService(const QString& folderName)
{
    static const std::array<std::pair<QLatin1String, QLatin1String>, 4> providers{{
        {QLatin1String("GoogleDrive"), QLatin1String("Google Drive")},
        {QLatin1String("Dropbox"), QLatin1String("Dropbox")},
        {QLatin1String("OneDrive"), QLatin1String("OneDrive")},
        {QLatin1String("Box"), QLatin1String("Box")},
    }};
    // The case counts, and the rest of the name is ignored: "Dropbox-Work" gives "Dropbox".
    for (const auto& [prefix, service] : providers)
        if (folderName.startsWith(prefix))
            return QString(service);
    return std::nullopt;
}

} // namespace

CloudRoot cloudRoot(const Path& canonicalPath, const Path& home)
{
    // One Unicode form for both, or an accented home folder could fail the prefix tests.
    const QString path = canonicalPath.normalized(QString::NormalizationForm_C);
    const QString h = home.normalized(QString::NormalizationForm_C);

    const QString mobileDocuments = h + QStringLiteral("/Library/Mobile Documents");
    if (path.startsWith(mobileDocuments + QLatin1Char('/')))
        return {mobileDocuments, std::nullopt};

    const QString cloudStorage = h + QStringLiteral("/Library/CloudStorage/");
    if (path.startsWith(cloudStorage)) {
        const QStringList rest = pieces(path.mid(cloudStorage.size()));
        // With nothing after the prefix, the home rule below answers "<home>/Library".
        if (!rest.isEmpty())
            return {cloudStorage + rest.first(), providerService(rest.first())};
    }

    const QString inHome = h + QLatin1Char('/');
    if (path.startsWith(inHome)) {
        const QStringList rest = pieces(path.mid(inHome.size()));
        if (!rest.isEmpty())
            return {inHome + rest.first(), std::nullopt};
    }

    const QStringList all = pieces(path);
    // Shorter paths keep what they have: "/" gives "/".
    return {QLatin1Char('/') + all.mid(0, 2).join(QLatin1Char('/')), std::nullopt};
}

Path homePath()
{
    const Path home = QDir::homePath();
    return resolvedPath(home).value_or(home);
}

bool isDataless(const Path& file)
{
    const auto status = fileStat(file);
    return status && status->dataless;
}

} // namespace quorvane
