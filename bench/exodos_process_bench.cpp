// A whole search or lookup as a process, start to end (`tavrin_inspect`),
// against a bare program that maps the same database and walks every
// record's title: what one call costs on a machine where first touches of
// memory dominate. Compare within one run, on a shared machine with
// --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/exodos_generator.h"

extern char** environ;

namespace {

using namespace tavrin;

const std::filesystem::path& database() { return test::full_size_exodos_file(); }

// Runs the program to its end with its output thrown away; its exit status.
int run(std::vector<std::string> args) {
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

void check(benchmark::State& state, int status) {
    if (status != 0) {
        state.SkipWithError("the process failed");
    }
}

void BM_ProcessTitleWalk(benchmark::State& state) {
    for (auto _ : state) {
        check(state, run({TITLE_WALK, database().string()}));
    }
}

void BM_ProcessInspect(benchmark::State& state, const char* command, const char* argument) {
    for (auto _ : state) {
        check(state, run({TAVRIN_INSPECT, command, argument, "--db", database().string()}));
    }
}

}  // namespace

BENCHMARK(BM_ProcessTitleWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ProcessInspect, search_3_chars, "search", "dra")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ProcessInspect, search_10_chars, "search", "wing comma")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ProcessInspect, lookup_containment, "lookup", "Wing Commander 3 Deluxe")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ProcessInspect, lookup_miss, "lookup", "Qwzx Vortigaunt Plumbus")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
