// A program killed while a game runs leaves its run's files; the next start
// removes them, and leaves alone what a live run still holds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "launch/emulator_run.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(folder, ec)) {
        files.push_back(f.path());
    }
    return files;
}

// A child process in the middle of a run with a mapper file, the run's
// configuration written. It tells the parent through `ready` and then waits
// to be killed.
pid_t child_during_a_run(const RunPlaces& places, int ready) {
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    EmulatorRuns runs;
    const Json entry{{"id", "pad"}, {"controller_map", {{"btn_a", "key_lctrl"}}}};
    run_emulator(
        runs, {"dosbox", {}}, {"dosbox", "-conf", "x.conf"}, entry, places,
        [&](const std::vector<std::string>&) {
            const char c = 'r';
            (void)!::write(ready, &c, 1);
            for (;;) {
                ::pause();
            }
            return ProcessResult{};
        },
        [](const ProcessResult&) {});
    ::_exit(0);
}

TEST(LeftBehindRuns, KilledDuringARunTheNextStartRemovesItsFiles) {
    TempDir dir;
    const RunPlaces places{dir / "controller_maps", dir / "mapperfiles", dir / "runs"};
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = child_during_a_run(places, ready[1]);
    ASSERT_GT(child, 0);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    const std::vector<fs::path> during = files_in(places.runs_dir);
    ASSERT_EQ(during.size(), 1u) << "the run's configuration";
    EXPECT_NE(read_file(during[0]).find("mapperfile=" + (places.controller_maps_dir / "pad.map").string()),
              std::string::npos);
    // Another start while the run lives leaves it alone.
    clean_up_left_behind_runs(places.runs_dir);
    EXPECT_EQ(files_in(places.runs_dir), during);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(files_in(places.runs_dir), during) << "a killed program cleans up nothing";

    clean_up_left_behind_runs(places.runs_dir);
    EXPECT_TRUE(files_in(places.runs_dir).empty());
}

// Earlier versions kept the state of DOSBox's default mapper file, named by
// a path relative to the folder they were started from, in the runs' folder.
// The next start removes those files and touches no file they name.
TEST(LeftBehindRuns, SavedMapperStatesOfEarlierVersionsAreRemovedAndNotActedOn) {
    TempDir dir;
    const fs::path def = dir / "DOSBox" / "mapper-sdl2-0.82.2.map";
    write_file(def, "mine\n");
    const fs::path runs_dir = dir / "runs";
    write_file(runs_dir / "mapper-abcdef.saved", "text\n" + def.string() + "\nold bindings\n");
    write_file(runs_dir / "mapper-ghijkl.saved", "none\n" + def.string() + "\n");
    write_file(runs_dir / "run-mnopqr.conf", "[dosbox]\n");
    clean_up_left_behind_runs(runs_dir);
    EXPECT_TRUE(files_in(runs_dir).empty());
    EXPECT_EQ(read_file(def), "mine\n");
}

}  // namespace
}  // namespace tavrin
