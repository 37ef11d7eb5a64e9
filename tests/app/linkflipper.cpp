// qev_test_linkflipper <link> <a> <b>: another local process that re-points
// the symbolic link <link> from <a> to <b> and back as fast as it can, each
// time in one step (a new link renamed over it, so the name never lacks a
// file). Says "ready" once the link exists and keeps on until its standard
// input closes; then leaves the link at <a> and prints how many times it
// re-pointed it.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qev_test_linkflipper <link> <a> <b>\n");
        return 2;
    }
    const std::string link = argv[1];
    const std::string spare = link + ".flip";
    const char* const targets[] = {argv[2], argv[3]};
    auto point = [&](const char* target) {
        ::unlink(spare.c_str());
        return ::symlink(target, spare.c_str()) == 0 && ::rename(spare.c_str(), link.c_str()) == 0;
    };
    if (!point(targets[0])) {
        std::perror("qev_test_linkflipper");
        return 1;
    }
    std::atomic<bool> done{false};
    std::thread input([&] {
        char buffer[256];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        done = true;
    });
    std::printf("ready\n");
    std::fflush(stdout);
    unsigned long long flips = 0;
    bool ok = true;
    while (ok && !done) {
        ok = point(targets[++flips % 2]);
    }
    input.join();
    ok = ok && point(targets[0]);
    std::printf("%llu\n", flips);
    return ok ? 0 : 1;
}
