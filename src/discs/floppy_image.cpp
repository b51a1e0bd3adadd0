/*
 * Sorts image files into FAT floppies and booters by size and first sector, and lists the programs
 * a FAT one offers. A booter has no FAT directory to walk, so its program list stays empty.
 */
#include "discs/floppy_image.h"

#include <algorithm>
#include <system_error>

#include "discs/cd_source.h"
#include "discs/disc_game.h"
#include "discs/fat_image.h"
#include "discs/iso_scan.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr unsigned BOOTER_SIZE_KB = 1440;

}  // namespace

bool is_floppy_image_name(std::string_view name) { return has_image_ending(name, FLOPPY_IMAGE_EXTS); }

std::optional<FloppyKind> floppy_kind(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    const uintmax_t size = fs::file_size(file, ec);
    // The remainder is tested first because the division rounds down: 1,474,561 bytes would
    // otherwise pass as 1440 KB.
    if (ec || size % 1024 != 0 ||
        std::find(FLOPPY_SIZES_KB.begin(), FLOPPY_SIZES_KB.end(), size / 1024) == FLOPPY_SIZES_KB.end()) {
        return std::nullopt;
    }
    if (read_fat_layout(file)) {
        return FloppyKind::Fat;
    }
    // Without a FAT layout, the other eight sizes are too weak a sign to accept the file.
    return size / 1024 == BOOTER_SIZE_KB ? std::optional(FloppyKind::Booter) : std::nullopt;
}

std::vector<std::string> scan_floppy_for_exes(const fs::path& image) {
    std::vector<std::string> programs;
    if (const std::optional<std::vector<std::string>> names = fat_file_names(image)) {
        for (const std::string& program : rank_disc_exes(*names)) {
            programs.push_back(disc_program_on("A:", program));
        }
    }
    return programs;
}

}  // namespace tavrin
