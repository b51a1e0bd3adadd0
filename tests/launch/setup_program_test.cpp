/*
 * Follows a game's set-up program from its name to the command that runs it. File names are judged
 * first, then a game's folder, discs and floppies are searched for programs, and the entry's
 * stored choice or a single match settles which one to use. The last test turns a chosen program
 * into DOSBox commands. Programs are named by a path relative to the game folder for a folder
 * game, and by a DOS path with its drive letter for a game with discs, so search results and
 * commands must agree on that form.
 */
#include "launch/setup_program.h"

#include <gtest/gtest.h>

#include "launch/launch_command.h"
#include "support/disc_builder.h"
#include "support/dos_disk_builder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::write_file;
using Args = std::vector<std::string>;

TEST(SetupProgramName, SoundAndSetUpToolsButNeverUninstallers) {
    // Case and leading folders with either slash do not matter, and SETUPS passes without an
    // extension. Close names part ways: SOUND.EXE fits but SOUNDS.EXE does not, and UNSETUP.EXE
    // fits while UNINSETUP.EXE does not.
    const struct {
        const char* name;
        bool setup;
    } cases[] = {
        {"SETUP.EXE", true},          {"setsound.exe", true}, {"SOUND\\SETSOUND.EXE", true}, {"SETUP2.COM", true},
        {"ISETUP.EXE", true},         {"INSTALL.BAT", true},  {"SNDSETUP.EXE", true},        {"SETBLAST.COM", true},
        {"GAME/CONFIG.EXE", true},    {"SOUND.EXE", true},    {"UNINSTALL.EXE", false},      {"UNSETUP.EXE", true},
        {"UNINSETUP.EXE", false},     {"GAME.EXE", false},    {"SOUNDS.EXE", false},         {"SETUPS", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_setup_program_name(c.name), c.setup) << c.name;
    }
}

TEST(FindSetupPrograms, AFolderGamesSetUpProgramsAndTheOneThatSettlesIt) {
    test::TempDir dir;
    const fs::path game = dir / "tyrian";
    write_file(game / "TYRIAN.EXE", "MZ");
    write_file(game / "SETUP.EXE", "MZ");
    write_file(game / "SOUND" / "SETSOUND.EXE", "MZ");
    Json entry = {{"id", "tyrian"}, {"extracted_path", game.string()}, {"exe_path", "TYRIAN.EXE"}};
    SetupPrograms programs = find_setup_programs(entry);
    // The full list also holds the game's own program, and puts it first. The fitting list leaves
    // it out.
    ASSERT_EQ(programs.all.size(), 3u);
    EXPECT_EQ(programs.all.front(), "TYRIAN.EXE");
    EXPECT_EQ(programs.fitting, (std::vector<std::string>{"SOUND/SETSOUND.EXE", "SETUP.EXE"}));
    EXPECT_FALSE(settled_setup_program(entry, programs)) << "two fit: the user chooses";
    entry["setup_exe"] = "SETUP.EXE";
    EXPECT_EQ(settled_setup_program(entry, programs), "SETUP.EXE");
    // A stored choice counts only while the search still finds that program.
    entry["setup_exe"] = "GONE.EXE";
    EXPECT_FALSE(settled_setup_program(entry, programs)) << "a choice the game no longer has is asked again";

    fs::remove(game / "SETUP.EXE");
    // The earlier result is a snapshot, so the folder must be searched again after the removal.
    // The entry still names GONE.EXE, and that stale choice does not keep the single match from
    // being used.
    programs = find_setup_programs(entry);
    EXPECT_EQ(settled_setup_program(entry, programs), "SOUND/SETSOUND.EXE") << "the only one fits";
}

TEST(FindSetupPrograms, ADiscGamesProgramsOnEveryDriveSetUpOnesIncluded) {
    test::TempDir dir;
    const fs::path game = dir / "quest";
    write_file(game / "QUEST" / "QUEST.EXE", "MZ");
    test::make_tree(dir / "disc", {"INSTALL.EXE", "SETUP.EXE", "DATA/INTRO.DAT"});
    test::make_iso(dir / "disc", game / "cd.iso");
    write_file(dir / "floppy" / "SETSOUND.COM", "x");
    test::make_fat_floppy(game / "disk.img", 360, dir / "floppy");
    const Json entry = {{"id", "quest"},        {"extracted_path", game.string()},
                        {"cd_mount", true},     {"cd_isos", {(game / "cd.iso").string()}},
                        {"floppies", {(game / "disk.img").string()}}, {"cd_exe", "C:\\QUEST\\QUEST.EXE"}};
    const SetupPrograms programs = find_setup_programs(entry);
    // Programs are listed by drive in the order C:, D:, A:, with the game's own first. INTRO.DAT
    // on the disc is no program and does not appear.
    EXPECT_EQ(programs.all,
              (std::vector<std::string>{"C:\\QUEST\\QUEST.EXE", "D:\\INSTALL.EXE", "D:\\SETUP.EXE", "A:\\SETSOUND.COM"}));
    EXPECT_EQ(programs.fitting, (std::vector<std::string>{"D:\\INSTALL.EXE", "D:\\SETUP.EXE", "A:\\SETSOUND.COM"}));
}

// The set-up runs with the game's own drives: the same C: as the game when
// it lies there, from its folder.
TEST(ComposeSetupCommand, RunsTheSetUpWithTheGamesMounts) {
    const Json folder_game = {{"extracted_path", "/g"}, {"exe_path", "GAME/GAME.EXE"}};
    // This game boots from its floppy image. For the set-up the image is still mounted, as drive
    // number 0 without a file system, but no boot command is expected.
    const Json disc_game = {{"extracted_path", "/g"}, {"cd_mount", true}, {"cd_isos", {"/g/cd.iso"}},
                            {"floppies", {"/g/boot.img"}}, {"floppy_boot", true}, {"cd_exe", ""}};
    const struct {
        const char* what;
        Json entry;
        std::string setup;
        // A batch file needs call, or DOS would not come back to run the closing exit. The name
        // SET SOUND.BAT is quoted for its space.
        Args expected;
    } cases[] = {
        {"beside the game", folder_game, "GAME/SETUP.EXE", {"mount c /g/GAME", "c:", "SETUP.EXE", "exit"}},
        {"in a folder of the game's C:", folder_game, "GAME/SOUND/SET SOUND.BAT",
         {"mount c /g/GAME", "c:", "cd \\SOUND", "call \"SET SOUND.BAT\"", "exit"}},
        {"outside the game's C:: its own folder is C:", folder_game, "SETUP.EXE",
         {"mount c /g", "c:", "SETUP.EXE", "exit"}},
        {"on the disc of a game that boots: the media mounted, the program run", disc_game, "D:\\SOUND\\SETUP.EXE",
         {"mount c /g", "imgmount D /g/cd.iso -t iso", "imgmount 0 /g/boot.img -t floppy -fs none", "D:",
          "cd \\SOUND", "SETUP.EXE", "exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Args command = compose_setup_command({"dosbox", {}}, c.entry, c.setup, "/a/dosbox.conf");
        Args typed;
        // Collects the text after each -c and ignores other arguments, such as the configuration
        // file. The bound keeps a -c at the very end from reading past the arguments, and the
        // inner increment steps over the text so it is not taken for an option.
        for (size_t i = 0; i + 1 < command.size(); ++i) {
            if (command[i] == "-c") {
                typed.push_back(command[++i]);
            }
        }
        EXPECT_EQ(typed, c.expected);
    }
}

}  // namespace
}  // namespace tavrin
