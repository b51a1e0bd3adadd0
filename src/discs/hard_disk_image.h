#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Endings of hard-disk image files, written all lower-case or all upper-case.
inline constexpr std::array<std::string_view, 3> HARD_DISK_IMAGE_EXTS = {".img", ".ima", ".vhd"};

bool is_hard_disk_image_name(std::string_view name);

// How DOSBox is to see a hard-disk image: where its DOS volume starts, and
// the disk's geometry as its volume records it (sectors per track, heads)
// with the cylinders the file holds.
struct HardDisk {
    uint64_t volume_offset = 0;
    unsigned sectors_per_track = 63;
    unsigned heads = 16;
    uint64_t cylinders = 0;
};

// A hard-disk image: a partition table whose first DOS partition holds a
// FAT volume, or a bare FAT volume larger than any floppy. Nothing for
// floppies, discs and other files.
std::optional<HardDisk> read_hard_disk(const std::filesystem::path& image);

// The DOS programs on a hard-disk image as they run from it as C:
// ("C:\GAME\GAME.BAT"), ranked as detection ranks a game folder's for the
// game key `stem`; `best` when the ranking is sure.
struct HardDiskPrograms {
    std::vector<std::string> ranked;
    std::optional<std::string> best;
};
HardDiskPrograms hard_disk_programs(const std::filesystem::path& image, const HardDisk& disk, std::string_view stem);

// DOSBox's command that mounts the image as C: with its geometry.
std::string hard_disk_imgmount(const std::string& image, const HardDisk& disk);

}  // namespace tavrin
