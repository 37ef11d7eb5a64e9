#pragma once
// Runs a piece of work in a child process, so that its peak resident memory
// is its own and not the benchmark's.
#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun {
    double ms = 0;    // elapsed time of the work
    double mib = 0;   // peak resident memory of the child
    QByteArray text;  // what the work said (at most 255 bytes)
};

inline ChildRun RunInChild(const std::function<QByteArray()>& work)
{
    struct Answer {
        double ms;
        char text[256];
    };
    int fds[2];
    if (::pipe(fds) != 0) {
        std::fprintf(stderr, "no pipe\n");
        std::exit(1);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Answer a{};
        QElapsedTimer c;
        c.start();
        const QByteArray said = work();
        a.ms = c.nsecsElapsed() / 1e6;
        std::snprintf(a.text, sizeof a.text, "%s", said.constData());
        [[maybe_unused]] ssize_t n = ::write(fds[1], &a, sizeof a);
        ::_exit(0);
    }
    ::close(fds[1]);
    Answer a{};
    const bool answered = ::read(fds[0], &a, sizeof a) == sizeof a;
    ::close(fds[0]);
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    if (!answered) {
        std::fprintf(stderr, "the measured work ended without an answer\n");
        std::exit(1);
    }
    return {a.ms, ru.ru_maxrss / 1024.0, QByteArray(a.text)};
}
