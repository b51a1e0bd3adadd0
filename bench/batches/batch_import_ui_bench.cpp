// A batch of archives of about 2 MB each imported through the main window,
// against importing them one after the other with outside tools in the same
// run: a loop of `bsdtar -xf` plus `tavrin_inspect lookup` per archive (the
// yardstick of the single archive import). While the batch runs, keys are
// typed into the search box, each timed until the list has repainted; and
// the program's peak memory during the batch is set against its size when
// idle before it. Between keys the window's thread waits in its event loop
// as it does for a user, so the test's typing takes no core from the batch.
//
// BM_BatchAgainstOneByOne runs both on the machine as it is, in alternating
// order, into fresh folders after a sync. Reported: batch_s, tools_s,
// ratio = batch / tools (medians), peak_above_idle_mb, saves (the most of
// one batch; the library file's saves are counted by watching it, as each
// save puts a new file in its place) and saves_per_game.
//
// BM_KeysDuringLoadedBatch types the keys while TAVRIN_BENCH_SPINNERS (2
// unless set) programs that only spin keep the processor's cores busy at the
// window's own priority: the keys are timed on a loaded machine. Reported:
// key_p95_ms, key_max_ms, idle_key_p95_ms (the same keys typed before the
// batch, with nothing spinning) and loaded_batch_s.
//
// TAVRIN_BATCH_ARCHIVES sets how many archives (100 unless set).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/program.h"
#include "common/game_values.h"
#include "common/process.h"
#include "support/archive_builder.h"
#include "support/exodos_generator.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrin;
using Clock = std::chrono::steady_clock;

int spinner_count() {
    const char* set = std::getenv("TAVRIN_BENCH_SPINNERS");
    return set != nullptr ? std::atoi(set) : 2;
}

// Programs that only spin while it lives.
class Spinners {
public:
    explicit Spinners(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                for (;;) {
                    asm volatile("");  // a loop the compiler keeps
                }
            }
            pids_.push_back(pid);
        }
    }
    ~Spinners() {
        for (const pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

private:
    std::vector<pid_t> pids_;
};

// Counts the saves of a file that is saved by putting a new file in its place.
class SaveWatch {
public:
    explicit SaveWatch(fs::path file) : file_(std::move(file)) {}
    void look() {
        struct stat st {};
        if (::stat(file_.c_str(), &st) == 0 && (st.st_ino != inode_ || st.st_mtim.tv_nsec != mtime_ns_)) {
            inode_ = st.st_ino;
            mtime_ns_ = st.st_mtim.tv_nsec;
            ++saves;
        }
    }
    int saves = 0;

private:
    fs::path file_;
    ino_t inode_ = 0;
    long mtime_ns_ = -1;
};

size_t archive_count() {
    const char* set = std::getenv("TAVRIN_BATCH_ARCHIVES");
    return set != nullptr ? std::max<size_t>(2, std::strtoul(set, nullptr, 10)) : 100;
}

// About 2 MB that does not compress, in a few files.
std::vector<test::Member> game_members(size_t index) {
    std::vector<test::Member> members;
    uint32_t state = static_cast<uint32_t>(index) * 2654435761u + 1;
    for (int part = 0; part < 8; ++part) {
        std::string data(256 * 1024, '\0');
        for (char& c : data) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        members.push_back(test::file_member("GAME/DATA" + std::to_string(part) + ".BIN", std::move(data)));
    }
    members.push_back(test::file_member("GAME/GAME.EXE", "MZ"));
    return members;
}

struct Inputs {
    test::TempDir dir;
    Paths paths = make_paths(dir.path(), dir.path());
    std::vector<fs::path> archives;

    Inputs() {
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < archive_count(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "game_%03zu.zip", i);
            archives.push_back(dir / "archives" / name);
            fs::create_directories(archives.back().parent_path());
            test::write_archive(archives.back(), test::ArchiveKind::Zip, game_members(i));
        }
        test::write_file(paths.EXODOS_FILE, test::generate_exodos_database());
        const std::chrono::duration<double> took = Clock::now() - start;
        std::fprintf(stderr, "packed %zu archives of %.1f MB in %.1f s\n", archives.size(),
                     static_cast<double>(fs::file_size(archives.front())) / 1e6, took.count());
    }
};

const Inputs& inputs() {
    static const Inputs instance;
    return instance;
}

long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return 0;
}

void fresh(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    ::sync();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double median(const std::vector<double>& v) { return percentile(v, 0.5); }

// Quits its event loop when the list's viewport has painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    QEventLoop* waiting = nullptr;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
            if (waiting != nullptr) {
                waiting->quit();
            }
        }
        return false;
    }
};

// Runs the event loop for about `pause`, or until `stop` holds, looking
// every few milliseconds; `between` runs at each look.
void wait_in_event_loop(std::chrono::milliseconds pause, const std::function<bool()>& stop,
                        const std::function<void()>& between) {
    const Clock::time_point end = Clock::now() + pause;
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        between();
        if (stop() || Clock::now() >= end) {
            loop.quit();
        }
    });
    look.start();
    loop.exec();
}

struct BatchRun {
    double seconds = 0;
    std::vector<double> key_ms;
    std::vector<double> idle_key_ms;  // the same keys before the batch, the yardstick of key_ms
    double peak_above_idle_mb = 0;
    int saves = 0;
};

// Types one key (G, then Backspace, alternately) after a pause of about 50 ms,
// as a typist would, and gives the milliseconds until the list has
// repainted; nothing when `stop` holds first. `between` runs during the pause.
std::optional<double> timed_key(App& app, PaintWatch& watch, bool& typed, const std::function<bool()>& stop,
                                const std::function<void()>& between = [] {}) {
    wait_in_event_loop(std::chrono::milliseconds(50), stop, between);
    if (stop()) {
        return std::nullopt;
    }
    watch.painted = false;
    const Clock::time_point key = Clock::now();
    QTest::keyClick(app.search_box, typed ? Qt::Key_Backspace : Qt::Key_G);
    typed = !typed;
    if (!watch.painted) {
        QEventLoop loop;
        watch.waiting = &loop;
        loop.exec();
        watch.waiting = nullptr;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - key).count();
}

BatchRun batch_once(int spinner_count) {
    const Inputs& in = inputs();
    fresh(in.paths.GAMES_DIR);
    fs::remove(in.paths.LIBRARY_FILE);
    test::ScriptedPlatform platform;
    Program program(in.paths, platform);
    App& app = *program.window;
    app.root()->show();
    QCoreApplication::processEvents();
    PaintWatch watch;
    app.listbox->viewport()->installEventFilter(&watch);

    BatchRun run;
    app.search_box->setFocus();
    bool typed = false;
    for (int i = 0; i < 20; ++i) {
        run.idle_key_ms.push_back(*timed_key(app, watch, typed, [] { return false; }));
    }

    const long idle_kb = status_kb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak counts from here
    platform.answers.push_back(ui::Answer::Yes);
    platform.chosen_file_sets.push_back(in.archives);
    const auto report_shown = [&] { return !platform.messages.empty() && platform.messages.back().kind == "report"; };
    SaveWatch saves(in.paths.LIBRARY_FILE);
    const Spinners spinners(spinner_count);
    const Clock::time_point start = Clock::now();
    app.btn_add_zip->click();
    app.search_box->setFocus();
    while (const std::optional<double> ms = timed_key(app, watch, typed, report_shown, [&] { saves.look(); })) {
        run.key_ms.push_back(*ms);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    saves.look();
    run.saves = saves.saves;
    run.peak_above_idle_mb = static_cast<double>(status_kb("VmHWM:") - idle_kb) / 1024.0;
    const auto& report = platform.messages.back();
    if (!report.text.startsWith(QStringLiteral("Games added: %1\n").arg(in.archives.size()))) {
        throw std::runtime_error("the batch did not add every game: " + report.text.toStdString());
    }
    app.listbox->viewport()->removeEventFilter(&watch);
    return run;
}

double tools_once() {
    const Inputs& in = inputs();
    const fs::path dest = in.dir / "bsdtar";
    fresh(dest);
    const Clock::time_point start = Clock::now();
    for (const fs::path& archive : in.archives) {
        const std::string stem = archive.stem().string();
        fs::create_directories(dest / stem);
        const ProcessResult unpack =
            run_process({"bsdtar", "-xf", archive.string(), "-C", (dest / stem).string()}, ProcessIo::Capture);
        const ProcessResult lookup = run_process(
            {TAVRIN_INSPECT, "lookup", display_name_from_folder(stem), "--db", in.paths.EXODOS_FILE.string()},
            ProcessIo::Capture);
        if (!unpack.succeeded() || !lookup.succeeded()) {
            throw std::runtime_error("bsdtar or tavrin_inspect failed: " + unpack.err + lookup.err);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_BatchAgainstOneByOne(benchmark::State& state) {
    inputs();
    std::vector<double> ours;
    std::vector<double> tools;
    double peak = 0;
    int saves = 0;
    for (auto _ : state) {
        BatchRun run;
        if (ours.size() % 2 == 0) {
            run = batch_once(0);
            tools.push_back(tools_once());
        } else {
            tools.push_back(tools_once());
            run = batch_once(0);
        }
        ours.push_back(run.seconds);
        peak = std::max(peak, run.peak_above_idle_mb);
        saves = std::max(saves, run.saves);
        state.SetIterationTime(run.seconds);
    }
    state.counters["archives"] = static_cast<double>(inputs().archives.size());
    state.counters["batch_s"] = median(ours);
    state.counters["tools_s"] = median(tools);
    state.counters["ratio"] = median(ours) / median(tools);
    state.counters["peak_above_idle_mb"] = peak;
    state.counters["saves"] = saves;
    state.counters["saves_per_game"] = saves / static_cast<double>(inputs().archives.size());
}
BENCHMARK(BM_BatchAgainstOneByOne)->UseManualTime()->Iterations(4)->Unit(benchmark::kSecond);

void BM_KeysDuringLoadedBatch(benchmark::State& state) {
    inputs();
    std::vector<double> seconds;
    std::vector<double> keys;
    std::vector<double> idle_keys;
    for (auto _ : state) {
        const BatchRun run = batch_once(spinner_count());
        seconds.push_back(run.seconds);
        keys.insert(keys.end(), run.key_ms.begin(), run.key_ms.end());
        idle_keys.insert(idle_keys.end(), run.idle_key_ms.begin(), run.idle_key_ms.end());
        state.SetIterationTime(run.seconds);
    }
    state.counters["loaded_batch_s"] = median(seconds);
    state.counters["keys"] = static_cast<double>(keys.size());
    state.counters["key_p95_ms"] = percentile(keys, 0.95);
    state.counters["key_max_ms"] = percentile(keys, 1.0);
    state.counters["idle_key_p95_ms"] = percentile(idle_keys, 0.95);
    state.counters["spinners"] = spinner_count();
}
BENCHMARK(BM_KeysDuringLoadedBatch)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
