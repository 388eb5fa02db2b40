#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread reads files as their rights say, root too: the
// capabilities that let root past the rights (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH)
// leave its effective set, and come back after. Another user has none to leave.
class FileRightsHold {
public:
    FileRightsHold()
    {
        if (::geteuid() != 0)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct without[2] = {m_saved[0], m_saved[1]};
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &header, without) == 0;
    }
    ~FileRightsHold()
    {
        if (!m_dropped)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    FileRightsHold(const FileRightsHold &) = delete;
    FileRightsHold &operator=(const FileRightsHold &) = delete;
    bool holds() const { return ::geteuid() != 0 || m_dropped; }

private:
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};
