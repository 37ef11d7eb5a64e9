#pragma once
// A file system mounted for one test (root only).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <memory>
#include <utility>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A file system mounted at `at` while it lives (root only): another folder
// bound there, or a memory disk of a given size.
class Mount {
public:
    static std::unique_ptr<Mount> folder(const QString& from, const QString& at)
    {
        return std::unique_ptr<Mount>(new Mount(QFile::encodeName(from), at, nullptr, MS_BIND, {}));
    }
    static std::unique_ptr<Mount> memoryDisk(const QString& at, qint64 bytes)
    {
        return std::unique_ptr<Mount>(new Mount("tmpfs", at, "tmpfs", 0, "size=" + QByteArray::number(bytes)));
    }
    ~Mount()
    {
        if (mMounted)
            ::umount2(mAt.constData(), MNT_DETACH);
    }
    bool mounted() const { return mMounted; }

private:
    Mount(const QByteArray& source, const QString& at, const char* type, unsigned long flags, const QByteArray& options)
        : mAt(QFile::encodeName(at))
    {
        mMounted = QDir().mkpath(at)
            && ::mount(source.constData(), mAt.constData(), type, flags, options.isEmpty() ? nullptr : options.constData())
                == 0;
    }
    QByteArray mAt;
    bool mMounted = false;
};

// /proc hidden from the calling thread while it lives (root only): the
// thread gets a mount namespace of its own, where an empty folder lies over
// /proc; the real one shows again when it ends. Do the work on that thread.
class HiddenProc {
public:
    HiddenProc()
    {
        mHidden = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
    }
    ~HiddenProc()
    {
        if (mHidden)
            ::umount2("/proc", MNT_DETACH);
    }
    HiddenProc(const HiddenProc&) = delete;
    HiddenProc& operator=(const HiddenProc&) = delete;
    bool hidden() const { return mHidden; }

private:
    bool mHidden = false;
};

// An exFAT memory stick as shops carry their files on, mounted at `at`
// while it lives: an image file of `bytes` in `image`, made exFAT, on a
// loop device of its own, through the FUSE driver (the kernel here may have
// none). Loop devices are shared with whatever else runs on the machine:
// the one taken is the first free, and it is given back however the test
// ends. `why()` says what was missing when nothing could be mounted.
class ExfatStick {
public:
    ExfatStick(const QString& image, const QString& at, qint64 bytes)
        : mAt(at)
    {
        if (::geteuid() != 0) {
            mWhy = "Only root takes a loop device and mounts a file system.";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            mWhy = "There is no /dev/fuse for the exFAT driver.";
            return;
        }
        QString mkfs, mount;
        const std::pair<const char*, QString*> tools[] = {
            {"mkfs.exfat", &mkfs}, {"mount.exfat-fuse", &mount}, {"losetup", &mLosetup}};
        for (auto [tool, path] : tools) {
            *path = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
            if (path->isEmpty()) {
                mWhy = QString("%1 is not installed (packages exfatprogs, exfat-fuse).").arg(tool);
                return;
            }
        }
        QFile file(image);
        if (!QDir().mkpath(at) || !file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
            mWhy = "The image file or its mount point could not be made.";
            return;
        }
        file.close();
        QString out;
        if (!run(mkfs, {image}, &out)) {
            mWhy = "mkfs.exfat failed: " + out;
            return;
        }
        if (!run(mLosetup, {"--find", "--show", image}, &out)) {
            mWhy = "No loop device could be taken: " + out;
            return;
        }
        mLoop = out.trimmed();
        if (!run(mount, {mLoop, at}, &out)) {
            mWhy = "The exFAT driver could not mount the stick: " + out;
            return;
        }
        mMounted = true;
    }
    ~ExfatStick()
    {
        if (mMounted)
            ::umount2(QFile::encodeName(mAt).constData(), MNT_DETACH);
        // The driver may hold the device a moment longer: it is freed once
        // the driver lets go.
        if (!mLoop.isEmpty())
            run(mLosetup, {"--detach", mLoop}, nullptr);
    }
    ExfatStick(const ExfatStick&) = delete;
    ExfatStick& operator=(const ExfatStick&) = delete;
    bool mounted() const { return mMounted; }
    QString why() const { return mWhy; }

private:
    static bool run(const QString& program, const QStringList& arguments, QString* out)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out)
            *out = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QString mAt;
    QString mLosetup;
    QString mLoop;
    QString mWhy;
    bool mMounted = false;
};
