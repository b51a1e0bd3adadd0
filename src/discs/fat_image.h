#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// The most directory entries a FAT volume is walked for; the walk ends there
// with the names found so far. A full 2.88 MB floppy holds a few hundred
// files and a DOS game's hard disk a few thousand.
inline constexpr size_t FAT_MAX_DIRECTORY_ENTRIES = 100'000;

// How a FAT volume lies out, from its boot sector: the BIOS parameter block,
// or, on a DOS 1 disk that has none, the layout its media byte stands for.
struct FatLayout {
    uint32_t bytes_per_sector = 512;
    uint32_t sectors_per_cluster = 1;
    uint32_t reserved_sectors = 1;
    uint32_t fat_count = 2;
    uint32_t root_entries = 0;  // 0 on FAT32, whose root is a cluster chain
    uint32_t total_sectors = 0;
    uint32_t sectors_per_fat = 0;
    uint32_t root_cluster = 0;  // FAT32 only
};

// The layout of the FAT volume starting at `offset` in the image, when its
// first sector is a FAT boot sector a DOS would mount (or a DOS 1 disk of
// one of its four sizes); nothing otherwise.
std::optional<FatLayout> read_fat_layout(const std::filesystem::path& image, uint64_t offset = 0);

// Every file of the FAT volume at `offset`, with the folders it lies in from
// the root, apart by backslashes ("GAME\GAME.EXE"), in the order of the
// directories: each folder walked once, at most sixteen levels deep, up to
// FAT_MAX_DIRECTORY_ENTRIES entries. Nothing when the image holds no FAT
// volume there or cannot be read.
std::optional<std::vector<std::string>> fat_file_names(const std::filesystem::path& image, uint64_t offset = 0);

}  // namespace tavrin
