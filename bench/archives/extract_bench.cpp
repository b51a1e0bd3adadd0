// Unpacking a 200 MB game of 2,000 files from a ZIP and from a tar.xz:
// extract_archive against `bsdtar -xf` on the same archive, in the same run.
//
// The content is generated (text-like, about 3:1 under deflate) and packed
// once per run into a temporary folder. Each iteration unpacks the archive
// with both, one after the other in alternating order, each into a fresh
// empty folder on the same file system, after a sync so that neither pays
// for the other's write-back. Reported per archive: the median time of each
// and ratio = ours / bsdtar (medians).
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/paths.h"
#include "common/process.h"
#include "archives/extract.h"
#include "support/big_game_archive.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Archives {
    tavrin::test::TempDir dir;
    const fs::path& folder = dir.path();
    fs::path zip;
    fs::path tar_xz;

    Archives() {
        zip = folder / "game.zip";
        tar_xz = folder / "game.tar.xz";
        const Clock::time_point start = Clock::now();
        tavrin::test::write_big_game_archive(zip, tavrin::test::BigArchiveFormat::Zip);
        const Clock::time_point zip_done = Clock::now();
        tavrin::test::write_big_game_archive(tar_xz, tavrin::test::BigArchiveFormat::TarXz);
        const std::chrono::duration<double> zip_s = zip_done - start;
        const std::chrono::duration<double> xz_s = Clock::now() - zip_done;
        std::fprintf(stderr, "packed the ZIP in %.1f s and the tar.xz in %.1f s\n", zip_s.count(), xz_s.count());
    }
};

const Archives& archives() {
    static const Archives instance;
    return instance;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds taken by `unpack` into a fresh empty folder.
template <typename Unpack>
double timed_into_fresh_folder(const fs::path& dest, Unpack unpack) {
    std::error_code ec;
    fs::remove_all(dest, ec);
    fs::create_directories(dest);
    ::sync();
    const Clock::time_point start = Clock::now();
    unpack();
    const std::chrono::duration<double> took = Clock::now() - start;
    fs::remove_all(dest, ec);
    return took.count();
}

void bench_unpack(benchmark::State& state, const fs::path& archive_file) {
    const fs::path ours_dest = archives().folder / "ours";
    const fs::path bsdtar_dest = archives().folder / "bsdtar";
    const tavrin::Paths paths = tavrin::make_paths(archives().folder, archives().folder);
    std::vector<double> ours;
    std::vector<double> bsdtar;
    auto run_ours = [&] {
        return timed_into_fresh_folder(ours_dest, [&] { tavrin::extract_archive(archive_file, ours_dest, paths); });
    };
    auto run_bsdtar = [&] {
        return timed_into_fresh_folder(bsdtar_dest, [&] {
            const tavrin::ProcessResult r = tavrin::run_process(
                {"bsdtar", "-xf", archive_file.string(), "-C", bsdtar_dest.string()}, tavrin::ProcessIo::Capture);
            if (!r.succeeded()) {
                throw std::runtime_error("bsdtar failed: " + r.start_error + r.err);
            }
        });
    };
    for (auto _ : state) {
        const bool ours_first = ours.size() % 2 == 0;
        if (ours_first) {
            ours.push_back(run_ours());
            bsdtar.push_back(run_bsdtar());
        } else {
            bsdtar.push_back(run_bsdtar());
            ours.push_back(run_ours());
        }
        state.SetIterationTime(ours.back());
    }
    state.counters["ours_s"] = median(ours);
    state.counters["bsdtar_s"] = median(bsdtar);
    state.counters["ratio"] = median(ours) / median(bsdtar);
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive_file)) / 1e6;
}

void BM_UnpackZip(benchmark::State& state) { bench_unpack(state, archives().zip); }
void BM_UnpackTarXz(benchmark::State& state) { bench_unpack(state, archives().tar_xz); }

BENCHMARK(BM_UnpackZip)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackTarXz)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
