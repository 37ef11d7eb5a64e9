#pragma once
// A helper process of the tests in a mount namespace of its own, where /proc
// may be hidden: what the program does in a sandbox or a chroot without it.
#include <cstdio>
#include <sched.h>
#include <sys/mount.h>

// Moves this process into a mount namespace of its own and, with `hideProc`,
// mounts an empty memory disk over /proc there. False, the reason on
// standard error, when no namespace can be made here. Called before any
// thread starts: a process shares its mounts with its threads.
inline bool EnterOwnMountNamespace(bool hideProc)
{
    // Root makes the namespace itself; anyone else inside a user namespace
    // of their own, where the system allows one.
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::perror("unshare");
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        (hideProc && ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)) {
        std::perror("mount");
        return false;
    }
    return true;
}
