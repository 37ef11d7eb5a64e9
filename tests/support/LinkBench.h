#pragma once
#include "SimRegister.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/Notify.h"
#include "link/Comm.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QList>
#include <QSerialPort>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

// The reply wait where the register answers: room for a busy machine. A
// short wait is only for a register that stays silent.
constexpr int kReplyRoomMs = 5000;

// A program folder whose com1 leads through a pseudo-terminal to a
// simulated register; the port itself is the program's own.
class LinkBench {
public:
    struct Notice {
        Notify::Icon icon;
        QString text;
        QString title;
    };

    explicit LinkBench(int timeoutMs)
    {
        if (!sim.start())
            qFatal("%s", qPrintable(sim.error()));
        if (!sim.linkAs(ProgramFile("com1")))
            qFatal("cannot link com1");
        gPort = 1;
        gBaud = 115200;
        ResetTransferState();
        SetReplyTimeoutMs(timeoutMs);
        Notify::SetHandler([this](Notify::Icon icon, const QString& text, const QString& title) {
            notices.append({icon, text, title});
        });
    }
    ~LinkBench()
    {
        CloseComm(MSComm1());
        Notify::SetHandler({});
        SetReplyTimeoutMs(5000);
        ResetTransferState();
    }

    // One read transaction on the open port; true on a time-out.
    bool read(int base, int page)
    {
        SetTransferState(1, base, page, false);
        SendRequest(MSComm1());
        return WaitReply();
    }
    // One send transaction on the open port; true on a time-out.
    bool send(int base, int page)
    {
        SetTransferState(2, base, page, false);
        SendData(MSComm1());
        return WaitReply();
    }

    TestEnv env;
    SimRegister sim;
    QList<Notice> notices;
};

// Runs `step` on the program's thread when the register has received its
// `n`-th frame (the register itself must not be touched from its thread).
inline void atFrame(SimRegister& sim, int n, std::function<void()> step)
{
    auto count = std::make_shared<std::atomic<int>>(0);
    sim.setLogger([count, n, step](const QString&) {
        if (++*count == n)
            QMetaObject::invokeMethod(qApp, step, Qt::QueuedConnection);
    });
}

// Runs `step` on the program's thread as its port shuts for the `n`-th time,
// while `scope` lives. A transfer shuts the port after every attempt that
// fails (some after every wait), so the step comes before the next attempt
// however slow the machine; a step of atFrame may come after it.
inline void atClose(QObject* scope, int n, std::function<void()> step)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(&MSComm1(), &QIODevice::aboutToClose, scope, [count, n, step] {
        if (++*count == n)
            step();
    });
}

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
