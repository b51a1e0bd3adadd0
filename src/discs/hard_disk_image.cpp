/*
 * Recognises hard-disk images, works out where their DOS volume starts and which geometry to mount
 * them with, and ranks the programs inside. read_hard_disk comes first: the HardDisk it fills
 * gives hard_disk_programs the volume's offset and hard_disk_imgmount the geometry. Nothing is
 * kept between calls, so each one opens the image anew.
 */
#include "discs/hard_disk_image.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "common/text.h"
#include "detection/exe_detection.h"
#include "discs/cd_source.h"
#include "discs/fat_image.h"
#include "discs/floppy_image.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr size_t SECTOR = 512;
constexpr uint64_t LARGEST_FLOPPY = 2880 * 1024;
// Partition types of DOS's FAT volumes: FAT12, FAT16 below and above 32 MB,
// FAT32, and their LBA forms.
constexpr std::array<uint8_t, 6> FAT_PARTITION_TYPES = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};
// Scores apart by more than this name a sure best, as detection has it.
constexpr int SURE_GAP = 3;

// Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Where the first FAT partition of the table in `mbr` starts, in bytes.
std::optional<uint64_t> first_fat_partition(const unsigned char* mbr, uint64_t size) {
    if (mbr[510] != 0x55 || mbr[511] != 0xAA) {
        return std::nullopt;
    }
    for (int i = 0; i < 4; ++i) {
        const unsigned char* part = mbr + 446 + 16 * i;
        // The entry counts in sectors, so 63 becomes byte 32,256. The product is taken in 64 bits
        // because a large sector number times 512 overflows 32.
        const uint64_t start = uint64_t{le32(part + 8)} * SECTOR;
        if (std::find(FAT_PARTITION_TYPES.begin(), FAT_PARTITION_TYPES.end(), part[4]) != FAT_PARTITION_TYPES.end() &&
            start > 0 && start < size) {
            return start;
        }
    }
    return std::nullopt;
}

}  // namespace

bool is_hard_disk_image_name(std::string_view name) { return has_image_ending(name, HARD_DISK_IMAGE_EXTS); }

std::optional<HardDisk> read_hard_disk(const fs::path& image) {
    std::error_code ec;
    // Floppies and discs are ruled out first because .img is an ending floppies share, and a FAT
    // floppy would also read as a bare volume.
    if (!fs::is_regular_file(image, ec) || floppy_kind(image) || is_disc_image(image)) {
        return std::nullopt;
    }
    const uint64_t size = fs::file_size(image, ec);
    std::ifstream in(image, std::ios::binary);
    std::array<unsigned char, SECTOR> mbr{};
    if (ec || !in.read(reinterpret_cast<char*>(mbr.data()), mbr.size())) {
        return std::nullopt;
    }
    HardDisk disk;
    // A partition entry counts only if a FAT layout can be read where it points. Otherwise the
    // whole file is tried as one bare volume, which must exceed 2,949,120 bytes.
    if (const std::optional<uint64_t> start = first_fat_partition(mbr.data(), size); start && read_fat_layout(image, *start)) {
        disk.volume_offset = *start;
    } else if (size <= LARGEST_FLOPPY || !read_fat_layout(image, 0)) {
        return std::nullopt;
    }
    // The geometry DOS formatted the volume with, when it is one a disk has.
    std::array<unsigned char, SECTOR> boot{};
    in.clear();
    in.seekg(static_cast<std::streamoff>(disk.volume_offset));
    if (in.read(reinterpret_cast<char*>(boot.data()), boot.size())) {
        const unsigned spt = boot[24] | boot[25] << 8;
        const unsigned heads = boot[26] | boot[27] << 8;
        // Values outside these ranges, or a failed read, leave the defaults of 63 sectors and 16
        // heads; a zero would also divide by zero below.
        if (spt >= 1 && spt <= 63 && heads >= 1 && heads <= 255) {
            disk.sectors_per_track = spt;
            disk.heads = heads;
        }
    }
    // Counted over the whole file, not just the volume, and rounded down: at 63 sectors and 16
    // heads a cylinder is 516,096 bytes, so 52,428,800 bytes give 101. A file smaller than one
    // cylinder is refused.
    disk.cylinders = size / (uint64_t{SECTOR} * disk.sectors_per_track * disk.heads);
    return disk.cylinders > 0 ? std::optional<HardDisk>(disk) : std::nullopt;
}

HardDiskPrograms hard_disk_programs(const fs::path& image, const HardDisk& disk, std::string_view stem) {
    HardDiskPrograms programs;
    const std::optional<std::vector<std::string>> names = fat_file_names(image, disk.volume_offset);
    if (!names) {
        return programs;
    }
    // Scored as the same files in a game folder would be.
    const fs::path root = fs::path("/") / std::string(stem);
    std::vector<std::pair<int, std::string>> scored;
    for (const std::string& name : *names) {
        const std::string ext = ascii_lower(fs::path(name).extension().string());
        if (ext != ".exe" && ext != ".com" && ext != ".bat") {
            continue;
        }
        fs::path inside = root;
        std::string dos = "C:";
        // Split by hand, as a backslash is no separator to std::filesystem outside Windows. For
        // "GAME\GO.EXE" the parts start at 0 and 5, then 12 passes the length of 11 and ends the
        // loop.
        for (size_t at = 0; at <= name.size();) {
            const size_t end = std::min(name.find('\\', at), name.size());
            inside /= name.substr(at, end - at);
            at = end + 1;
        }
        dos += "\\" + name;
        scored.emplace_back(score_exe(inside, root, stem), dos);
    }
    // Stable, so programs with equal scores stay in directory order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [score, dos] : scored) {
        programs.ranked.push_back(dos);
    }
    // A lone program is the best whatever its score. Otherwise scores of 10 and 6 settle it, while
    // 10 and 7 leave best empty.
    if (scored.size() == 1 || (scored.size() > 1 && scored[0].first - scored[1].first > SURE_GAP)) {
        programs.best = scored.front().second;
    }
    return programs;
}

std::string hard_disk_imgmount(const std::string& image, const HardDisk& disk) {
    const std::string quoted = image.find(' ') == std::string::npos ? image : '"' + image + '"';
    return "imgmount c " + quoted + " -t hdd -size " + std::to_string(SECTOR) + "," +
           std::to_string(disk.sectors_per_track) + "," + std::to_string(disk.heads) + "," +
           std::to_string(disk.cylinders);
}

}  // namespace tavrin
