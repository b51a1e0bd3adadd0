#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Endings of floppy image files, written all lower-case or all upper-case.
inline constexpr std::array<std::string_view, 4> FLOPPY_IMAGE_EXTS = {".img", ".ima", ".vfd", ".flp"};

// The sizes of PC floppy disks, in KB: 5.25" single and double sided, 3.5"
// double and high density, the 1.68 MB distribution format and 2.88 MB.
inline constexpr std::array<unsigned, 9> FLOPPY_SIZES_KB = {160, 180, 320, 360, 720, 1200, 1440, 1680, 2880};

bool is_floppy_image_name(std::string_view name);

// What a floppy image holds: a DOS file system, or the game's own start-up
// code in place of one (a booter, started with DOSBox's `boot`).
enum class FloppyKind { Fat, Booter };

// A file is a floppy image when its size is one of FLOPPY_SIZES_KB and it
// starts with a FAT boot sector, or when it is a 1.44 MB image without one:
// the size booters came on. Nothing for any other file, such as a data file
// that merely ends in .img.
std::optional<FloppyKind> floppy_kind(const std::filesystem::path& file);

// The programs on a FAT floppy that may start the game, as they are run
// from drive A: ("A:\GAME.EXE", "A:\GAME\GO.BAT"), in the order and by the
// rule discs' programs are offered; empty for a booter or an unreadable
// image.
std::vector<std::string> scan_floppy_for_exes(const std::filesystem::path& image);

}  // namespace tavrin
