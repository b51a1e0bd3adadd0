// Start-up of the main window over a large library, against an empty one,
// and one save of that library.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "app/program.h"
#include "common/paths.h"
#include "common/process.h"
#include "library/library_file.h"
#include "support/process_run.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "ui/style.h"

namespace {

using namespace tavrin;

Library make_library(int count) {
    Library lib;
    for (int i = 0; i < count; ++i) {
        const std::string id = "game" + std::to_string(i);
        Json e = Json::object();
        e["id"] = id;
        e["name"] = "Game Number " + std::to_string(i) + " \u00e9dition";
        e["archive_name"] = id + ".zip";
        e["extracted_path"] = "/home/user/tavrin/games/" + id;
        e["exe_path"] = "BIN/" + id + ".EXE";
        e["date_added"] = "2026-12-16";
        e["cycles"] = "max limit 35000";
        e["memsize"] = 16;
        e["xms"] = true;
        e["ems"] = false;
        lib.push_back(make_entry(std::move(e)));
    }
    return lib;
}

// One fresh process per iteration, started through peak_rss: besides the
// wall time, the process's own processor time (cpu_ms) and the most memory
// it held (peak_MB), each per start. Compare with the yardstick's in the
// same run, on a shared machine with --benchmark_repetitions=12
// --benchmark_enable_random_interleaving=true.
void measure_starts(benchmark::State& state, const std::vector<std::string>& command) {
    const double cpu_before = bench::children_cpu_ms();
    double peak_kb = 0;
    for (auto _ : state) {
        const std::optional<long> peak = bench::run_for_peak_kb(PEAK_RSS, command);
        if (!peak) {
            state.SkipWithError("the window did not come up with its list");
            return;
        }
        peak_kb += static_cast<double>(*peak);
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(bench::children_cpu_ms() - cpu_before, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = benchmark::Counter(peak_kb / 1024, benchmark::Counter::kAvgIterations);
}

// The program's start-up as a user meets it: a fresh process brings up Qt,
// builds the main window over the library and shows it filled.
void StartUp(benchmark::State& state) {
    test::TempDir dir;
    const Paths paths = make_paths(dir.path(), dir.path());
    if (state.range(0) > 0) {
        write_library_file(paths.LIBRARY_FILE, make_library(static_cast<int>(state.range(0))));
    }
    measure_starts(state, {WINDOW_START, dir.path().string(), std::to_string(state.range(0))});
}
BENCHMARK(StartUp)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: a bare Qt Widgets window with a list of as many rows,
// shown once.
void BareWindow(benchmark::State& state) { measure_starts(state, {BARE_WINDOW, std::to_string(state.range(0))}); }
BENCHMARK(BareWindow)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program itself, as a user starts it, against the bare window, both
// measured alike through until_idle: a fresh process until it has shown its
// window and settled (for the program, once its hand-over socket is open),
// its own processor time (cpu_ms) and the most memory it held (peak_MB).
void measure_settled(benchmark::State& state, std::vector<std::string> command,
                     const std::filesystem::path& socket = {}) {
    if (!socket.empty()) {
        command.insert(command.begin(), {"--after", socket.string()});
    }
    command.insert(command.begin(), UNTIL_IDLE);
    double cpu_ms = 0;
    double peak_kb = 0;
    for (auto _ : state) {
        // A socket left by the previous run must not count as this one's.
        std::filesystem::remove(socket);
        const ProcessResult run = run_process(command, ProcessIo::Capture);
        double cpu = 0;
        long peak = 0;
        if (!run.succeeded() || std::sscanf(run.out.c_str(), "%lf %ld", &cpu, &peak) != 2) {
            state.SkipWithError("the program did not settle");
            return;
        }
        cpu_ms += cpu;
        peak_kb += static_cast<double>(peak);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = benchmark::Counter(peak_kb / 1024, benchmark::Counter::kAvgIterations);
}

// The folder build of the program, copied with its assets into a folder of
// its own, where it keeps its library.
void ProgramStart(benchmark::State& state) {
    test::TempDir dir;
    const std::filesystem::path program_dir = std::filesystem::path(TAVRIN_LINUX).parent_path();
    for (const char* name : {"tavrin_linux", "logo.png", "icon.ico", "dosbox.conf"}) {
        std::filesystem::copy_file(program_dir / name, dir / name);
    }
    const Paths paths = make_paths(dir.path(), dir.path());
    if (state.range(0) > 0) {
        write_library_file(paths.LIBRARY_FILE, make_library(static_cast<int>(state.range(0))));
    }
    measure_settled(state, {(dir / "tavrin_linux").string()}, window_socket_path(paths));
}
BENCHMARK(ProgramStart)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareWindowSettled(benchmark::State& state) {
    measure_settled(state, {BARE_WINDOW, std::to_string(state.range(0))});
}
BENCHMARK(BareWindowSettled)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadLibraryFile(benchmark::State& state) {
    test::TempDir dir;
    write_library_file(dir / "library.json", make_library(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_library_file(dir / "library.json"));
    }
}
BENCHMARK(LoadLibraryFile)->Arg(5000)->Unit(benchmark::kMillisecond);

void RefreshList(benchmark::State& state) {
    test::TempDir dir;
    const Paths paths = make_paths(dir.path(), dir.path());
    write_library_file(paths.LIBRARY_FILE, make_library(static_cast<int>(state.range(0))));
    test::ScriptedPlatform platform;
    Program program(paths, platform);
    App& app = *program.window;
    app.root()->show();
    for (auto _ : state) {
        app.refresh_list();
        QApplication::processEvents();
    }
}
BENCHMARK(RefreshList)->Arg(5000)->Unit(benchmark::kMillisecond);

void SaveLibrary(benchmark::State& state) {
    test::TempDir dir;
    const Library lib = make_library(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(write_library_file(dir / "library.json", lib));
    }
}
BENCHMARK(SaveLibrary)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    using namespace tavrin;
    // Offscreen unless a display is named (QT_QPA_PLATFORM=xcb under Xvfb
    // measures start-up as a user sees it).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ui::install_app_style(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
