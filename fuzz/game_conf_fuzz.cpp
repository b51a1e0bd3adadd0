// A game's own DOSBox configuration, as an archive brings it: the input is
// the text of its dosbox.conf, placed in a game folder that holds a few
// programs, a disc image and a link leading out. Whatever the text says,
// nothing crashes, every drive is a letter, and every file it leads to (the
// configuration itself, a mounted path, a program it runs, the program
// that starts the game) lies inside the game folder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "common/fs_paths.h"
#include "fuzz_support.h"
#include "detection/game_conf_files.h"

namespace fs = std::filesystem;

namespace {

using namespace tavrin;

bool is_drive(char drive) { return drive >= 'A' && drive <= 'Z'; }

// The game folder, made once: programs at the top and below, a disc image,
// a DOSBox folder, and a link to a program outside.
const fs::path& game_dir() {
    static const fs::path dir = [] {
        const fs::path game = fuzz::scratch_dir() / "game";
        for (const char* file : {"GAME.EXE", "GO.BAT", "SETUP.COM", "GAME/MAIN.EXE", "CD/GAME.CUE", "CD/GAME.BIN",
                                 "DOSBOX/dosbox.exe", ".jsdos/readme.txt"}) {
            fs::create_directories((game / file).parent_path());
            fuzz::write_file(game / file, "MZ");
        }
        fs::create_directories(fuzz::scratch_dir() / "outside");
        fuzz::write_file(fuzz::scratch_dir() / "outside" / "EVIL.EXE", "MZ");
        std::error_code ec;
        fs::create_directory_symlink(fuzz::scratch_dir() / "outside", game / "LINK", ec);
        return fs::canonical(game);
    }();
    return dir;
}

void check_inside(const std::optional<fs::path>& found) {
    if (found) {
        TAVRIN_FUZZ_CHECK(lies_within(resolved(*found).native(), game_dir().native()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const GameConf conf = parse_game_conf(text);
    for (const ConfMount& mount : conf.mounts) {
        TAVRIN_FUZZ_CHECK(is_drive(mount.drive));
    }
    for (const ConfRun& run : conf.runs) {
        TAVRIN_FUZZ_CHECK(is_drive(run.drive));
    }

    fuzz::write_file(game_dir() / "dosbox.conf", text);
    const std::optional<FoundGameConf> found = find_game_conf(game_dir());
    if (!found) {
        return 0;
    }
    check_inside(found->file);
    for (const ConfMount& mount : found->conf.mounts) {
        for (const std::string& written : mount.paths) {
            check_inside(resolve_conf_host_path(game_dir(), found->file, written));
        }
    }
    for (const ConfRun& run : found->conf.runs) {
        check_inside(resolve_conf_run(game_dir(), *found, run));
    }
    if (const std::optional<ConfProgram> program = game_conf_program(game_dir(), *found)) {
        check_inside(program->file);
    }
    return 0;
}
