// A whole search or lookup as a process, start to end (`tavrin_inspect`),
// against a bare program that maps the same database and walks every
// record's title: what one call costs on a machine where first touches of
// memory dominate. Compare within one run, on a shared machine with
// --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include "process_run.h"
#include "support/exodos_generator.h"

namespace {

using namespace tavrin;
using bench::run_to_end;

const std::filesystem::path& database() { return test::full_size_exodos_file(); }

void check(benchmark::State& state, int status) {
    if (status != 0) {
        state.SkipWithError("the process failed");
    }
}

void BM_ProcessTitleWalk(benchmark::State& state) {
    for (auto _ : state) {
        check(state, run_to_end({TITLE_WALK, database().string()}));
    }
}

void BM_ProcessInspect(benchmark::State& state, const char* command, const char* argument) {
    for (auto _ : state) {
        check(state, run_to_end({TAVRIN_INSPECT, command, argument, "--db", database().string()}));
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
