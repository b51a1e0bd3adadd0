// How long a launch holds the UI thread, and how soon after the click the
// worker starts the emulator's process.
#include <benchmark/benchmark.h>

#include <QListView>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>

#include "app/program.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

struct LaunchFixture {
    test::TempDir dir;
    test::ScriptedPlatform platform;
    std::unique_ptr<Program> program;
    App* app = nullptr;
    std::atomic<Clock::rep> started_at{0};

    // With a controller map, a launch also writes the game's mapper file.
    explicit LaunchFixture(bool with_controller_map = false) {
        const Paths paths = make_paths(dir.path(), dir.path());
        test::write_file(paths.GAMES_DIR / "doom" / "DOOM.EXE", "MZ");
        Json e = Json::object();
        e["id"] = "doom";
        e["name"] = "Doom";
        e["archive_name"] = "doom.zip";
        e["extracted_path"] = (paths.GAMES_DIR / "doom").string();
        e["exe_path"] = "DOOM.EXE";
        if (with_controller_map) {
            e["controller_map"] = Json::parse(R"({"ls_up":"key_up","ls_down":"key_down","btn_a":"key_lctrl",
                "btn_b":"key_space","btn_x":"key_lshift","btn_y":"key_tab","btn_start":"key_enter",
                "btn_select":"key_escape"})");
        }
        test::write_file(paths.LIBRARY_FILE, "[" + e.dump() + "]");
        // The worker hands the command to the process start here; the
        // emulator itself is /bin/true.
        platform.emulator = [this](const std::vector<std::string>&) {
            started_at = Clock::now().time_since_epoch().count();
            return run_process({"/bin/true"}, ProcessIo::Inherit);
        };
        program = std::make_unique<Program>(paths, platform);
        app = program->window.get();
        program->emulators = {EmulatorLocation{"dosbox", {}}};
        // Which DOSBox is in use is learnt once per program run, before the
        // first launch's hand-over; it is not part of what is measured.
        program->emulator_runs->flavor(program->emulators.front());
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
    test::wait_until([&] { return f.platform.workers_finished() == runs; }, 120000);
}
BENCHMARK(LaunchClickReturns)->Unit(benchmark::kMicrosecond);

void ClickToEmulatorStarted(benchmark::State& state) {
    LaunchFixture f(state.range(0) != 0);
    int runs = 0;
    for (auto _ : state) {
        const auto clicked = Clock::now();
        f.app->btn_launch->click();
        ++runs;
        while (f.platform.workers_finished() < runs) {
        }
        state.SetIterationTime(
            std::chrono::duration<double>(Clock::time_point(Clock::duration(f.started_at.load())) - clicked).count());
    }
}
// 0: the run's configuration file only; 1: with the game's mapper file too.
BENCHMARK(ClickToEmulatorStarted)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
