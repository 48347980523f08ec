#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace quorvane {

// The link that carries a selection from the file manager's context action to the application:
// "quorvane://sort?" followed by one item "d" whose value is the absolute path of a folder, or 1 to
// 5000 items "f", each the absolute path of a file, in selection order. Values are percent-encoded
// UTF-8 (every byte but the unreserved ones and "/"); names are lower case and compared exactly.
// No user, password, port, path or fragment.
//
// The builders serve the sending side; the application only parses, strictly: anything else is
// refused whole.
class SelectionLink
{
public:
    static constexpr const char* scheme = "quorvane";
    static constexpr const char* host = "sort";
    static constexpr int maximumFileCount = 5000;
    static constexpr int maximumPathBytes = 1023;

    // What a link names: files (in link order, duplicates dropped) or one folder. Absolute paths.
    struct Target
    {
        enum class Kind
        {
            files,
            folder
        };
        Kind kind = Kind::files;
        QStringList paths; // one path for a folder

        static Target files(QStringList paths) { return {Kind::files, std::move(paths)}; }
        static Target folder(const QString& path) { return {Kind::folder, {path}}; }

        friend bool operator==(const Target&, const Target&) = default;
    };

    // Why a link was refused. Declared in this order.
    enum class Rejection
    {
        malformed,
        tooManyFiles // more than 5000 query items
    };

    using Parsed = std::variant<Target, Rejection>;

    // The link of these files, in order (neither tested nor deduplicated here); none for no file or
    // more than 5000.
    static std::optional<QString> url(const QStringList& files);
    // The link of one folder.
    static QString urlForFolder(const QString& folder);

    static Parsed parse(const QString& link);

    // On the path's UTF-8 bytes: 1 to 1023 bytes, the first "/", no NUL, and after that first "/"
    // pieces between slashes that are all non-empty and none "." or "..". So "/" alone, a trailing
    // "/", two slashes in a row, "." and ".." anywhere are refused.
    static bool isAcceptablePath(const QString& path);
};

} // namespace quorvane
