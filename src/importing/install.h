#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/entry.h"

namespace tavrin {

// Stems (lower-case) of the programs that install a game from its media,
// most telling first; a stem that holds "instal" (INSTALL, INSTALAR,
// BTINSTAL) comes before them all.
inline constexpr std::array<std::string_view, 4> INSTALLER_STEMS = {"hardset", "hdsetup", "hdinst", "setup"};

// The installer at the root of a game's first medium (its first disc, else
// its first floppy), as it is run from there ("D:\INSTALL.EXE",
// "A:\INSTALL.BAT"): an .EXE, .COM or .BAT named like one, the most telling
// name first. Nothing when the medium has none or cannot be read.
std::optional<std::string> find_installer(const Json& entry);

// A new folder for a game installed from its media: the first of
// GAMES_DIR/ID, ID-2, ... that nothing on disc occupies and no game of
// `library` keeps. Created, empty; nothing when it cannot be.
std::optional<std::filesystem::path> make_install_folder(const std::filesystem::path& games_dir, const std::string& id,
                                                         const Library& library);

// A game installed from its media onto C: (`folder`): the entry runs the
// installed program with the media still mounted, and remembers its
// installer for Install Again. `programs` are the installed programs as
// installed_programs lists them; the best is taken when detection is sure
// (`best`), else the entry waits for a choice among them. Nothing when the
// install put no program on C:.
struct InstalledGame {
    Json entry;
    std::vector<std::string> programs;  // the installed ones, on C:
    std::vector<std::string> choices;   // when the program is to be chosen: C:'s, then the media's
};
std::optional<InstalledGame> installed_game(const Json& media_entry, const std::filesystem::path& folder,
                                            const std::string& installer);

}  // namespace tavrin
