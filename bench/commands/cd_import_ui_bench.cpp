// Reading the programs off a CD-sized disc image, against `isoinfo -f`
// listing the same image, and the whole Add CD of a folder holding it, from
// the click to the disc executable picker. Also a crafted image of the same
// size whose folders overlap one block apart: its scan time, and the peak
// memory of a `tavrin_inspect cd-scan` of it above that of a scan of a small
// image.
#include <benchmark/benchmark.h>

#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/program.h"
#include "common/process.h"
#include "dialogs/exe_picker_modal.h"
#include "discs/iso_scan.h"
#include "support/process_run.h"
#include "support/disc_builder.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrin;
namespace fs = std::filesystem;

constexpr int FOLDERS = 300;
constexpr int FILES = 5000;
constexpr uintmax_t IMAGE_BYTES = 650ull << 20;

// One 650 MB image of 5,000 files in 300 folders (a few of them programs),
// made once for every benchmark of the run.
struct BigDisc {
    test::TempDir dir;
    fs::path game = dir / "bigdisc";
    fs::path image = game / "bigdisc.iso";

    BigDisc() {
        const fs::path content = dir / "content";
        for (int i = 0; i < FILES; ++i) {
            char rel[64];
            const char* ext = i % 50 == 0 ? "EXE" : (i % 70 == 0 ? "BAT" : "DAT");
            std::snprintf(rel, sizeof rel, "DIR%03d/FILE%04d.%s", i % FOLDERS, i, ext);
            test::write_file(content / rel);
            // Sparse: the image gets the bytes, the content folder does not.
            fs::resize_file(content / rel, IMAGE_BYTES / FILES);
        }
        test::make_iso(content, image);
        fs::remove_all(content);
    }
};

const BigDisc& big_disc() {
    static const BigDisc disc;
    return disc;
}

// The scan of one image, again and again.
void scan_repeatedly(benchmark::State& state, const fs::path& image) {
    size_t found = 0;
    for (auto _ : state) {
        found = scan_iso_for_exes(image).size();
    }
    state.counters["programs"] = static_cast<double>(found);
    state.counters["image_MB"] = static_cast<double>(fs::file_size(image) >> 20);
}

void ScanIsoForExes(benchmark::State& state) { scan_repeatedly(state, big_disc().image); }
BENCHMARK(ScanIsoForExes)->Unit(benchmark::kMillisecond);

constexpr int CRAFTED_FOLDERS = 850;
constexpr uintmax_t CRAFTED_BYTES = 700ull << 20;

// A sparse 700 MB image whose 850 root folders start one block apart over
// 1.7 MB of directory records, and a small real image for the base.
struct CraftedDisc {
    test::TempDir dir;
    fs::path image = dir / "crafted.iso";
    fs::path small = dir / "small.iso";
    size_t programs = test::write_overlapping_folders_image(image, CRAFTED_FOLDERS, CRAFTED_BYTES).size();

    CraftedDisc() {
        test::make_tree(dir / "content", {"GAME.EXE", "DATA/PLAY.BAT"});
        test::make_iso(dir / "content", small);
    }
};

const CraftedDisc& crafted_disc() {
    static const CraftedDisc disc;
    return disc;
}

void ScanCraftedDisc(benchmark::State& state) {
    scan_repeatedly(state, crafted_disc().image);
    state.counters["programs_held"] = static_cast<double>(crafted_disc().programs);
}
BENCHMARK(ScanCraftedDisc)->Unit(benchmark::kMillisecond);

// The most memory a `tavrin_inspect cd-scan` of the image held, in
// kilobytes; nothing when it failed.
std::optional<long> inspect_scan_peak_kb(const fs::path& image) {
    return bench::run_for_peak_kb(PEAK_RSS, {TAVRIN_INSPECT, "cd-scan", image.string()});
}

// The scan of the crafted image in a process of its own: the most memory it
// held beyond the same scan of a small image, the worst of the iterations.
void InspectCraftedDiscMemory(benchmark::State& state) {
    const CraftedDisc& disc = crafted_disc();
    long worst_kb = 0;
    for (auto _ : state) {
        const std::optional<long> crafted = inspect_scan_peak_kb(disc.image);
        const std::optional<long> base = inspect_scan_peak_kb(disc.small);
        if (!crafted || !base) {
            state.SkipWithError("tavrin_inspect failed");
            return;
        }
        worst_kb = std::max(worst_kb, *crafted - *base);
    }
    state.counters["above_base_MB"] = static_cast<double>(worst_kb) / 1024;
}
BENCHMARK(InspectCraftedDiscMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: isoinfo listing every file of the same image. Its own
// processor time is counted as isoinfo_cpu_ms per listing: on a busy machine
// the wall time of both sides mostly measures waiting for a processor.
void IsoinfoListAll(benchmark::State& state) {
    const std::string image = big_disc().image.string();
    const double cpu_before = bench::children_cpu_ms();
    for (auto _ : state) {
        const ProcessResult listed = run_process({"isoinfo", "-f", "-i", image}, ProcessIo::Capture);
        if (!listed.succeeded()) {
            state.SkipWithError("isoinfo failed");
            return;
        }
    }
    state.counters["isoinfo_cpu_ms"] = (bench::children_cpu_ms() - cpu_before) / static_cast<double>(state.iterations());
}
BENCHMARK(IsoinfoListAll)->Unit(benchmark::kMillisecond);

// Click on Add CD to the picker listing the disc's programs: the lookup in
// the database beside the program, the image search and the disc scan.
void AddCdToPicker(benchmark::State& state) {
    const BigDisc& disc = big_disc();
    test::TempDir base;
    test::ScriptedPlatform platform;
    fs::copy_file(fs::path(TAVRIN_SOURCE_DIR) / "assets" / "master_games.json", base / "master_games.json");
    Program program(make_paths(base.path(), base.path()), platform);
    App& app = *program.window;
    app.root()->show();
    for (auto _ : state) {
        platform.chosen_folders.push_back(disc.game);
        platform.answers.push_back(ui::Answer::Yes);  // re-import after the first round
        app.btn_add_cd->click();
        IsoExePickerModal* picker = nullptr;
        test::wait_until([&] {
            picker = app.root()->findChild<IsoExePickerModal*>();
            return picker != nullptr;
        });
        delete picker;
    }
}
BENCHMARK(AddCdToPicker)->Unit(benchmark::kMillisecond);

}  // namespace
