#pragma once

#include "platform/RecentlyUsed.h"

namespace quorvane::test {

// Dates of last use set by the test, installed for the lifetime of the object.
class FakeRecentlyUsed final : public platform::RecentlyUsed
{
public:
    FakeRecentlyUsed() { install(this); }
    ~FakeRecentlyUsed() override { install(nullptr); }
    FakeRecentlyUsed(const FakeRecentlyUsed&) = delete;
    FakeRecentlyUsed& operator=(const FakeRecentlyUsed&) = delete;

    std::optional<QDateTime> lastUsedDate(const QString& path) const override
    {
        const auto it = dates.constFind(path);
        return it == dates.constEnd() ? std::nullopt : std::optional<QDateTime>(*it);
    }

    QHash<QString, QDateTime> dates;
};

} // namespace quorvane::test
