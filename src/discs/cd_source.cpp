/*
 * Finds the CD, floppy and hard disk images that belong to a game folder and returns their paths
 * in disc order. The three detect functions work alike: image_files gathers regular files by name
 * from the folder and its direct sub-folders, a look at the contents drops those that merely have
 * the right name, and in_disc_order sorts the rest. CDs need one more step, since the track files
 * a cue sheet names must not be listed beside the sheet. An error while listing a folder ends the
 * scan of that folder without an exception.
 */
#include "discs/cd_source.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>
#include <tuple>

#include "common/regex.h"
#include "common/text.h"
#include "discs/cue_sheet.h"
#include "discs/floppy_image.h"
#include "discs/hard_disk_image.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// ISO 9660 keeps the first 16 sectors for system use, so the descriptors begin at sector 16. That
// is byte 16 * 2048 = 32768 in a bare image, and 16 * 2352 + 16 = 37648 or 16 * 2352 + 24 = 37656
// in a raw one.
constexpr std::streamoff PRIMARY_DESCRIPTOR_SECTOR = 16;
// Where the volume descriptor's "CD001" starts in a sector of each layout:
// bare 2048-byte blocks, raw mode 1 sectors (16 bytes of sync and header),
// raw mode 2 sectors (24).
constexpr std::array<std::pair<std::streamoff, std::streamoff>, 3> DESCRIPTOR_PLACES = {
    {{2048, 0}, {2352, 16}, {2352, 24}}};

bool is_cd_folder_name(const std::string& name) {
    const std::string lower = ascii_lower(name);
    return std::find(CD_FOLDER_NAMES.begin(), CD_FOLDER_NAMES.end(), lower) != CD_FOLDER_NAMES.end();
}

// The folders discs are looked for in: the game folder and its direct
// sub-folders.
std::vector<fs::path> disc_folders(const fs::path& game_dir) {
    std::vector<fs::path> folders{game_dir};
    std::error_code ec;
    for (fs::directory_iterator it(game_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_directory(type_ec)) {
            continue;
        }
        // A disc folder kept elsewhere and linked in under a disc-like name.
        if (it->is_symlink(type_ec) && !is_cd_folder_name(it->path().filename().string())) {
            // is_directory follows links, so linked folders get this far; those under other names
            // are left out of the scan.
            continue;
        }
        folders.push_back(it->path());
    }
    return folders;
}

// The files of the game's disc folders whose names pass `named`.
std::vector<fs::path> image_files(const fs::path& game_dir, bool (*named)(std::string_view)) {
    std::vector<fs::path> found;
    for (const fs::path& folder : disc_folders(game_dir)) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code type_ec;
            // A folder named like an image is no disc, nor is a pipe or a device.
            if (it->is_regular_file(type_ec) && named(it->path().filename().string())) {
                found.push_back(it->path());
            }
        }
    }
    return found;
}

// Disc 1 first; images without a number before the numbered ones.
std::vector<std::string> in_disc_order(const std::vector<fs::path>& images, const fs::path& game_dir) {
    // Tuples compare from left to right: false sorts before true, which puts unnumbered images
    // first, then the number decides, then the path. Comparing numbers as integers puts disc 2
    // before disc 10.
    std::vector<std::tuple<bool, int, std::string>> ordered;
    ordered.reserve(images.size());
    for (const fs::path& image : images) {
        // Taken relative to the game folder, so that a number in the folder's own name or above it
        // does not count.
        const std::optional<int> number = disc_number(image.lexically_relative(game_dir));
        ordered.emplace_back(number.has_value(), number.value_or(0), image.string());
    }
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> out;
    out.reserve(ordered.size());
    for (auto& [numbered, number, path] : ordered) {
        out.push_back(std::move(path));
    }
    return out;
}

bool is_sheet_name(const fs::path& file) { return ascii_lower(file.extension().string()) == ".cue"; }

}  // namespace

bool is_cd_image_name(std::string_view name) { return has_image_ending(name, CD_IMAGE_EXTS); }

bool has_image_ending(std::string_view name, std::span<const std::string_view> endings) {
    for (const std::string_view ext : endings) {
        // A shorter name would make the subtraction below wrap around. The match accepts the
        // ending as listed or wholly in upper case: for ".iso", "GAME.ISO" passes and "Game.Iso"
        // does not.
        if (name.size() < ext.size()) {
            continue;
        }
        const std::string_view ending = name.substr(name.size() - ext.size());
        if (ending == ext || ending == ascii_upper(std::string(ext))) {
            return true;
        }
    }
    return false;
}

bool is_disc_image(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    for (const auto& [sector, header] : DESCRIPTOR_PLACES) {
        char id[6] = {};
        // A read past the end of a short file leaves the stream failed, and seekg would then fail
        // for the next layout too.
        in.clear();
        in.seekg(PRIMARY_DESCRIPTOR_SECTOR * sector + header);
        // Type 1 marks the primary volume descriptor; the type byte comes just before "CD001".
        if (in.read(id, sizeof id) && id[0] == 1 && std::memcmp(id + 1, "CD001", 5) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<int> disc_number(const fs::path& below_game_dir) {
    // "Disc 2", "disk_2", "CD2", "WC3CD2": the number after the word; else a
    // number ending the name after a dash or underscore ("game-2").
    static const Regex named(R"((?:disc|disk|cd)[ _.\-]*0*(\d{1,3})(?!\d))", {.caseless = true});
    static const Regex ending(R"([\-_]0*(\d{1,3})$)");
    const auto number_in = [](const std::string& name) -> std::optional<int> {
        for (const Regex* pattern : {&named, &ending}) {
            if (const auto digits = pattern->find(name, 0, 1)) {
                return std::stoi(name.substr(digits->first, digits->second - digits->first));
            }
        }
        return std::nullopt;
    };
    // The file's own name wins over its folder's: "cd2/game.iso" has no number in "game", so it
    // gets 2 from "cd2". A file directly in the game folder has an empty parent here and stays
    // unnumbered.
    if (std::optional<int> number = number_in(below_game_dir.stem().string())) {
        return number;
    }
    const fs::path folder = below_game_dir.parent_path();
    return folder.empty() ? std::nullopt : number_in(folder.filename().string());
}

std::vector<std::string> detect_cd_source(const fs::path& game_dir) {
    std::vector<fs::path> sheets;
    std::vector<fs::path> images;
    for (fs::path& file : image_files(game_dir, is_cd_image_name)) {
        (is_sheet_name(file) ? sheets : images).push_back(std::move(file));
    }
    std::vector<fs::path> discs;
    std::set<fs::path> tracks;
    // Sheets go first, because `tracks` must be complete before the images are checked against it.
    // A game.cue that names game.bin yields the sheet alone. A sheet that cannot be read adds no
    // tracks, so its image may still count as a disc by itself.
    for (fs::path& sheet : sheets) {
        if (const std::optional<std::vector<CueFile>> files = read_cue_sheet(sheet)) {
            for (const CueFile& file : *files) {
                tracks.insert(file.beside);
            }
            discs.push_back(std::move(sheet));
        }
    }
    for (fs::path& image : images) {
        // The set compares paths as spelled, without asking the file system, and spares known
        // tracks from being opened.
        if (!tracks.contains(image) && is_disc_image(image)) {
            discs.push_back(std::move(image));
        }
    }
    return in_disc_order(discs, game_dir);
}

std::vector<std::string> detect_floppies(const fs::path& game_dir) {
    std::vector<fs::path> floppies;
    for (fs::path& file : image_files(game_dir, is_floppy_image_name)) {
        // Contents decide over the name: an image with a CD's descriptor is not taken for a
        // floppy.
        if (!is_disc_image(file) && floppy_kind(file)) {
            floppies.push_back(std::move(file));
        }
    }
    return in_disc_order(floppies, game_dir);
}

std::vector<std::string> detect_hard_disks(const fs::path& game_dir) {
    std::vector<fs::path> disks;
    for (fs::path& file : image_files(game_dir, is_hard_disk_image_name)) {
        // The result serves only as a yes or no here; what was read is dropped.
        if (read_hard_disk(file)) {
            disks.push_back(std::move(file));
        }
    }
    return in_disc_order(disks, game_dir);
}

}  // namespace tavrin
