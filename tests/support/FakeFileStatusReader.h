#pragma once

#include "platform/FileStatus.h"

#include <QHash>
#include <QSet>

namespace quorvane::test {

// Reads the real file system, then changes what a test cannot set for real: locked and dataless
// flags, birth times, package folders, dates added to a folder. Installed for the lifetime of the
// object.
class FakeFileStatusReader final : public platform::FileStatusReader
{
public:
    FakeFileStatusReader() { install(this); }
    ~FakeFileStatusReader() override { install(nullptr); }
    FakeFileStatusReader(const FakeFileStatusReader&) = delete;
    FakeFileStatusReader& operator=(const FakeFileStatusReader&) = delete;

    std::optional<platform::FileStatus> status(const QString& path) const override;
    bool isPackage(const QString& folder) const override { return packages.contains(folder); }
    std::optional<QDateTime> dateAdded(const QString& path) const override
    {
        const auto it = datesAdded.constFind(path);
        return it == datesAdded.constEnd() ? std::nullopt : std::optional<QDateTime>(*it);
    }

    // Makes an existing path answer as if it lay on another volume (another device number).
    void putOnOtherVolume(const QString& path)
    {
        platform::FileStatus moved = *m_real.status(path);
        moved.device += 1;
        replaced.insert(path, moved);
    }

    QSet<QString> locked;
    QSet<QString> dataless;
    QSet<QString> packages;
    QHash<QString, qint64> birthSeconds;
    // Statuses answered whatever the disk holds, also for paths that do not exist.
    QHash<QString, platform::FileStatus> replaced;
    QHash<QString, QDateTime> datesAdded;

private:
    platform::LinuxFileStatusReader m_real;
};

} // namespace quorvane::test
