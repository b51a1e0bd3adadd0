/*
 * Builds a large game archive of about 200 MB, as tar.xz or zip, from generated content. One
 * generator supplies the file sizes and another, inside the content maker, the text, both from a
 * constant seed, so names, sizes and contents repeat from run to run. The caller's extra files
 * come first.
 */
#include "support/big_game_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tavrin::test {

namespace fs = std::filesystem;

namespace {

// These give 50 files per folder and a mean of 100,000 bytes per file.
constexpr int FILE_COUNT = 2000;
constexpr int FOLDER_COUNT = 40;
constexpr size_t TOTAL_BYTES = 200u * 1000 * 1000;

// xorshift64*: the same bytes on every run.
class Random {
public:
    // The state must not be zero, or the shifts would keep it zero for good.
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
            // Gives words of 2 to 10 letters.
            const uint32_t length = 2 + rng_.below(9);
            for (uint32_t c = 0; c < length; ++c) {
                word += static_cast<char>('a' + rng_.below(26));
            }
            words_.push_back(word);
        }
    }

    std::string make(size_t size) {
        std::string out;
        // One round adds at most 16 characters, a word of 10, a number of 5 digits and a
        // separator, so the text does not outgrow the reservation.
        out.reserve(size + 16);
        while (out.size() < size) {
            const uint32_t pick = rng_.below(4096);
            // Squaring favours low indices: a pick of 2048 gives 1024, so half the picks land in
            // the first quarter. The largest, 4095, gives 4093, and its square still fits 32 bits.
            const uint32_t skewed = (pick * pick) / 4096;  // small indices much more likely
            out += words_[skewed];
            const uint32_t r = rng_.below(16);
            if (r == 0) {
                out += std::to_string(rng_.next() % 100000);
            }
            out += r == 1 ? '\n' : ' ';
        }
        // Cuts off the overshoot, perhaps in the middle of a word.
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

void add_file(archive* w, const std::string& name, const std::string& data) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), name.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_mtime(e.get(), 1700000000, 0);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(data.size()));
    check(w, archive_write_header(w, e.get()));
    if (!data.empty() && archive_write_data(w, data.data(), data.size()) < 0) {
        check(w, ARCHIVE_FATAL);
    }
}

}  // namespace

void write_big_game_archive(const fs::path& file, BigArchiveFormat format,
                            const std::vector<std::pair<std::string, std::string>>& extra) {
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    archive* w = a.get();
    if (format == BigArchiveFormat::TarXz) {
        check(w, archive_write_set_format_pax_restricted(w));
        check(w, archive_write_add_filter_xz(w));
        // A light preset and every core, only to build the archive in
        // seconds rather than minutes; every reader decodes the same stream.
        const std::string threads = std::to_string(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
        // The options name the xz filter, so it has to be added first. At least one thread is
        // asked for, even where sysconf returns -1.
        check(w, archive_write_set_filter_option(w, "xz", "compression-level", "1"));
        check(w, archive_write_set_filter_option(w, "xz", "threads", threads.c_str()));
    } else {
        check(w, archive_write_set_format_zip(w));
    }
    check(w, archive_write_open_filename(w, file.c_str()));
    for (const auto& [name, data] : extra) {
        add_file(w, name, data);
    }
    ContentMaker maker;
    Random sizes;
    const size_t mean = TOTAL_BYTES / FILE_COUNT;
    for (int i = 0; i < FILE_COUNT; ++i) {
        // Sizes run from 20,000 to 179,999 bytes and average near the mean, so the total comes
        // close to 200 MB without hitting it exactly.
        const size_t size = mean / 5 + sizes.below(static_cast<uint32_t>(mean * 8 / 5));
        add_file(w, "GAME/DATA" + std::to_string(i % FOLDER_COUNT) + "/FILE" + std::to_string(i) + ".DAT",
                 maker.make(size));
    }
    check(w, archive_write_close(w));
}

}  // namespace tavrin::test
