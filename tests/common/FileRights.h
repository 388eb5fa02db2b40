#pragma once
#include "db/SqlError.h"

#include <QString>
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

// The message of the SqlError that action throws while files are read as their rights
// say (empty when it throws none); a root that cannot leave its capabilities gets a
// message that says so, which no test expects.
template <class Action>
QString failureAsTheRightsSay(Action action)
{
    FileRightsHold rights;
    if (!rights.holds())
        return QStringLiteral("root's capabilities to pass file rights could not be dropped");
    try {
        action();
    } catch (const SqlError &e) {
        return e.message();
    }
    return QString();
}
