// Unpacking a 200 MB game of 2,000 files from a ZIP and from a tar.xz:
// extract_archive against `bsdtar -xf` on the same archive, in the same run.
//
// The content is generated (text-like, about 3:1 under deflate) and packed
// once per run into a temporary folder. Each iteration unpacks the archive
// with both, one after the other in alternating order, each into a fresh
// empty folder on the same file system, after a sync so that neither pays
// for the other's write-back. Reported per archive: the median time of each
// and ratio = ours / bsdtar (medians).
#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/paths.h"
#include "common/process.h"
#include "import/extract.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int FILE_COUNT = 2000;
constexpr int FOLDER_COUNT = 40;
constexpr size_t TOTAL_BYTES = 200u * 1000 * 1000;

// xorshift64*: the same bytes on every run.
class Random {
public:
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Words from a fixed random vocabulary, the common ones far more often,
// with numbers mixed in: compresses like game data files and text do, not
// like runs of one byte.
class ContentMaker {
public:
    ContentMaker() {
        for (int i = 0; i < 4096; ++i) {
            std::string word;
            const uint32_t length = 2 + rng_.below(9);
            for (uint32_t c = 0; c < length; ++c) {
                word += static_cast<char>('a' + rng_.below(26));
            }
            words_.push_back(word);
        }
    }

    std::string make(size_t size) {
        std::string out;
        out.reserve(size + 16);
        while (out.size() < size) {
            const uint32_t pick = rng_.below(4096);
            const uint32_t skewed = (pick * pick) / 4096;  // small indices much more likely
            out += words_[skewed];
            const uint32_t r = rng_.below(16);
            if (r == 0) {
                out += std::to_string(rng_.next() % 100000);
            }
            out += r == 1 ? '\n' : ' ';
        }
        out.resize(size);
        return out;
    }

private:
    Random rng_;
    std::vector<std::string> words_;
};

void check(archive* a, int rc) {
    if (rc < ARCHIVE_WARN) {
        throw std::runtime_error(std::string("archive writer: ") + archive_error_string(a));
    }
}

struct Archives {
    tavrin::test::TempDir dir;
    const fs::path& folder = dir.path();
    fs::path zip;
    fs::path tar_xz;

    Archives() {
        zip = folder / "game.zip";
        tar_xz = folder / "game.tar.xz";
        const Clock::time_point start = Clock::now();
        write(zip, false);
        const Clock::time_point zip_done = Clock::now();
        write(tar_xz, true);
        const std::chrono::duration<double> zip_s = zip_done - start;
        const std::chrono::duration<double> xz_s = Clock::now() - zip_done;
        std::fprintf(stderr, "packed the ZIP in %.1f s and the tar.xz in %.1f s\n", zip_s.count(), xz_s.count());
    }

    // Sizes vary from 0.2x to 1.8x of the mean; the same content in both.
    static void write(const fs::path& file, bool tar_xz) {
        std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
        archive* w = a.get();
        if (tar_xz) {
            check(w, archive_write_set_format_pax_restricted(w));
            check(w, archive_write_add_filter_xz(w));
            // A light preset and every core, only to build the archive in
            // seconds rather than minutes; both sides decode the same stream.
            const std::string threads = std::to_string(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
            check(w, archive_write_set_filter_option(w, "xz", "compression-level", "1"));
            check(w, archive_write_set_filter_option(w, "xz", "threads", threads.c_str()));
        } else {
            check(w, archive_write_set_format_zip(w));
        }
        check(w, archive_write_open_filename(w, file.c_str()));
        ContentMaker maker;
        Random sizes;
        const size_t mean = TOTAL_BYTES / FILE_COUNT;
        for (int i = 0; i < FILE_COUNT; ++i) {
            const size_t size = mean / 5 + sizes.below(static_cast<uint32_t>(mean * 8 / 5));
            const std::string data = maker.make(size);
            const std::string name =
                "GAME/DATA" + std::to_string(i % FOLDER_COUNT) + "/FILE" + std::to_string(i) + ".DAT";
            std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
            archive_entry_set_pathname(e.get(), name.c_str());
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_perm(e.get(), 0644);
            archive_entry_set_mtime(e.get(), 1700000000, 0);
            archive_entry_set_size(e.get(), static_cast<la_int64_t>(data.size()));
            check(w, archive_write_header(w, e.get()));
            if (archive_write_data(w, data.data(), data.size()) < 0) {
                check(w, ARCHIVE_FATAL);
            }
        }
        check(w, archive_write_close(w));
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
