#pragma once

#include <cstdint>

namespace quorvane::test {

// While it lives, the calling thread works without the rights that let root ignore permission bits
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER), so that a read-only folder refuses changes
// even when the tests run as root. Nothing changes for a process that lacks these rights already.
class WithoutAdminRights
{
public:
    WithoutAdminRights();
    ~WithoutAdminRights();
    WithoutAdminRights(const WithoutAdminRights&) = delete;
    WithoutAdminRights& operator=(const WithoutAdminRights&) = delete;

    // Whether permission bits now bind this thread: it never had the rights, or they were dropped.
    // False only where the system refuses to let go of them; the test then skips.
    bool permissionsApply() const { return m_apply; }

private:
    std::uint32_t m_effective[2] = {0, 0};
    std::uint32_t m_permitted[2] = {0, 0};
    std::uint32_t m_inheritable[2] = {0, 0};
    bool m_changed = false;
    bool m_apply = true;
};

} // namespace quorvane::test
