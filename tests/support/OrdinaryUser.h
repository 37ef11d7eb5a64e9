#pragma once
// Root passes every permission check, so under root a read-only file or
// folder would be written all the same. While one of these lives, the
// calling thread runs without the capabilities that override file
// permissions, and the kernel refuses what it would refuse the shop's user;
// they come back when it ends. Capabilities are per thread: do the file work
// on the thread that made it. Nothing to do when not root.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0) {
            mActive = true;
            return;
        }
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        mHeader.pid = 0;
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {mSaved[0], mSaved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        mDropped = ::syscall(SYS_capset, &mHeader, reduced) == 0;
        mActive = mDropped;
    }
    ~OrdinaryUser()
    {
        if (mDropped)
            ::syscall(SYS_capset, &mHeader, mSaved);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    // False when root's capabilities could not be set aside.
    bool active() const { return mActive; }

private:
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mSaved[2]{};
    bool mDropped = false;
    bool mActive = false;
};
