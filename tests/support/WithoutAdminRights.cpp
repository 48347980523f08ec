#include "WithoutAdminRights.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvane::test {

namespace {
bool setCapabilities(const __user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}
} // namespace

WithoutAdminRights::WithoutAdminRights()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
        m_apply = ::geteuid() != 0;
        return;
    }
    for (int i = 0; i < 2; ++i) {
        m_effective[i] = data[i].effective;
        m_permitted[i] = data[i].permitted;
        m_inheritable[i] = data[i].inheritable;
    }
    constexpr std::uint32_t dropped =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    if (!(data[0].effective & dropped))
        return;
    data[0].effective &= ~dropped;
    m_changed = setCapabilities(data);
    m_apply = m_changed;
}

WithoutAdminRights::~WithoutAdminRights()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[2] = {};
    for (int i = 0; i < 2; ++i) {
        data[i].effective = m_effective[i];
        data[i].permitted = m_permitted[i];
        data[i].inheritable = m_inheritable[i];
    }
    setCapabilities(data);
}

} // namespace quorvane::test
