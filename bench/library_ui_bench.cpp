// Start-up of the main window over a large library, against an empty one,
// and one save of that library.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "app/style.h"
#include "library/library_file.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrin;

// Times opening the main window on a library file and writing such a file, both with the same
// generated entries. StartUp writes its file once, then builds, shows and destroys a whole window
// in each iteration; SaveLibrary keeps the entries in memory and writes them each time.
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

void StartUp(benchmark::State& state) {
    test::TempDir dir;
    const Paths paths = make_paths(dir.path(), dir.path());
    // For 0 no file is written at all, so the empty case starts without a library file.
    if (state.range(0) > 0) {
        write_library_file(paths.LIBRARY_FILE, make_library(static_cast<int>(state.range(0))));
    }
    test::ScriptedPlatform platform;
    for (auto _ : state) {
        App app(paths, platform);
        app.root()->show();
        // show() only queues part of the work; handling the pending events here brings it into the
        // measured time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(app.library.size());
    }
}
BENCHMARK(StartUp)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

void SaveLibrary(benchmark::State& state) {
    test::TempDir dir;
    const Library lib = make_library(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The path stays the same, so from the second iteration on a file is already there.
        benchmark::DoNotOptimize(write_library_file(dir / "library.json", lib));
    }
}
BENCHMARK(SaveLibrary)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen needs no display. QApplication in turn must exist before StartUp creates widgets.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrin::ui::install_app_style(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
