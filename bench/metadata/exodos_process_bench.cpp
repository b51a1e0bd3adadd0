// A whole search or lookup as a process, start to end (`tavrin_inspect`),
// against a bare program that maps the same database and walks every
// record's title: what one call costs on a machine where first touches of
// memory dominate. Beside them, the fixed cost of the program itself: a
// command that reads no database (`key`) against a bare process
// (`/bin/true`). Compare within one run, on a shared machine with
// --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include "support/process_run.h"
#include "support/exodos_generator.h"

namespace {

using namespace tavrin;
using bench::run_to_end;

const std::filesystem::path& database() { return test::full_size_exodos_file(); }

// Runs the command once per iteration; besides the wall time, the
// process's own processor time per run (cpu_ms), which waiting for a
// processor on a busy machine does not blur.
void run_each_iteration(benchmark::State& state, const std::vector<std::string>& command) {
    const double cpu_before = bench::children_cpu_ms();
    for (auto _ : state) {
        if (run_to_end(command) != 0) {
            state.SkipWithError("the process failed");
            return;
        }
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(bench::children_cpu_ms() - cpu_before, benchmark::Counter::kAvgIterations);
}

void BM_ProcessTitleWalk(benchmark::State& state) { run_each_iteration(state, {TITLE_WALK, database().string()}); }

void BM_ProcessInspect(benchmark::State& state, const char* command, const char* argument) {
    run_each_iteration(state, {TAVRIN_INSPECT, command, argument, "--db", database().string()});
}

void BM_ProcessBare(benchmark::State& state) { run_each_iteration(state, {"/bin/true"}); }

void BM_ProcessInspectKey(benchmark::State& state) { run_each_iteration(state, {TAVRIN_INSPECT, "key", "doom"}); }

}  // namespace

BENCHMARK(BM_ProcessBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessInspectKey)->Unit(benchmark::kMillisecond)->UseRealTime();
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
