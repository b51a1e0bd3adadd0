// The game settings dialog's live search over a database of the full ExoDOS
// file's size: from a key stroke in the search entry to the result list
// filled and drawn, against the search alone. A key stroke must stay within
// one frame (16 ms) at the 95th percentile: each repetition times one key
// stroke, so the p95 statistic over the repetitions is that percentile. On a
// shared machine, run with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "metadata/games_database.h"
#include "settings/game_settings_modal.h"
#include "support/exodos_generator.h"

namespace {

using namespace tavrin;

constexpr int KEY_STROKES = 200;

const std::filesystem::path& database() { return test::full_size_exodos_file(); }

double p95(const std::vector<double>& times) {
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

double worst(const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); }

// The entry holds `typed`; the stroke adds `key`, whose release searches.
void KeyToListFilled(benchmark::State& state, const char* typed, char key) {
    QWidget parent;
    parent.show();
    const Entry entry = make_entry(Json{{"id", "doom"}, {"name", "Doom"}});
    auto* dialog =
        new GameSettingsModal(&parent, entry, std::make_shared<const GamesDatabase>(database()), [](const Entry&) {});
    QLineEdit* search = dialog->search_entry();
    search->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(QString::fromLatin1(typed));
        dialog->result_list()->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(search, key);
        QApplication::processEvents();  // the list laid out and drawn
    }
    state.counters["rows"] = dialog->result_list()->count();
    dialog->close();
}

void SearchAlone(benchmark::State& state, const char* typed, char key) {
    const std::string query = std::string(typed) + key;
    const GamesDatabase games(database());
    size_t matches = 0;
    for (auto _ : state) {
        matches = games.current()->search(query).size();
    }
    state.counters["matches"] = static_cast<double>(matches);
}

void per_key_stroke(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(KEY_STROKES)
        ->ComputeStatistics("p95", p95)
        ->ComputeStatistics("max", worst)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

// Three characters that many titles hold, a longer query, and a miss.
BENCHMARK_CAPTURE(KeyToListFilled, dra, "dr", 'a')->Apply(per_key_stroke);
BENCHMARK_CAPTURE(KeyToListFilled, wing_comma, "wing comm", 'a')->Apply(per_key_stroke);
BENCHMARK_CAPTURE(KeyToListFilled, miss, "qw", 'z')->Apply(per_key_stroke);
BENCHMARK_CAPTURE(SearchAlone, dra, "dr", 'a')->Apply(per_key_stroke);
BENCHMARK_CAPTURE(SearchAlone, wing_comma, "wing comm", 'a')->Apply(per_key_stroke);
BENCHMARK_CAPTURE(SearchAlone, miss, "qw", 'z')->Apply(per_key_stroke);
