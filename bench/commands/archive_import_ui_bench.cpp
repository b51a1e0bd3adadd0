// Importing a 200 MB ZIP of 2,000 files through the main window: how long
// the Add Zip command holds the UI thread, and the time from choosing the
// archive to the rename dialog against its parts done by outside tools in
// the same run: `bsdtar -xf` of the same archive plus `tavrin_inspect lookup`
// of the game in the same games database (full size, 7,600 records).
//
// Each iteration runs both, in alternating order, each into a fresh empty
// folder after a sync. Reported: the median of each and ratio = import /
// (bsdtar + lookup), medians.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "app/program.h"
#include "dialogs/rename_modal.h"
#include "support/big_game_archive.h"
#include "support/dialog_driver.h"
#include "support/exodos_generator.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrin;
using Clock = std::chrono::steady_clock;

// The archive and the games database, made once per run; they hold no
// window, so they may outlive the application object.
struct Inputs {
    test::TempDir dir;
    Paths paths = make_paths(dir.path(), dir.path());
    fs::path zip = dir / "doom.zip";

    Inputs() {
        const Clock::time_point start = Clock::now();
        test::write_big_game_archive(zip, test::BigArchiveFormat::Zip, {{"GAME/DOOM.EXE", "MZ"}});
        const std::chrono::duration<double> took = Clock::now() - start;
        std::fprintf(stderr, "packed the ZIP in %.1f s\n", took.count());
        test::write_file(paths.EXODOS_FILE, test::generate_exodos_database());
    }
};

const Inputs& inputs() {
    static const Inputs instance;
    return instance;
}

// A main window over the inputs' folder, one per benchmark.
struct ImportFixture {
    const fs::path& dir = inputs().dir.path();
    const Paths& paths = inputs().paths;
    const fs::path& zip = inputs().zip;
    test::ScriptedPlatform platform;
    std::unique_ptr<Program> program = std::make_unique<Program>(paths, platform);
    App* app = program->window.get();

    ImportFixture() { app->root()->show(); }

    void fresh(const fs::path& folder) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        ::sync();
    }

    // Seconds from the chosen archive to the open rename dialog.
    double import_once() {
        fresh(paths.GAMES_DIR / "doom");
        platform.chosen_files.push_back(zip);
        platform.answers.push_back(ui::Answer::Yes);  // from the second round on, it is a re-import
        const Clock::time_point start = Clock::now();
        app->btn_add_zip->click();
        while (test::open_dialog<RenameModal>(app->root()) == nullptr) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        test::open_dialog<RenameModal>(app->root())->close();
        test::delete_closed_windows();
        if (!platform.messages.empty() && platform.messages.back().kind != "yes_no") {
            throw std::runtime_error("the import failed: " + platform.messages.back().text.toStdString());
        }
        return took.count();
    }

    double tools_once() {
        const fs::path dest = dir / "bsdtar";
        fresh(dest);
        fs::create_directories(dest);
        const Clock::time_point start = Clock::now();
        const ProcessResult unpack =
            run_process({"bsdtar", "-xf", zip.string(), "-C", dest.string()}, ProcessIo::Capture);
        const ProcessResult lookup =
            run_process({TAVRIN_INSPECT, "lookup", "Doom", "--db", paths.EXODOS_FILE.string()}, ProcessIo::Capture);
        const std::chrono::duration<double> took = Clock::now() - start;
        if (!unpack.succeeded() || !lookup.succeeded()) {
            throw std::runtime_error("bsdtar or tavrin_inspect failed: " + unpack.err + lookup.err);
        }
        return took.count();
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_AddZipReturns(benchmark::State& state) {
    ImportFixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.fresh(f.paths.GAMES_DIR / "doom");
        f.platform.chosen_files.push_back(f.zip);
        f.platform.answers.push_back(ui::Answer::Yes);
        state.ResumeTiming();
        f.app->btn_add_zip->click();
        state.PauseTiming();
        while (test::open_dialog<RenameModal>(f.app->root()) == nullptr) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        test::open_dialog<RenameModal>(f.app->root())->close();
        test::delete_closed_windows();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddZipReturns)->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_ChosenToRenameDialog(benchmark::State& state) {
    ImportFixture f;
    std::vector<double> ours;
    std::vector<double> tools;
    for (auto _ : state) {
        if (ours.size() % 2 == 0) {
            ours.push_back(f.import_once());
            tools.push_back(f.tools_once());
        } else {
            tools.push_back(f.tools_once());
            ours.push_back(f.import_once());
        }
        state.SetIterationTime(ours.back());
    }
    state.counters["import_s"] = median(ours);
    state.counters["bsdtar_lookup_s"] = median(tools);
    state.counters["ratio"] = median(ours) / median(tools);
}
BENCHMARK(BM_ChosenToRenameDialog)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
