#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrin::test {

// A FAT floppy image of `size_kb` made with the real mkfs.fat, holding the
// files of the folder `content` copied in with mtools (folders kept; DOS
// names: write them upper-case 8.3). Throws when a tool fails or is missing.
void make_fat_floppy(const std::filesystem::path& image, unsigned size_kb, const std::filesystem::path& content);

// A 1.44 MB floppy with no file system whose boot sector, once booted,
// writes itself to the disk's second sector through the BIOS and halts:
// the copy shows that the emulator booted it (booter_has_run).
void make_booter_floppy(const std::filesystem::path& image);
bool booter_has_run(const std::filesystem::path& image);

// A hard-disk image of `cylinders` cylinders of 16 heads and 63 sectors, as
// DOS's FDISK and FORMAT leave one: a partition table (sfdisk) whose one
// FAT16 partition starts at sector 63 and holds the files of `content`.
// Gives where the volume starts, in bytes.
uint64_t make_hard_disk_image(const std::filesystem::path& image, unsigned cylinders,
                              const std::filesystem::path& content);

// A file inside a FAT image (`path` from the root, with slashes), read with
// mtools; `offset` is where the volume starts in the image. Throws when it
// cannot be read.
std::string read_fat_file(const std::filesystem::path& image, const std::string& path, uint64_t offset = 0);

}  // namespace tavrin::test
