#pragma once

#include "execution/FileFailure.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

// Small checks shared by the tests of the file and conversion steps.
namespace quorvane::test {

// The reason a call fails with; none when it does not throw FileFailure.
template <typename Call>
std::optional<FailureReason> failureOf(Call call)
{
    try {
        call();
    } catch (const FileFailure& failure) {
        return failure.reason;
    }
    return std::nullopt;
}

// The names directly in a folder, hidden ones included, sorted.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A file's bytes; empty when it cannot be read.
inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quorvane::test
