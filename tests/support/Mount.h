#pragma once
// A file system mounted for one test (root only).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <memory>
#include <sys/mount.h>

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
