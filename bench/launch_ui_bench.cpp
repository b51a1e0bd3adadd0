// How long a launch holds the UI thread, and how soon after the click the
// worker starts the emulator's process.
#include <atomic>
#include <chrono>

#include <QListView>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

// Sets up a one-game library in a temporary folder, opens the window on it with that game
// selected, and times clicks on the launch button. One benchmark times the click call alone; the
// other times from the click to the moment the scripted emulator is called, which reaches the UI
// thread through an atomic.
struct LaunchFixture {
    test::TempDir dir;
    test::ScriptedPlatform platform;
    std::unique_ptr<App> app;
    std::atomic<Clock::rep> started_at{0};

    LaunchFixture() {
        const Paths paths = make_paths(dir.path(), dir.path());
        test::write_file(paths.GAMES_DIR / "doom" / "DOOM.EXE", "MZ");
        Json e = Json::object();
        e["id"] = "doom";
        e["name"] = "Doom";
        e["archive_name"] = "doom.zip";
        e["extracted_path"] = (paths.GAMES_DIR / "doom").string();
        e["exe_path"] = "DOOM.EXE";
        test::write_file(paths.LIBRARY_FILE, "[" + e.dump() + "]");
        // The worker hands the command to the process start here; the
        // emulator itself is /bin/true.
        platform.emulator = [this](const std::vector<std::string>&) {
            // Stored as a plain tick count so that it fits an atomic; ClickToEmulatorStarted turns
            // it back into a time point.
            started_at = Clock::now().time_since_epoch().count();
            return run_process({"/bin/true"}, ProcessIo::Inherit);
        };
        app = std::make_unique<App>(paths, platform);
        app->dosbox = EmulatorLocation{"dosbox", {}};
        app->root()->show();
        app->listbox->selectionModel()->select(app->listbox->model()->index(0, 0), QItemSelectionModel::Select);
    }
};

void LaunchClickReturns(benchmark::State& state) {
    LaunchFixture f;
    int runs = 0;
    for (auto _ : state) {
        f.app->btn_launch->click();
        ++runs;
    }
    // Launches may still be running when the loop ends; waiting here, outside the timing, lets
    // them finish before the fixture they use is destroyed.
    test::wait_until([&] { return f.platform.workers_finished() == runs; }, 120000);
}
BENCHMARK(LaunchClickReturns)->Unit(benchmark::kMicrosecond);

void ClickToEmulatorStarted(benchmark::State& state) {
    LaunchFixture f;
    int runs = 0;
    for (auto _ : state) {
        const auto clicked = Clock::now();
        f.app->btn_launch->click();
        ++runs;
        // Once this launch's worker has finished, started_at belongs to this click and launches do
        // not overlap. The wait itself is not counted: clicked at 1000, started at 1450, finished
        // at 3000 gives 450.
        while (f.platform.workers_finished() < runs) {
        }
        state.SetIterationTime(
            std::chrono::duration<double>(Clock::time_point(Clock::duration(f.started_at.load())) - clicked).count());
    }
}
BENCHMARK(ClickToEmulatorStarted)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
