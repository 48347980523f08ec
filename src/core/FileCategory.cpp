#include "core/FileCategory.h"

#include "core/JsonDecoding.h"
#include "core/Paths.h"
#include "core/TextRules.h"
#include "platform/TypeRegistry.h"

#include <QCoreApplication>
#include <array>

namespace quorvane {

namespace {

struct CaseText
{
    const char* caseName;
    const char* frenchName;
};

// In declared order. The French names are the keys of the string table and the fallback.
constexpr std::array<CaseText, 8> caseTexts = {{
    {"documents", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Documents")},
    {"screenshots", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Captures")},
    {"images", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Images")},
    {"videos", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Vidéos")},
    {"audio", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Audio")},
    {"archives", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Archives")},
    {"installers", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Installeurs")},
    {"other", QT_TRANSLATE_NOOP("quorvane::FileCategory", "Autres")},
}};

struct TypeGroup
{
    FileCategory category;
    QStringList identifiers;
};

// Tested in this order, and the types of a group in theirs.
const QList<TypeGroup>& typeGroups()
{
    static const QList<TypeGroup> groups = [] {
        QStringList installerTypes{QStringLiteral("public.disk-image")};
        const QString package = QStringLiteral("com.apple.installer-package-archive");
        if (platform::TypeRegistry::knowsIdentifier(package))
            installerTypes.append(package);
        return QList<TypeGroup>{
            {FileCategory::installers, installerTypes},
            {FileCategory::images, {QStringLiteral("public.image")}},
            {FileCategory::videos, {QStringLiteral("public.movie"), QStringLiteral("public.video")}},
            {FileCategory::audio, {QStringLiteral("public.audio")}},
            {FileCategory::archives, {QStringLiteral("public.archive")}},
            {FileCategory::documents,
             {QStringLiteral("public.text"), QStringLiteral("public.composite-content"),
              QStringLiteral("public.spreadsheet"), QStringLiteral("public.presentation")}},
        };
    }();
    return groups;
}

// Tested in this order, on the lower-cased name with typographic apostrophes made straight. The
// desktops' own names mostly start the same way (GNOME's "Screenshot from …", "Capture d’écran du …",
// "Bildschirmfoto vom …", "Captura de tela de …"; KDE's "Screenshot_…"); GNOME's Spanish one,
// "Captura desde …", needs its own prefix.
const QStringList& screenshotPrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("capture d'écran"),     QStringLiteral("screenshot"),
        QStringLiteral("screen shot"),         QStringLiteral("bildschirmfoto"),
        QStringLiteral("captura de pantalla"), QStringLiteral("captura de tela"),
        QStringLiteral("captura de ecrã"),     QStringLiteral("スクリーンショット"),
        QStringLiteral("captura desde "),
    };
    return prefixes;
}

} // namespace

const QList<FileCategory>& FileCategory::allCases()
{
    static const QList<FileCategory> cases = {documents, screenshots, images,     videos,
                                              audio,     archives,    installers, other};
    return cases;
}

const QHash<QString, FileCategory>& FileCategory::categoryByExtension()
{
    static const QHash<QString, FileCategory> table = {
        {QStringLiteral("mkv"), videos},       {QStringLiteral("vob"), videos},
        {QStringLiteral("srt"), videos},       {QStringLiteral("mka"), audio},
        {QStringLiteral("ape"), audio},        {QStringLiteral("rar"), archives},
        {QStringLiteral("mobi"), documents},   {QStringLiteral("azw3"), documents},
        {QStringLiteral("sketch"), documents}, {QStringLiteral("fig"), documents},
        {QStringLiteral("exe"), installers},   {QStringLiteral("msi"), installers},
        {QStringLiteral("apk"), installers},
    };
    return table;
}

bool FileCategory::isScreenshotName(const QString& fileName)
{
    QString name = fileName;
    name.replace(QChar(0x2019), QLatin1Char('\''));
    name = name.toLower();
    // A name whose composed form does not start with the composed prefix cannot start with it
    // canonically: most names are ruled out without the finer test.
    static const QStringList composedPrefixes = [] {
        QStringList composed;
        for (const QString& prefix : screenshotPrefixes())
            composed.append(text::nfc(prefix));
        return composed;
    }();
    const QString composedName = text::nfc(name);
    for (qsizetype i = 0; i < composedPrefixes.size(); ++i)
        if (composedName.startsWith(composedPrefixes.at(i)) &&
            text::hasCanonicalPrefix(name, screenshotPrefixes().at(i)))
            return true;
    return false;
}

namespace {

// The category a file's extension gives, before its name is looked at.
FileCategory categoryOfExtension(const QString& extension)
{
    const auto type = platform::TypeRegistry::dataTypeForExtension(extension);
    if (!type)
        return FileCategory::other;

    // The table first: the shared MIME database places some of its extensions elsewhere than the
    // design wants ("srt" as text, "apk" as a ZIP archive, "fig" as an Xfig picture).
    const QHash<QString, FileCategory>& table = FileCategory::categoryByExtension();
    if (const auto it = table.constFind(extension.toLower()); it != table.constEnd())
        return *it;
    for (const TypeGroup& group : typeGroups())
        for (const QString& identifier : group.identifiers)
            if (platform::TypeRegistry::conforms(*type, identifier))
                return group.category;
    return FileCategory::other;
}

} // namespace

FileCategory FileCategory::of(const Path& file)
{
    const QString name = lastComponent(file);
    const QString extension = pathExtension(name);
    // The extension's category is kept per thread, under the extension as written: the MIME
    // database tells some extensions apart by their letter case ("C" and "c", "Z" and "z").
    thread_local QHash<QString, FileCategory> byExtension;
    auto it = byExtension.constFind(extension);
    if (it == byExtension.constEnd())
        it = byExtension.insert(extension, categoryOfExtension(extension));
    const FileCategory category = *it;
    if (category == images && isScreenshotName(name))
        return screenshots;
    return category;
}

QString FileCategory::localizedName() const
{
    return QCoreApplication::translate("quorvane::FileCategory", caseTexts.at(value).frenchName);
}

QString FileCategory::caseName() const
{
    return QString::fromLatin1(caseTexts.at(value).caseName);
}

QJsonObject FileCategory::toJson() const
{
    return QJsonObject{{caseName(), QJsonObject()}};
}

FileCategory FileCategory::fromJson(const QJsonValue& value, const QString& codingPath)
{
    // A null reads as a value of the wrong type.
    const QJsonObject object = json::object(value, codingPath, json::NullReadsAs::wrongType);
    QStringList caseKeys;
    for (FileCategory category : allCases())
        caseKeys.append(category.caseName());
    const int found = json::singleCase(object, caseKeys, codingPath);
    json::expect(object.value(caseKeys.at(found)), json::ValueType::dictionary,
                 joinedCodingPath(codingPath, caseKeys.at(found)), json::NullReadsAs::wrongType);
    return allCases().at(found);
}

} // namespace quorvane
