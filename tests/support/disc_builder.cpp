#include "support/disc_builder.h"

#include <array>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace tavrin::test {

namespace fs = std::filesystem;

void make_iso(const fs::path& content, const fs::path& iso, const std::string& options) {
    fs::create_directories(iso.parent_path());
    const std::string command = "genisoimage -quiet " + options + " -o " + shell_quote(iso.string()) + " " +
                                shell_quote(content.string()) + " 2>&1";
    if (shell(command) != 0) {
        throw std::runtime_error("genisoimage failed: " + command);
    }
}

void make_tree(const fs::path& root, const std::vector<std::string>& files) {
    fs::create_directories(root);
    for (const std::string& f : files) {
        write_file(root / f, "data of " + f);
    }
}

void write_raw_bin(const fs::path& iso, const fs::path& bin) {
    constexpr size_t BLOCK = 2048;
    constexpr size_t RAW = 2352;
    std::ifstream in(iso, std::ios::binary);
    std::ofstream out(bin, std::ios::binary | std::ios::trunc);
    std::array<char, BLOCK> data{};
    const auto bcd = [](unsigned v) { return static_cast<char>((v / 10) << 4 | (v % 10)); };
    for (unsigned lba = 0; in.read(data.data(), BLOCK); ++lba) {
        std::array<char, RAW> sector{};
        for (size_t i = 1; i <= 10; ++i) {
            sector[i] = static_cast<char>(0xff);
        }
        const unsigned frames = lba + 150;  // sector addresses start two seconds in
        sector[12] = bcd(frames / (75 * 60));
        sector[13] = bcd(frames / 75 % 60);
        sector[14] = bcd(frames % 75);
        sector[15] = 1;  // mode 1
        std::copy(data.begin(), data.end(), sector.begin() + 16);
        out.write(sector.data(), RAW);
    }
    if (!out) {
        throw std::runtime_error("cannot write " + bin.string());
    }
}

}  // namespace tavrin::test
