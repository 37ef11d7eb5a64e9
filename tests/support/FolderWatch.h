#pragma once
// Whether anything happened in a folder while a test watched it, if only
// for a moment (a private folder made and removed again): the kernel's word
// through inotify, not a look at what is left.
#include <QFile>
#include <QString>

#include <cstdint>
#include <sys/inotify.h>
#include <unistd.h>

class FolderWatch {
public:
    // Watches nothing until watch() is called.
    FolderWatch() : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    explicit FolderWatch(const QString& folder, uint32_t events = IN_CREATE) : FolderWatch() { watch(folder, events); }
    ~FolderWatch()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool watch(const QString& folder, uint32_t events = IN_CREATE)
    {
        mWatching = mFd >= 0 && ::inotify_add_watch(mFd, QFile::encodeName(folder).constData(), events) >= 0;
        return mWatching;
    }
    bool watching() const { return mWatching; }
    // True when one of the events watched for came since the watch began.
    bool seen() const
    {
        char events[4096];
        return ::read(mFd, events, sizeof events) > 0;
    }

private:
    int mFd;
    bool mWatching = false;
};
