/*
 * Starts child processes and reports their exit status, processor time or peak memory. The
 * processor time is a running total that grows as children are waited for, so a caller measures a
 * span by subtracting two readings.
 */
#include "support/process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "common/process.h"

extern char** environ;

namespace tavrin::bench {

int run_to_end(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double children_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // 1 s and 250000 us give 1000 + 250 = 1250 ms.
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::optional<long> run_for_peak_kb(const std::string& peak_rss, const std::vector<std::string>& args) {
    std::vector<std::string> command{peak_rss};
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult run = run_process(command, ProcessIo::Capture);
    if (!run.succeeded() || run.out.empty()) {
        return std::nullopt;
    }
    // The report is the last line; the program's own output comes before.
    const size_t last = run.out.rfind('\n', run.out.size() - 2);
    // Searching back from size - 2 skips the newline that ends the report: in "Doom\n5120\n" it
    // finds index 4, and stol reads 5120, stopping at the newline.
    return std::stol(run.out.substr(last == std::string::npos ? 0 : last + 1));
}

}  // namespace tavrin::bench
