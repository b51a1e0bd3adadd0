// detect_exe over a large game folder, against `find` listing the same tree
// in the same run. Prints the ratio of the two at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "detection/exe_detection.h"
#include "support/temp_dir.h"

// Builds one generated folder tree on disk and times two walks over it in the same program run:
// detect_exe called directly, and `find` spawned as a child. Both benchmarks take the tree from a
// function-local static, which main touches first so that building it falls outside the timings.
// The reporter notes the times as results arrive, and main prints their ratio once the runs are
// over.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int TOP_FOLDERS = 20;
constexpr int MIDDLE_FOLDERS = 9;     // per top folder
constexpr int LEAF_FOLDERS = 10;      // per middle folder: 2,000 folders in all
constexpr int FILES_PER_FOLDER = 10;  // 20,000 files
constexpr int CANDIDATE_EVERY = 64;   // about 300 candidates
constexpr int LINK_EVERY = 40;        // of the candidates, a few are links

// The generated game folder, removed when the program ends.
class GameTree {
public:
    GameTree() {
        root_ = base_ / "bigame";
        int file_number = 0;
        int candidate_number = 0;
        // Both counters run on from folder to folder, so candidates are spread over the whole
        // tree: files 0, 64, 128 and so on, 313 of the 20,000. With ten files to a folder, none
        // gets more than one.
        const auto fill = [&](const fs::path& folder) {
            fs::create_directories(folder);
            for (int i = 0; i < FILES_PER_FOLDER; ++i, ++file_number) {
                if (file_number % CANDIDATE_EVERY != 0) {
                    std::ofstream(folder / ("DATA" + std::to_string(i) + ".DAT")) << "x";
                    continue;
                }
                // The extension is picked before the counter goes up: the first candidate is a
                // .bat, the second an .EXE. The 40th has 39 here and 40 in the test below, so the
                // links, 7 in all, have .EXE names.
                const std::string name = "PROG" + std::to_string(i) + (candidate_number % 2 ? ".EXE" : ".bat");
                if (++candidate_number % LINK_EVERY == 0) {
                    fs::create_symlink(root_ / "BIGAME.EXE", folder / name);
                } else {
                    std::ofstream(folder / name) << "MZ";
                }
            }
        };
        fs::create_directories(root_);
        std::ofstream(root_ / "BIGAME.EXE") << "MZ";
        for (int a = 0; a < TOP_FOLDERS; ++a) {
            const fs::path top = root_ / ("DIR" + std::to_string(a));
            fill(top);
            for (int b = 0; b < MIDDLE_FOLDERS; ++b) {
                const fs::path mid = top / ("SUB" + std::to_string(b));
                fill(mid);
                for (int c = 0; c < LEAF_FOLDERS; ++c) {
                    fill(mid / ("LEAF" + std::to_string(c)));
                }
            }
        }
    }
    GameTree(const GameTree&) = delete;
    GameTree& operator=(const GameTree&) = delete;

    const fs::path& root() const { return root_; }

private:
    tavrin::test::TempDir base_;
    fs::path root_;
};

const GameTree& tree() {
    static const GameTree instance;
    return instance;
}

void BM_DetectExe(benchmark::State& state) {
    const fs::path& root = tree().root();
    size_t candidates = 0;
    for (auto _ : state) {
        const tavrin::ExeDetection detection = tavrin::detect_exe(root, "bigame");
        candidates = detection.candidates.size();
        benchmark::DoNotOptimize(detection);
    }
    state.counters["candidates"] = static_cast<double>(candidates);
}
// Wall time, as for `find`, whose work is done in a child process and would not show in this
// process's CPU time.
BENCHMARK(BM_DetectExe)->Unit(benchmark::kMillisecond)->UseRealTime();

// `find DIR` with its listing sent to /dev/null, as a child process.
void BM_FindListing(benchmark::State& state) {
    const std::string root = tree().root().string();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("find"), const_cast<char*>(root.c_str()), nullptr};
        pid_t pid = 0;
        const int error = posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // posix_spawnp returns its error, and pid is then not usable. Testing that first keeps
        // waitpid from being called with 0, which would wait for any child in the process group.
        if (error != 0 || ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("find failed");
            return;
        }
    }
}
BENCHMARK(BM_FindListing)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time per iteration so the two can be compared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows such as mean and median are left out, as are failed runs. With
            // repetitions, the last one overwrites those before it.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The bare function name, without suffixes such as /real_time, is what print_ratio
                // looks up. The time is in the benchmark's own unit, milliseconds for both, so the
                // units cancel in the ratio.
                times_ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_ratio() const {
        const auto detect = times_ms_.find("BM_DetectExe");
        const auto find = times_ms_.find("BM_FindListing");
        // Nothing is printed when a filter left out one of the two or its runs failed.
        if (detect != times_ms_.end() && find != times_ms_.end() && find->second > 0) {
            std::cout << "detect_exe / find: " << detect->second / find->second << '\n';
        }
    }

private:
    std::map<std::string, double> times_ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tree();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio();
    benchmark::Shutdown();
    return 0;
}
