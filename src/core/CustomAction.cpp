/*
 * Plans the move of selected files into a user's destination folder, and writes and reads such an
 * action as JSON. A proposal first settles whether the destination is there or can be created,
 * then takes each file through admission, the filter and the in-place test before adding a move.
 * Reading stops at the first bad field with a DecodingError that carries its coding path. Equality
 * and hashing treat names by canonical equivalence, so both must change together.
 */
#include "core/CustomAction.h"

#include "core/JsonDecoding.h"
#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"
#include "core/UuidText.h"

#include <QUrl>

namespace quorvane {

namespace {

// Whether the path names a folder, through a symbolic link too.
bool isFolder(const Path& path)
{
    // The link is followed before the status is read, so the test bears on its target; a path that
    // does not resolve counts as no folder.
    const auto resolved = resolvedPath(path);
    if (!resolved)
        return false;
    const auto status = fileStat(*resolved);
    return status && isDirectory(*status);
}

QString fileUrlText(const Path& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// A file URL ("file:///…", with "localhost" or no host) or an absolute path. Percent escapes must
// decode to UTF-8: a name that is not cannot be held as a path.
std::optional<Path> pathFromUrlText(const QString& text)
{
    QByteArray encodedPath;
    if (text.startsWith(QLatin1Char('/'))) {
        // A plain path goes through the same percent decoding as a URL, so "/a%20b" reads as "/a
        // b".
        encodedPath = text.toUtf8();
    } else {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 ||
            !(url.host().isEmpty() || url.host() == QLatin1String("localhost")) || url.hasQuery() ||
            url.hasFragment())
            return std::nullopt;
        // A fully encoded path holds only ASCII, so Latin-1 loses nothing.
        encodedPath = url.path(QUrl::FullyEncoded).toLatin1();
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(encodedPath);
    // Tested after decoding, since escapes can bring in what the text did not show: "%00" becomes
    // a null byte and "%FF" is not UTF-8.
    if (!bytes.startsWith('/') || !isValidUtf8Name(bytes) || bytes.contains('\0'))
        return std::nullopt;
    Path path = QString::fromUtf8(bytes);
    // "/a/b//" becomes "/a/b", while the root "/" keeps its only slash.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

bool CustomAction::destinationIsFolder() const
{
    return isFolder(destination);
}

bool CustomAction::destinationIsReachable() const
{
    return destinationIsFolder() || (createsDestination && isFolder(parentPath(destination)));
}

Proposal CustomAction::propose(const QList<Path>& files, const QDateTime& now) const
{
    const bool existing = destinationIsFolder();
    // Without a usable destination every file is skipped for that one reason, before its status or
    // the filter is looked at.
    if (!existing && !(createsDestination && isFolder(parentPath(destination)))) {
        Proposal proposal;
        for (const Path& file : files)
            proposal.skipped.append({file, SkippedFile::Reason::Kind::destinationMissing});
        return proposal;
    }

    ProposalBuilder builder(files);
    // A destination still to be created is represented by its parent, which the test above has
    // found to be a folder.
    builder.addToScope(existing ? destination : parentPath(destination));
    // A file is in place when the folder that really holds it is the destination, whatever links
    // either path passes through.
    const Path destinationKey = existing ? resolvedPath(destination).value_or(canonicalPath(destination))
                                         : canonicalPath(destination);
    // Files mostly come folder by folder: whether their folder is the destination is asked once.
    std::optional<std::pair<Path, bool>> folderInPlace;
    // The order of the tests decides the reason given: a file that the filter refuses is reported
    // as outsideFilter even when it already lies in the destination.
    for (const Path& file : files) {
        const auto status = builder.admit(file);
        if (!status)
            continue;
        if (!filter.matches(file, *status, now)) {
            builder.skip(file, SkippedFile::Reason::Kind::outsideFilter);
            continue;
        }
        const Path folder = parentPath(file);
        // Only the last folder is remembered. For /a/1, /a/2, /b/3 the folders are resolved twice,
        // once for /a and once for /b; coming back to /a would resolve it again.
        if (!folderInPlace || folderInPlace->first != folder)
            folderInPlace =
                std::pair{folder, text::canonicallyEqual(resolvedPath(folder).value_or(canonicalPath(folder)),
                                                         destinationKey)};
        if (folderInPlace->second) {
            builder.skip(file, SkippedFile::Reason::Kind::alreadyInPlace);
            continue;
        }
        // The move uses the destination as written; the resolved key serves only the comparison.
        builder.add(FileOperation::move(file, appendingComponent(destination, lastComponent(file))));
    }
    return builder.finish();
}

QJsonObject CustomAction::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(id));
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("filter"), filter.toJson());
    object.insert(QStringLiteral("destination"), fileUrlText(destination));
    object.insert(QStringLiteral("createsDestination"), createsDestination);
    return object;
}

// Fields are read in a fixed order, so an object with several faults reports the first of id,
// name, filter, destination, createsDestination.
CustomAction CustomAction::fromJson(const QJsonValue& value, const QString& codingPath)
{
    // A null object reads as a value of the wrong type.
    const QJsonObject object = json::object(value, codingPath, json::NullReadsAs::wrongType);
    CustomAction action;
    // A required text field: absent, null, then not a text.
    const auto text = [&](const QString& key) {
        return json::string(json::nonNullField(object, key, codingPath), joinedCodingPath(codingPath, key));
    };

    const QString idKey = QStringLiteral("id");
    const auto id = uuidFromText(text(idKey));
    if (!id)
        throw DecodingError::invalidUuid(joinedCodingPath(codingPath, idKey));
    action.id = *id;

    action.name = text(QStringLiteral("name"));

    const QString filterKey = QStringLiteral("filter");
    action.filter = FileFilter::fromJson(json::nonNullField(object, filterKey, codingPath),
                                         joinedCodingPath(codingPath, filterKey));

    const QString destinationKey = QStringLiteral("destination");
    const auto destination = pathFromUrlText(text(destinationKey));
    if (!destination)
        throw DecodingError::invalidUrl(joinedCodingPath(codingPath, destinationKey));
    action.destination = *destination;

    // Absent or null keeps the default false. The type is checked before toBool, which would
    // quietly turn a text such as "true" into false.
    if (const auto creates = json::optionalField(object, QStringLiteral("createsDestination"))) {
        json::expect(*creates, json::ValueType::boolean,
                     joinedCodingPath(codingPath, QStringLiteral("createsDestination")));
        action.createsDestination = creates->toBool();
    }
    return action;
}

bool operator==(const CustomAction& a, const CustomAction& b)
{
    // A link and the folder it points to are different destinations here, although propose treats
    // them as one place.
    return a.id == b.id && text::canonicallyEqual(a.name, b.name) && a.filter == b.filter &&
           a.destination == b.destination && a.createsDestination == b.createsDestination;
}

size_t qHash(const CustomAction& action, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, action.id);
    // Composed first, so that "é" as one code point and as "e" plus an accent, equal under
    // operator==, hash equally.
    seed = combine(seed, text::nfc(action.name));
    seed = combine(seed, action.filter);
    seed = combine(seed, action.destination);
    seed = combine(seed, action.createsDestination);
    return seed;
}

} // namespace quorvane
