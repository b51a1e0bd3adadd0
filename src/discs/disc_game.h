#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "detection/conf_discs.h"
#include "library/entry.h"


namespace tavrin {

// The name a chosen folder goes by: its last component, whether or not the
// chooser ended the path with a separator.
std::string folder_name(const std::filesystem::path& folder);

// The library entry of a disc game kept in `folder`, whose images were
// found there; `record` is the database record found for its display name.
Json make_cd_entry(const std::filesystem::path& folder, const std::string& stem, const std::optional<Json>& record,
                   const std::vector<std::string>& cd_isos, const std::string& date_added);

// The DOS programs of a game installed in `folder` beside its disc, as they
// are run from C: ("C:\GAME.EXE", "C:\WC3\WC3.EXE"), in the order detection
// ranks them for `stem`; empty when the folder holds none.
std::vector<std::string> installed_programs(const std::filesystem::path& folder, const std::string& stem);

// What a disc game's picker offers: the disc's programs as the scan lists
// them; for a game installed beside its disc, its installed programs first,
// then the disc's, each marked with its drive ("D:\GAME\GAME.EXE").
std::vector<std::string> disc_game_choices(const std::vector<std::string>& installed,
                                           const std::vector<std::string>& disc);

// The programs a game with media offers: disc_game_choices with the first
// disc's programs, then the first floppy's ("A:\GAME.EXE").
std::vector<std::string> media_game_choices(const std::vector<std::string>& installed,
                                            const std::vector<std::string>& cd_isos,
                                            const std::vector<std::string>& floppies);

// A program of a disc or floppy, as the scans list it ("GAME.EXE",
// "\GAME\GO.BAT"), marked with the drive it runs from ("D:\GAME.EXE").
std::string disc_program_on(const std::string& drive, const std::string& program);

// The program the database names for a disc game: the installed one on C:
// when the game is installed beside its disc and has it (the same path from
// the folder, or the same name when the database gives no folder), else the
// disc's, as the database writes it.
std::string record_program(const std::string& record_exe, const std::vector<std::string>& installed);

// A disc game as Add CD finds it in `folder`: its entry (the settings of the
// game's configuration when the database does not know it), with the program
// the game's configuration or else the database names (the database's on C:
// when the game is installed beside its disc and has it there), and, when
// neither names one, the programs to choose from (media_game_choices; the
// first disc and floppy are read only then). The discs are those the game's configuration mounts, or else
// detect_cd_source's; the floppies detect_floppies'. A game whose first
// floppy is a booter boots from it and has no program. Nothing when the
// folder holds neither discs nor floppies: then a game inside a hard-disk
// image (hard_disk_game), if any.
struct DiscGameFound {
    Json entry;
    std::vector<std::string> choices;
    // The installer on the first medium of a game not installed beside it
    // (find_installer), for the import to offer.
    std::optional<std::string> installer = {};
};
std::optional<DiscGameFound> find_disc_game(const std::filesystem::path& folder, const std::string& stem,
                                            const std::optional<Json>& record, const std::string& date_added);

// A game kept inside a hard-disk image of `folder`: the image its own DOSBox
// configuration mounts as C:, else the first of detect_hard_disks that holds
// DOS programs, is C: (hdd_image); its program the one the configuration
// runs from C:, else the one detection is sure of, else the image's programs
// to choose from.
std::optional<DiscGameFound> hard_disk_game(const std::filesystem::path& folder, const std::string& stem,
                                            const std::optional<Json>& record, const std::string& date_added);

// The multi-disc message for a game with more than one image; nothing for
// one image or none.
std::optional<std::string> multi_disc_message(const Json& entry);

}  // namespace tavrin
