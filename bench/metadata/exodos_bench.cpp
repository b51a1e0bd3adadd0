// Lookup and search on a database of the full ExoDOS file's size, against
// reading and walking the file alone. The file stays unchanged, so every call
// after the first uses the reading its GamesDatabase keeps; the first
// reading in a process is what `exodos_process_bench` measures. On a
// shared machine, compare within one run with
// --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/file_text.h"
#include "metadata/games_database.h"
#include "support/exodos_generator.h"

namespace {

using namespace tavrin;

const std::filesystem::path& database() { return test::full_size_exodos_file(); }

void BM_ReadOnly(benchmark::State& state) {
    for (auto _ : state) {
        simdjson::padded_string text = simdjson::padded_string::load(database().string()).value();
        benchmark::DoNotOptimize(text.data());
    }
}

// Walks every key and title of the text with simdjson On-Demand.
size_t walk_titles(simdjson::ondemand::parser& parser, simdjson::padded_string_view text) {
    simdjson::ondemand::document doc = parser.iterate(text);
    size_t titles = 0;
    for (auto game : doc["games"].get_object()) {
        benchmark::DoNotOptimize(game.unescaped_key().value());
        std::string_view title = game.value()["title"].get_string();
        titles += title.size();
    }
    return titles;
}

// Reading into a fresh buffer and walking every key and title, a parser kept
// across calls: the yardstick of one lookup or search.
void BM_ReadParseOnDemand(benchmark::State& state) {
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        simdjson::padded_string text = simdjson::padded_string::load(database().string()).value();
        benchmark::DoNotOptimize(walk_titles(parser, text));
    }
}

// The same walk over the file read as the program reads it, into a fresh
// buffer each time.
void BM_FileTextParseOnDemand(benchmark::State& state) {
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        const std::optional<FileText> text = FileText::load(database());
        benchmark::DoNotOptimize(walk_titles(parser, text->padded()));
    }
}

void BM_ReadParseDom(benchmark::State& state) {
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc = parser.load(database().string());
        benchmark::DoNotOptimize(doc);
    }
}

void BM_ReadParseNlohmann(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(database());
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(in));
    }
}

void BM_LoadExodos(benchmark::State& state) {
    const GamesDatabase games(database());
    for (auto _ : state) {
        benchmark::DoNotOptimize(games.current()->load_all());
    }
}

void BM_Search(benchmark::State& state, const char* query) {
    const GamesDatabase games(database());
    size_t matches = 0;
    for (auto _ : state) {
        matches = games.current()->search(query).size();
    }
    state.counters["matches"] = static_cast<double>(matches);
}

void BM_Lookup(benchmark::State& state, const char* name) {
    const GamesDatabase games(database());
    bool found = false;
    for (auto _ : state) {
        found = games.current()->lookup(name).has_value();
    }
    state.counters["found"] = found;
}

}  // namespace

BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadParseOnDemand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileTextParseOnDemand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadParseDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadParseNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExodos)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, 3_chars, "dra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, 5_chars, "ninja")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, 10_chars, "wing comma")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lookup, exact, "Wing Commander 3 (CD version)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lookup, containment, "Wing Commander 3 Deluxe")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lookup, token, "Hell on Earth")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lookup, miss, "Qwzx Vortigaunt Plumbus")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
