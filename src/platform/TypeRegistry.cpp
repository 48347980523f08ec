#include "platform/TypeRegistry.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>
#include <algorithm>

namespace quorvane::platform {

namespace {

struct Conformance
{
    QStringList mimeTypes;     // the type or any of its subclasses
    QStringList mediaPrefixes; // a whole media class ("image/")
    // Types of mimeTypes whose subclasses do not conform through them: only a container format.
    QStringList containers = {};
};

// Uniform type identifiers of the design and what stands for them in the shared MIME database.
const QHash<QString, Conformance>& table()
{
    static const QHash<QString, Conformance> entries = {
        {QStringLiteral("public.image"), {{}, {QStringLiteral("image/")}}},
        {QStringLiteral("public.movie"), {{}, {QStringLiteral("video/")}}},
        {QStringLiteral("public.video"), {{}, {QStringLiteral("video/")}}},
        {QStringLiteral("public.audio"), {{}, {QStringLiteral("audio/")}}},
        {QStringLiteral("public.text"), {{QStringLiteral("text/plain")}, {QStringLiteral("text/")}}},
        {QStringLiteral("public.plain-text"), {{QStringLiteral("text/plain")}, {}}},
        {QStringLiteral("public.html"), {{QStringLiteral("text/html")}, {}}},
        {QStringLiteral("public.rtf"), {{QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}, {}}},
        {QStringLiteral("public.comma-separated-values-text"), {{QStringLiteral("text/csv")}, {}}},
        {QStringLiteral("public.jpeg"), {{QStringLiteral("image/jpeg")}, {}}},
        {QStringLiteral("public.png"), {{QStringLiteral("image/png")}, {}}},
        {QStringLiteral("public.heic"), {{QStringLiteral("image/heic")}, {}}},
        {QStringLiteral("public.heif"), {{QStringLiteral("image/heif"), QStringLiteral("image/heic")}, {}}},
        {QStringLiteral("public.tiff"), {{QStringLiteral("image/tiff")}, {}}},
        {QStringLiteral("com.compuserve.gif"), {{QStringLiteral("image/gif")}, {}}},
        {QStringLiteral("org.webmproject.webp"), {{QStringLiteral("image/webp")}, {}}},
        {QStringLiteral("com.microsoft.bmp"), {{QStringLiteral("image/bmp")}, {}}},
        {QStringLiteral("public.camera-raw-image"), {{QStringLiteral("image/x-dcraw")}, {}}},
        {QStringLiteral("com.adobe.pdf"), {{QStringLiteral("application/pdf")}, {}}},
        {QStringLiteral("public.mpeg-4"), {{QStringLiteral("video/mp4")}, {}}},
        {QStringLiteral("com.apple.quicktime-movie"), {{QStringLiteral("video/quicktime")}, {}}},
        {QStringLiteral("com.apple.m4a-audio"), {{QStringLiteral("audio/mp4")}, {}}},
        {QStringLiteral("public.archive"),
         {{QStringLiteral("application/zip"), QStringLiteral("application/x-tar"),
           QStringLiteral("application/gzip"), QStringLiteral("application/x-bzip"),
           QStringLiteral("application/x-bzip2"), QStringLiteral("application/x-xz"),
           QStringLiteral("application/x-lzma"), QStringLiteral("application/zstd"),
           QStringLiteral("application/x-7z-compressed"), QStringLiteral("application/vnd.rar"),
           QStringLiteral("application/x-rar"), QStringLiteral("application/x-compress"),
           QStringLiteral("application/x-cpio"), QStringLiteral("application/x-archive"),
           QStringLiteral("application/x-lha"), QStringLiteral("application/x-arj"),
           QStringLiteral("application/x-compressed-tar"), QStringLiteral("application/x-stuffit"),
           QStringLiteral("application/x-java-archive")},
          {},
          // Office documents, e-books and application packages are ZIP files inside, yet no archives.
          {QStringLiteral("application/zip")}}},
        {QStringLiteral("public.disk-image"),
         {{QStringLiteral("application/x-cd-image"), QStringLiteral("application/x-apple-diskimage"),
           QStringLiteral("application/x-raw-disk-image"), QStringLiteral("application/x-qemu-disk")},
          {}}},
        // Linux software packages stand for installer packages, and so does the xar archive (".pkg")
        // that a downloaded Mac installer is.
        {QStringLiteral("com.apple.installer-package-archive"),
         {{QStringLiteral("application/vnd.debian.binary-package"), QStringLiteral("application/x-rpm"),
           QStringLiteral("application/x-redhat-package-manager"), QStringLiteral("application/vnd.appimage"),
           QStringLiteral("application/x-iso9660-appimage"), QStringLiteral("application/vnd.snap"),
           QStringLiteral("application/vnd.flatpak"), QStringLiteral("application/vnd.flatpak.ref"),
           QStringLiteral("application/vnd.flatpak.repo"), QStringLiteral("application/x-xar")},
          {}}},
        {QStringLiteral("public.composite-content"),
         {{QStringLiteral("application/pdf"), QStringLiteral("application/msword"),
           QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
           QStringLiteral("application/vnd.oasis.opendocument.text"), QStringLiteral("application/rtf"),
           QStringLiteral("application/epub+zip"), QStringLiteral("application/x-iwork-pages-sffpages"),
           QStringLiteral("application/vnd.apple.pages"), QStringLiteral("application/postscript")},
          {}}},
        {QStringLiteral("public.spreadsheet"),
         {{QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
           QStringLiteral("application/vnd.ms-excel"),
           QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
           QStringLiteral("application/x-iwork-numbers-sffnumbers"),
           QStringLiteral("application/vnd.apple.numbers")},
          {}}},
        {QStringLiteral("public.presentation"),
         {{QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
           QStringLiteral("application/vnd.ms-powerpoint"),
           QStringLiteral("application/vnd.oasis.opendocument.presentation"),
           QStringLiteral("application/x-iwork-keynote-sffkey"),
           QStringLiteral("application/vnd.apple.keynote")},
          {}}},
        {QStringLiteral("org.openxmlformats.wordprocessingml.document"),
         {{QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")}, {}}},
        {QStringLiteral("org.openxmlformats.spreadsheetml.sheet"),
         {{QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")}, {}}},
        {QStringLiteral("com.microsoft.word.doc"), {{QStringLiteral("application/msword")}, {}}},
        {QStringLiteral("com.microsoft.excel.xls"), {{QStringLiteral("application/vnd.ms-excel")}, {}}},
        {QStringLiteral("org.oasis-open.opendocument.text"),
         {{QStringLiteral("application/vnd.oasis.opendocument.text")}, {}}},
        {QStringLiteral("org.oasis-open.opendocument.spreadsheet"),
         {{QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")}, {}}},
        {QStringLiteral("org.idpf.epub-container"), {{QStringLiteral("application/epub+zip")}, {}}},
        {QStringLiteral("public.zip-archive"), {{QStringLiteral("application/zip")}, {}}},
    };
    return entries;
}

// Extensions that name something other than data (bundles are folders).
bool namesNonData(const QString& lowerExtension)
{
    static const QSet<QString> bundles = {QStringLiteral("app"), QStringLiteral("framework"),
                                          QStringLiteral("bundle"), QStringLiteral("plugin"),
                                          QStringLiteral("kext")};
    return bundles.contains(lowerExtension);
}

} // namespace

namespace {

std::optional<UniformType> lookUpDataType(const QString& extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    const QString lower = extension.toLower();
    if (namesNonData(lower))
        return std::nullopt;
    // The MIME database gives ".1" to ".9" to manual pages; among a user's files such a suffix is a
    // version or a date ("Rapport v1.2", "Relevé 2024.05"), so a number declares no type.
    if (std::all_of(lower.cbegin(), lower.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return UniformType{QString(), true};
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + extension);
    for (const QMimeType& type : types) {
        if (type.isValid() && !type.isDefault() && type.name() != QLatin1String("inode/directory"))
            return UniformType{type.name(), false};
    }
    return UniformType{QString(), true};
}

bool mimeTypeConforms(const QString& mimeName, const Conformance& conformance)
{
    static const QMimeDatabase database;
    const QMimeType mime = database.mimeTypeForName(mimeName);
    for (const QString& prefix : conformance.mediaPrefixes) {
        if (mimeName.startsWith(prefix))
            return true;
        if (mime.isValid()) {
            const QStringList ancestors = mime.allAncestors();
            for (const QString& ancestor : ancestors)
                if (ancestor.startsWith(prefix) && ancestor != QLatin1String("text/plain"))
                    return true;
        }
    }
    for (const QString& name : conformance.mimeTypes) {
        if (mimeName == name ||
            (!conformance.containers.contains(name) && mime.isValid() && mime.inherits(name)))
            return true;
    }
    return false;
}

} // namespace

// Answers are kept for the life of the process: the MIME database is asked once per extension and
// once per pair of type and identifier (planning asks the same questions for thousands of files).
// Each thread keeps its own copy of the answers it has used, so that the questions asked again need
// no lock; the shared table behind it spares each thread a new look-up in the MIME database.
std::optional<UniformType> TypeRegistry::dataTypeForExtension(const QString& extension)
{
    thread_local QHash<QString, std::optional<UniformType>> local;
    if (const auto it = local.constFind(extension); it != local.constEnd())
        return *it;
    static QMutex mutex;
    static QHash<QString, std::optional<UniformType>> known;
    std::optional<std::optional<UniformType>> shared;
    {
        const QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(extension); it != known.constEnd())
            shared = *it;
    }
    if (!shared) {
        shared = lookUpDataType(extension);
        const QMutexLocker lock(&mutex);
        known.insert(extension, *shared);
    }
    local.insert(extension, *shared);
    return *shared;
}

bool TypeRegistry::declaresDataType(const QString& extension)
{
    const auto type = dataTypeForExtension(extension);
    return type && !type->dynamic;
}

bool TypeRegistry::conforms(const UniformType& type, const QString& identifier)
{
    if (identifier == QLatin1String("public.data") || identifier == QLatin1String("public.item"))
        return true;
    if (type.dynamic || type.mimeName.isEmpty())
        return false;
    const QPair<QString, QString> key{type.mimeName, identifier};
    thread_local QHash<QPair<QString, QString>, bool> local;
    if (const auto found = local.constFind(key); found != local.constEnd())
        return *found;
    const auto it = table().constFind(identifier);
    if (it == table().constEnd())
        return false;
    static QMutex mutex;
    static QHash<QPair<QString, QString>, bool> known;
    std::optional<bool> answer;
    {
        const QMutexLocker lock(&mutex);
        if (const auto found = known.constFind(key); found != known.constEnd())
            answer = *found;
    }
    if (!answer) {
        answer = mimeTypeConforms(type.mimeName, *it);
        const QMutexLocker lock(&mutex);
        known.insert(key, *answer);
    }
    local.insert(key, *answer);
    return *answer;
}

bool TypeRegistry::knowsIdentifier(const QString& identifier)
{
    return identifier == QLatin1String("public.data") || identifier == QLatin1String("public.item") ||
           table().contains(identifier);
}

QStringList TypeRegistry::mimeTypesFor(const QString& identifier)
{
    return table().value(identifier).mimeTypes;
}

bool TypeRegistry::fileNameConforms(const QString& fileName, const QString& identifier)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const auto type = dataTypeForExtension(fileName.mid(dot + 1));
    return type && conforms(*type, identifier);
}

} // namespace quorvane::platform
