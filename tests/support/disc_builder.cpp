/*
 * Creates disc images and BIN/CUE parts for tests. Ordinary images come from genisoimage and can
 * then be rewrapped as raw sectors. Crafted images skip that tool: directory records are encoded
 * to bytes, packed into 2048-byte blocks and written at chosen block numbers, and finish() adds
 * the volume descriptors and sets the file's length. Since a root folder states its own size, it
 * is laid out once to measure it and again with the real figure.
 */
#include "support/disc_builder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace tavrin::test {

namespace fs = std::filesystem;

void make_iso(const fs::path& content, const fs::path& iso, const std::string& options) {
    fs::create_directories(iso.parent_path());
    // Both paths are quoted for the shell, but `options` goes in bare so that "-R -J" splits into
    // two switches.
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
    // Packs two decimal digits into one byte, so 59 becomes 0x59; it holds for values up to 99.
    const auto bcd = [](unsigned v) { return static_cast<char>((v / 10) << 4 | (v % 10)); };
    // Only full blocks are copied: a shorter read at the end fails the stream and ends the loop.
    for (unsigned lba = 0; in.read(data.data(), BLOCK); ++lba) {
        std::array<char, RAW> sector{};
        // With bytes 0 and 11 left at zero, these ten complete the 12-byte sync pattern.
        for (size_t i = 1; i <= 10; ++i) {
            sector[i] = static_cast<char>(0xff);
        }
        // Block 16, for example, is frame 166 and gets the address 00:02:16.
        const unsigned frames = lba + 150;  // sector addresses start two seconds in
        sector[12] = bcd(frames / (75 * 60));
        sector[13] = bcd(frames / 75 % 60);
        sector[14] = bcd(frames % 75);
        sector[15] = 1;  // mode 1
        // The data follows the 12 sync bytes and the 4-byte header; the last 288 bytes of the
        // sector stay zero.
        std::copy(data.begin(), data.end(), sector.begin() + 16);
        out.write(sector.data(), RAW);
    }
    if (!out) {
        throw std::runtime_error("cannot write " + bin.string());
    }
}

void write_silent_audio_track(const fs::path& bin, unsigned seconds) {
    constexpr size_t RAW = 2352;
    constexpr unsigned SECTORS_PER_SECOND = 75;
    // One second is 2352 * 75 = 176,400 bytes, which is 44,100 samples of four bytes.
    write_file(bin, std::string(RAW * SECTORS_PER_SECOND * seconds, '\0'));
}

void write_cue_sheet(const fs::path& sheet, const std::string& data_file, const std::string& audio_file) {
    std::string text = "FILE \"" + data_file + "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
    // Index times count from the start of their own FILE, so the audio track begins at zero again.
    // Its first two seconds, between INDEX 00 and INDEX 01, are the pregap and come out of the
    // audio file itself.
    if (!audio_file.empty()) {
        text += "FILE \"" + audio_file +
                "\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n";
    }
    write_file(sheet, text);
}

namespace {

constexpr uint32_t BLOCK = 2048;
// The primary descriptor and the terminator fill blocks 16 and 17, so the root can start at 18.
constexpr uint32_t PRIMARY_DESCRIPTOR_LSN = 16;
constexpr uint32_t ROOT_LSN = 18;

struct DirRecord {
    uint32_t extent = 0;
    uint32_t size = 0;
    bool directory = false;
    std::string name;  // "\0" for the folder itself
};

// Stores the value little-endian and then big-endian: 0x01020304 becomes 04 03 02 01 01 02 03 04.
void put_both_endian32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
        bytes[at + 7 - i] = static_cast<char>(value >> (8 * i));
    }
}

// The same in four bytes: 2048 (0x0800) becomes 00 08 08 00.
void put_both_endian16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = bytes[at + 3] = static_cast<char>(value & 0xff);
    bytes[at + 1] = bytes[at + 2] = static_cast<char>(value >> 8);
}

std::string encode(const DirRecord& record) {
    // A one-byte name gives 34 bytes and a 14-byte name gives 48. The length must also fit the
    // single byte at offset 0, which limits names to 221 bytes.
    const size_t length = (33 + record.name.size() + 1) / 2 * 2;  // records start on even bytes
    std::string bytes(length, '\0');
    bytes[0] = static_cast<char>(length);
    put_both_endian32(bytes, 2, record.extent);
    put_both_endian32(bytes, 10, record.size);
    bytes[25] = record.directory ? 2 : 0;
    put_both_endian16(bytes, 28, 1);  // volume sequence number
    bytes[32] = static_cast<char>(record.name.size());
    std::copy(record.name.begin(), record.name.end(), bytes.begin() + 33);
    return bytes;
}

// The records laid out in blocks from the first on, none crossing into the
// next block.
std::string lay_out(const std::vector<DirRecord>& records) {
    // There is one block from the start, so an empty list still gives a zeroed block.
    std::string blocks(BLOCK, '\0');
    size_t at = 0;
    for (const DirRecord& record : records) {
        const std::string bytes = encode(record);
        // A record that would cross the boundary opens a new block, and the gap before it stays
        // zero. Of 48-byte records, 42 take 2016 bytes and the 43rd goes to offset 2048.
        if (at % BLOCK + bytes.size() > BLOCK) {
            at = blocks.size();
            blocks.resize(blocks.size() + BLOCK, '\0');
        }
        std::copy(bytes.begin(), bytes.end(), blocks.begin() + static_cast<std::ptrdiff_t>(at));
        at += bytes.size();
    }
    return blocks;
}

uint32_t blocks_of(const std::string& laid_out) { return static_cast<uint32_t>(laid_out.size() / BLOCK); }

// An image file written block by block.
class BlockImage {
public:
    explicit BlockImage(const fs::path& image) : image_(image), out_(image, std::ios::binary | std::ios::trunc) {}

    void write_at(uint32_t lsn, const std::string& bytes) {
        // The cast comes before the multiplication, which would otherwise wrap in 32 bits for
        // offsets from 4 GiB on.
        out_.seekp(static_cast<std::streamoff>(lsn) * BLOCK);
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The volume descriptors for a root folder of `root_blocks` at ROOT_LSN,
    // and the file made `image_bytes` long.
    void finish(uint32_t root_blocks, uintmax_t image_bytes) {
        std::string pvd(BLOCK, '\0');
        pvd[0] = 1;
        pvd.replace(1, 5, "CD001");
        pvd[6] = 1;
        put_both_endian32(pvd, 80, static_cast<uint32_t>(image_bytes / BLOCK));
        put_both_endian16(pvd, 120, 1);  // volume set size
        put_both_endian16(pvd, 124, 1);  // volume sequence number
        put_both_endian16(pvd, 128, BLOCK);
        // The descriptor embeds the root's own record; with its one-byte name it takes 34 bytes,
        // from offset 156 to 189.
        const std::string root = encode({ROOT_LSN, root_blocks * BLOCK, true, std::string(1, '\0')});
        pvd.replace(156, root.size(), root);
        pvd[881] = 1;  // file structure version
        std::string terminator(BLOCK, '\0');
        terminator[0] = static_cast<char>(255);
        terminator.replace(1, 5, "CD001");
        terminator[6] = 1;
        write_at(PRIMARY_DESCRIPTOR_LSN, pvd + terminator);
        // Closing flushes what is still buffered, so the check below also catches late write
        // errors. The resize then works on the finished file by its path, adding zeros up to
        // `image_bytes` or cutting off what lies beyond.
        out_.close();
        if (!out_) {
            throw std::runtime_error("cannot write a crafted image");
        }
        fs::resize_file(image_, image_bytes);
    }

private:
    fs::path image_;
    std::ofstream out_;
};

// The root's own records first, then the given ones.
std::vector<DirRecord> root_records(uint32_t root_blocks, std::vector<DirRecord> records) {
    // The names \0 and \1 stand for the folder itself and its parent. The root has no parent, so
    // both records point back to it.
    records.insert(records.begin(), {{ROOT_LSN, root_blocks * BLOCK, true, std::string(1, '\0')},
                                     {ROOT_LSN, root_blocks * BLOCK, true, std::string(1, '\1')}});
    return records;
}

std::string numbered(const char* format, unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// The root with these records, laid out: its size is in its own first
// records, and their length does not depend on it.
std::string root_blocks(const std::vector<DirRecord>& records) {
    // With 60 five-letter folder names, the first layout finds 52 in block one and the rest in
    // block two, so the second layout states a size of 4096.
    return lay_out(root_records(blocks_of(lay_out(root_records(0, records))), records));
}

}  // namespace

std::vector<std::string> write_overlapping_folders_image(const fs::path& image, int folders, uintmax_t image_bytes) {
    constexpr unsigned DATA_FILES_PER_BLOCK = 19;
    const auto count = static_cast<uint32_t>(folders);
    std::vector<DirRecord> root;
    for (uint32_t i = 0; i < count; ++i) {
        // The extent is a placeholder until the root has been measured.
        root.push_back({0, count * BLOCK, true, numbered("D%04u", i)});
    }
    // The region starts after the root, whose length does not depend on
    // where the folders are.
    const uint32_t region = ROOT_LSN + blocks_of(root_blocks(root));
    for (uint32_t i = 0; i < count; ++i) {
        // With three folders, the claims cover region blocks 0-2, 1-3 and 2-4, though only 0-2 are
        // written.
        root[i].extent = region + i;
    }
    BlockImage out(image);
    const std::string laid_out_root = root_blocks(root);
    out.write_at(ROOT_LSN, laid_out_root);
    std::vector<std::string> programs;
    for (uint32_t block = 0; block < count; ++block) {
        std::vector<DirRecord> files;
        for (unsigned k = 0; k < DATA_FILES_PER_BLOCK; ++k) {
            files.push_back({0, 0, false, numbered("F%04u", block) + numbered("_%02u.DAT;1", k)});
        }
        const std::string program = numbered("P%04u.EXE", block);
        // The first folder, reaching every block of the region first, is
        // the one its programs are listed in.
        programs.push_back("\\D0000\\" + program);
        // The record carries the version suffix ";1", while the returned path leaves it out.
        files.push_back({0, 0, false, program + ";1"});
        const std::string laid_out = lay_out(files);
        // A second block would land on the next region block and be overwritten by the next pass.
        // With four-digit block numbers the records take 19 * 48 + 44 = 956 bytes.
        if (blocks_of(laid_out) != 1) {
            throw std::logic_error("a region block holds too many records");
        }
        out.write_at(region + block, laid_out);
    }
    out.finish(blocks_of(laid_out_root), image_bytes);
    return programs;
}

void write_crowded_root_image(const fs::path& image, size_t files) {
    std::vector<DirRecord> root;
    root.reserve(files);
    for (size_t i = 0; i < files; ++i) {
        root.push_back({0, 0, false, numbered("F%07u.EXE;1", static_cast<unsigned>(i))});
    }
    BlockImage out(image);
    const std::string laid_out_root = root_blocks(root);
    out.write_at(ROOT_LSN, laid_out_root);
    // The image ends with the root's last block. A hundred files need three blocks (41, 42 and 17
    // records), so the image is 21 blocks long.
    out.finish(blocks_of(laid_out_root), static_cast<uintmax_t>(ROOT_LSN + blocks_of(laid_out_root)) * BLOCK);
}

}  // namespace tavrin::test
