#pragma once

#include "platform/network/InstanceRequest.h"

#include <QCoreApplication>
#include <QStringList>
#include <variant>

namespace quorvane {

// What `quorvane` was asked on its command line: nothing (start, or bring the running instance
// forward), `--rosace`, `--chercher`, or paths from the file manager's context action; `--help`
// prints the usage.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(quorvane::CommandLine)
public:
    struct Help
    {
        friend bool operator==(const Help&, const Help&) = default;
    };
    // A command line that asks for nothing we know; `message` says why, in the interface language.
    struct Invalid
    {
        QString message;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };
    using Parsed = std::variant<platform::InstanceRequest, Help, Invalid>;

    // `arguments` without the program's name, as the system gave them (bytes). Relative paths are
    // taken from `currentFolder`, empty when the system could not tell it; after "--" every argument
    // is a path, even one that starts with a dash. A path is never changed into another: one that is
    // not UTF-8 (a name, or the folder of a relative one) travels as its bytes, among the unreadable
    // paths, even when every path is such a one. Only a relative name without a current folder,
    // more paths than a request carries or a path too long gives a refusePaths request, which the
    // running instance shows.
    static Parsed parse(const QList<QByteArray>& arguments, const QByteArray& currentFolder);

    // The usage, translated.
    static QString usage();
};

} // namespace quorvane
