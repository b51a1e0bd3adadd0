// Runs a program that does not end by itself (the window, shown and then
// waiting for its user) until it has settled, ends it, and prints its
// processor time in milliseconds and the most memory it held, in kilobytes:
//   until_idle [--after FILE] PROGRAM [ARGUMENT...]
// Settled means: FILE (when given) exists, and none of the program's threads
// has run for a quiet spell. A program that ends by itself before that is
// measured just the same. Exits 0 with the report, 2 when the program could
// not run, 3 when it never settled.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr auto POLL = std::chrono::milliseconds(5);
constexpr int QUIET_POLLS = 20;
constexpr auto GIVE_UP = std::chrono::seconds(20);

// Nanoseconds all the process's threads have run, as the scheduler counts
// them; -1 once the process is gone.
long long run_ns(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) {
        return -1;
    }
    long long total = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        long long ns = 0;
        stat >> ns;
        total += ns;
    }
    ::closedir(dir);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const char* after = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--after") == 0) {
        after = argv[2];
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: until_idle [--after FILE] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        return 2;
    }
    const auto deadline = std::chrono::steady_clock::now() + GIVE_UP;
    long long last = -1;
    int quiet = 0;
    bool settled = false;
    int status = 0;
    rusage usage{};
    while (std::chrono::steady_clock::now() < deadline) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            settled = true;  // ended by itself
            break;
        }
        std::this_thread::sleep_for(POLL);
        const long long now = run_ns(pid);
        quiet = (now == last && (after == nullptr || std::filesystem::exists(after))) ? quiet + 1 : 0;
        last = now;
        if (quiet >= QUIET_POLLS) {
            ::kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            settled = true;
            break;
        }
    }
    if (!settled) {
        ::kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        return 3;
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    std::printf("%.3f %ld\n", ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss);
    return 0;
}
