#pragma once

#include "platform/LoginItem.h"

namespace quorvane::test {

// A login item whose state and failures a test sets by hand. A change that does not fail moves the
// state (to `approvalState` when registering, so a test can stand for a desktop that asks first).
class FakeLoginItem final : public platform::LoginItem
{
public:
    Status state = Status::notRegistered;
    Status approvalState = Status::enabled;
    std::optional<Failure> nextFailure;
    int changes = 0;

    Status status() const override { return state; }
    std::optional<Failure> registerItem() override { return change(approvalState); }
    std::optional<Failure> unregisterItem() override { return change(Status::notRegistered); }

private:
    std::optional<Failure> change(Status next)
    {
        ++changes;
        if (nextFailure)
            return nextFailure;
        state = next;
        return std::nullopt;
    }
};

} // namespace quorvane::test
