// qev_test_intruder <uid> <gid> <folder> pipes|links|swap <victim>: another
// local account at work in a folder it shares with the shop's user. Drops
// to <uid>:<gid> (that group its only one), watches <folder>, and whenever
// something of another's appears there:
//   pipes: a file or folder made there gets a named pipe "<name>-journal"
//          beside it, and "<name>/c-journal" inside where it may write;
//          such a pipe removed is made again;
//   links: a file made or moved there is moved aside to "<name>.seen" and
//          a link to <victim> put under its name;
//   swap:  a folder ".qev-*" opened there is renamed "<name>.moved" and a
//          folder of its own put under its name, holding a link "c" to
//          <victim> and a named pipe "c-journal".
// Says "ready" once it watches and keeps on until its standard input
// closes; then prints what it did, a line each. It acts the moment it is
// woken: the test gives it real-time priority.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool endsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: qev_test_intruder <uid> <gid> <folder> pipes|links|swap <victim>\n");
        return 2;
    }
    const uid_t uid = uid_t(std::atol(argv[1]));
    const gid_t gid = gid_t(std::atol(argv[2]));
    const std::string folder = argv[3];
    const std::string act = argv[4];
    const std::string victim = argv[5];
    if (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
        std::perror("qev_test_intruder: dropping to the other account");
        return 1;
    }
    ::umask(0);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_OPEN | IN_DELETE) < 0) {
        std::perror("qev_test_intruder: watching the folder");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::set<std::string> own;  // what it made itself
    std::vector<std::string> done;
    const auto at = [&folder](const std::string& name) { return folder + '/' + name; };
    const auto handle = [&](const inotify_event* e) {
        const std::string name = e->name;
        // A pipe of its own removed is put back at once.
        if (act == "pipes" && (e->mask & IN_DELETE) && own.count(name)) {
            if (::mkfifo(at(name).c_str(), 0644) == 0)
                done.push_back("pipe again " + name);
            return;
        }
        if (own.count(name) || endsWith(name, "-journal") || endsWith(name, ".seen") || endsWith(name, ".moved"))
            return;
        const bool folderEvent = e->mask & IN_ISDIR;
        if (act == "pipes" && (e->mask & IN_CREATE)) {
            own.insert(name + "-journal");
            if (::mkfifo(at(name + "-journal").c_str(), 0644) == 0)
                done.push_back("pipe " + name + "-journal");
            if (folderEvent && ::mkfifo(at(name + "/c-journal").c_str(), 0644) == 0)
                done.push_back("pipe " + name + "/c-journal");
        } else if (act == "links" && !folderEvent && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
            own.insert(name);
            if (::rename(at(name).c_str(), at(name + ".seen").c_str()) == 0 &&
                ::symlink(victim.c_str(), at(name).c_str()) == 0)
                done.push_back("link " + name);
        } else if (act == "swap" && folderEvent && (e->mask & IN_OPEN) && name.compare(0, 5, ".qev-") == 0) {
            own.insert(name);
            if (::rename(at(name).c_str(), at(name + ".moved").c_str()) == 0 &&
                ::mkdir(at(name).c_str(), 0777) == 0 && ::symlink(victim.c_str(), at(name + "/c").c_str()) == 0 &&
                ::mkfifo(at(name + "/c-journal").c_str(), 0644) == 0)
                done.push_back("swap " + name);
        }
    };
    // Every event that came, also those queued as its input closed.
    const auto drain = [&] {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                p += sizeof(inotify_event) + e->len;
                if (e->len > 0)
                    handle(e);
            }
        }
    };
    pollfd fds[2] = {{watch, POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        drain();
        if (fds[1].revents) {
            char input[256];
            if (::read(0, input, sizeof input) <= 0)
                break;
        }
    }
    drain();
    for (const std::string& line : done)
        std::printf("%s\n", line.c_str());
    return 0;
}
