// Reading the programs off a CD-sized disc image, against `isoinfo -f`
// listing the same image, and the whole Add CD of a folder holding it, from
// the click to the disc executable picker.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QPushButton>
#include <cstdio>

#include "app/app.h"
#include "common/process.h"
#include "dialogs/exe_picker_modal.h"
#include "import/iso_scan.h"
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

void ScanIsoForExes(benchmark::State& state) {
    const fs::path& image = big_disc().image;
    size_t found = 0;
    for (auto _ : state) {
        found = scan_iso_for_exes(image).size();
    }
    state.counters["programs"] = static_cast<double>(found);
    state.counters["image_MB"] = static_cast<double>(fs::file_size(image) >> 20);
}
BENCHMARK(ScanIsoForExes)->Unit(benchmark::kMillisecond);

// Processor time of the children that have ended, in milliseconds.
double children_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The yardstick: isoinfo listing every file of the same image. Its own
// processor time is counted as isoinfo_cpu_ms per listing: on a busy machine
// the wall time of both sides mostly measures waiting for a processor.
void IsoinfoListAll(benchmark::State& state) {
    const std::string image = big_disc().image.string();
    const double cpu_before = children_cpu_ms();
    for (auto _ : state) {
        const ProcessResult listed = run_process({"isoinfo", "-f", "-i", image}, ProcessIo::Capture);
        if (!listed.succeeded()) {
            state.SkipWithError("isoinfo failed");
            return;
        }
    }
    state.counters["isoinfo_cpu_ms"] = (children_cpu_ms() - cpu_before) / static_cast<double>(state.iterations());
}
BENCHMARK(IsoinfoListAll)->Unit(benchmark::kMillisecond);

// Click on Add CD to the picker listing the disc's programs: the lookup in
// the database beside the program, the image search and the disc scan.
void AddCdToPicker(benchmark::State& state) {
    const BigDisc& disc = big_disc();
    test::TempDir base;
    test::ScriptedPlatform platform;
    fs::copy_file(fs::path(TAVRIN_SOURCE_DIR) / "assets" / "master_games.json", base / "master_games.json");
    App app(make_paths(base.path(), base.path()), platform);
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
