/*
 * Gives the fuzz targets files in a folder named after the process id, a way to split their input,
 * and a stop that reports on stderr. Failing to create the folder or write a file also aborts the
 * run.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tavrin::fuzz {

namespace fs = std::filesystem;

namespace {

class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
        path_ = base / ("tavrin-fuzz-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id must go first: create_directories
        // returns false for one that exists, which counts as failure below.
        fs::remove_all(path_, ec);
        if (!fs::create_directories(path_, ec)) {
            std::fprintf(stderr, "cannot create the scratch folder %s\n", path_.c_str());
            std::abort();
        }
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

const fs::path& scratch_dir() {
    static const ScratchDir dir;
    return dir.path();
}

void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still reaches the check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::abort();
    }
}

std::pair<std::string_view, std::string_view> split_at(std::string_view text, char separator) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        return {text, {}};
    }
    // Splits at the first separator only: "a,b,c" at ',' gives "a" and "b,c". Both parts point
    // into text's bytes, which must outlive them.
    return {text.substr(0, at), text.substr(at + 1)};
}

void broken(const char* promise) {
    std::fprintf(stderr, "==%d== broken promise: %s\n", static_cast<int>(::getpid()), promise);
    std::abort();
}

}  // namespace tavrin::fuzz
