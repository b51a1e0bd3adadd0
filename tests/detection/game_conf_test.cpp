/*
 * Checks how a DOSBox configuration is read, how the right one is found in a game folder, and how
 * its autoexec lines lead to a program on disk. The parser tests feed text straight in and look at
 * the settings, mounts and runs that come back. The others build a small game in a temporary
 * folder, let find_game_conf choose a configuration, then pass that result with the same game
 * folder to game_conf_program. Expected paths go through fs::canonical, so the files must exist
 * before the comparison.
 */
#include "detection/game_conf_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

// Drops the arguments, so a test can compare against a path or std::nullopt in one expectation.
std::optional<fs::path> program_file(const fs::path& game, const FoundGameConf& found) {
    const std::optional<ConfProgram> program = game_conf_program(game, found);
    return program ? std::optional(program->file) : std::nullopt;
}

TEST(ParseGameConf, ReadsSettingsMountsAndTheProgramRun) {
    const GameConf conf = parse_game_conf(
        "# a pack's configuration\r\n"
        "[sdl]\r\nfullscreen=false\r\n"
        "[dosbox]\r\nmemsize = 32\r\n"
        "[cpu]\r\ncore=auto\r\ncycles=fixed 12000\r\n"
        "[dos]\r\nxms=true\r\nems=false\r\n"
        "[autoexec]\r\n"
        "@echo off\r\n"
        "mount C \"..\\Game Files\" -freesize 1000\r\n"
        "imgmount d \"..\\cd\\game 1.cue\" ..\\cd\\game2.cue -t iso -fs iso\r\n"
        "mount e ./music -t cdrom -label MUSIC\r\n"
        "c:\r\n"
        "cd \\tools\r\n"
        "lh MOUSE.COM /Y\r\n"
        "cd\\Game\r\n"
        "cd sub\r\n"
        "cd..\r\n"
        "loadfix -64 call GO.BAT fast\r\n"
        "cls\r\n"
        "exit\r\n");
    EXPECT_EQ(conf.cycles, "fixed 12000");
    EXPECT_EQ(conf.memsize, "32");
    EXPECT_EQ(conf.xms, "true");
    EXPECT_EQ(conf.ems, "false");

    // Asserted rather than expected, because the lines below index into the vector.
    ASSERT_EQ(conf.mounts.size(), 3u);
    EXPECT_EQ(conf.mounts[0].drive, 'C');
    EXPECT_FALSE(conf.mounts[0].image);
    EXPECT_EQ(conf.mounts[0].paths, std::vector<std::string>{"..\\Game Files"});
    // The script writes a lowercase d; drive letters are reported in upper case.
    EXPECT_EQ(conf.mounts[1].drive, 'D');
    EXPECT_TRUE(conf.mounts[1].image);
    // One drive can hold several images. The quoted path keeps its space, and the options after
    // the images do not end up among the paths.
    EXPECT_EQ(conf.mounts[1].paths, (std::vector<std::string>{"..\\cd\\game 1.cue", "..\\cd\\game2.cue"}));
    EXPECT_EQ(conf.mounts[1].type, "iso");
    EXPECT_EQ(conf.mounts[2].drive, 'E');
    EXPECT_EQ(conf.mounts[2].type, "cdrom");

    ASSERT_EQ(conf.runs.size(), 2u);
    // The lh prefix is stripped, so the run names the program it loads.
    EXPECT_EQ(conf.runs[0].program, "MOUSE.COM");
    EXPECT_EQ(conf.runs[0].folder, "tools");
    EXPECT_EQ(conf.runs[1].drive, 'C');
    // The folder is tracked through each cd: \tools, then \Game (no space after cd), then
    // Game\sub, and cd.. returns to Game. It is stored without a leading backslash.
    EXPECT_EQ(conf.runs[1].folder, "Game");
    // Both loadfix with its -64 option and call are peeled off before the program is taken; only
    // what follows GO.BAT counts as arguments.
    EXPECT_EQ(conf.runs[1].program, "GO.BAT");
    EXPECT_EQ(conf.runs[1].args, "fast");
}

TEST(ParseGameConf, IgnoresWhatStartsNoProgram) {
    // Settings outside their sections count too; a `boot` line and the shell's
    // own commands start nothing of the game; an unmount drops the drive.
    const GameConf conf = parse_game_conf(
        "cycles=max\n"
        "[autoexec]\n"
        "mount a floppy\n"
        "mount a -u\n"
        "imgmount 0 disk.img -t floppy\n"
        "a:\n"
        "echo Loading...\n"
        "keyb gr\n"
        "boot -l a\n"
        ":end\n");
    EXPECT_EQ(conf.cycles, "max");
    // Drive a is mounted and then unmounted, and the image mounted on number 0 is not listed as a
    // drive either.
    EXPECT_TRUE(conf.mounts.empty());
    EXPECT_TRUE(conf.runs.empty());
}

TEST(GameConf, FindsTheBundleConfigurationAndItsProgram) {
    TempDir tmp;
    const fs::path game = tmp / "bundle";
    // The dot means the game folder, not .jsdos where the file lies, and the lowercase names must
    // match GAME/PLAY on disk.
    write_file(game / ".jsdos/dosbox.conf", "[cpu]\ncycles=auto\n[autoexec]\nmount c .\nc:\ncd game\nplay\n");
    write_file(game / "GAME/PLAY.EXE", "MZ");
    write_file(game / "GAME/PLAY.COM", "\xe9");
    // A configuration at the top that mounts nothing does not count.
    write_file(game / "dosbox.conf", "[cpu]\ncycles=3000\n");

    const std::optional<FoundGameConf> found = find_game_conf(game);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, fs::canonical(game / ".jsdos/dosbox.conf"));
    // The chosen file's own value stands; the 3000 in the top configuration does not replace it.
    EXPECT_EQ(found->conf.cycles, "auto");
    // DOS runs the .COM when a name is typed without its extension.
    EXPECT_EQ(program_file(game, *found), fs::canonical(game / "GAME/PLAY.COM"));
}

TEST(GameConf, ResolvesAPacksPathsFromItsDosboxFolder) {
    // A shop pack starts DOSBox from its DOSBOX folder with the configuration
    // above it; the drive's path is written from there.
    TempDir tmp;
    const fs::path game = tmp / "pack";
    write_file(game / "dosboxGAME.conf", "[cpu]\ncycles=20000\n[dosbox]\nmemsize=8\n");
    // Taken from pack/DOSBOX, ..\data is pack/DATA; taken from the pack itself it would point
    // outside the game.
    write_file(game / "dosboxGAME_single.conf",
               "[autoexec]\nmount C \"..\\data\"\nimgmount d \"..\\game.ins\" -t iso\nc:\ncd hero\nHERO.EXE\nexit\n");
    write_file(game / "DOSBOX/dosbox.exe", "MZ");
    write_file(game / "DATA/HERO/hero.exe", "MZ");
    write_file(game / "game.ins", "");

    const std::optional<FoundGameConf> found = find_game_conf(game);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file.filename(), "dosboxGAME_single.conf");
    EXPECT_EQ(found->conf.cycles, "20000");  // from the configuration beside it
    EXPECT_EQ(found->conf.memsize, "8");
    EXPECT_EQ(program_file(game, *found), fs::canonical(game / "DATA/HERO/hero.exe"));
    // Mounts keep script order, so index 1 is the imgmount line. Its path resolves from the same
    // DOSBOX folder as the drive's.
    EXPECT_EQ(resolve_conf_host_path(game, found->file, found->conf.mounts[1].paths[0]),
              fs::canonical(game / "game.ins"));
}

TEST(GameConf, PrefersTheConfigurationThatRunsTheGameAndKeepsItsArguments) {
    // A pack's "settings" configuration runs the set-up program and sorts
    // before the "single" one that runs the game.
    TempDir tmp;
    const fs::path game = tmp / "pack";
    write_file(game / "dosboxGAME_settings.conf", "[autoexec]\nmount c .\nc:\nSETUP.EXE\nexit\n");
    write_file(game / "dosboxGAME_single.conf", "[autoexec]\nmount c .\nc:\ngame.exe -cdrom\nexit\n");
    write_file(game / "SETUP.EXE", "MZ");
    write_file(game / "GAME.EXE", "MZ");

    std::optional<FoundGameConf> found = find_game_conf(game);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file.filename(), "dosboxGAME_single.conf");
    std::optional<ConfProgram> program = game_conf_program(game, *found);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->file, fs::canonical(game / "GAME.EXE"));
    // The arguments come from the script line, while the file name takes its case from the disk.
    EXPECT_EQ(program->args, "-cdrom");

    // Alone, the set-up's configuration is still the game's.
    fs::remove(game / "dosboxGAME_single.conf");
    // The search has to run again, since the earlier result still describes the removed file.
    found = find_game_conf(game);
    ASSERT_TRUE(found);
    EXPECT_EQ(program_file(game, *found), fs::canonical(game / "SETUP.EXE"));
}

TEST(GameConf, AnExtenderRunsTheProgramItIsGiven) {
    // One autoexec ending, with the file name and arguments expected from it.
    struct Case {
        const char* autoexec;
        const char* program;
        const char* args;
    };
    // In the second case the extender's first word, game, becomes GAME.EXE and the rest, -x 2, its
    // arguments. In the third, /q belongs to the extender and must not reach the program.
    const Case cases[] = {
        {"dos32a mk\n", "MK.EXE", ""},
        {"DOS4GW.EXE game -x 2\n", "GAME.EXE", "-x 2"},
        {"pmodew /q GAME.EXE\n", "GAME.EXE", ""},
        // Left resident, the extender serves the program after it.
        {"cwsdpmi -p\ngame /nosound\n", "GAME.EXE", "/nosound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoexec);
        // A new folder for each case keeps one case's files out of the next.
        TempDir tmp;
        const fs::path game = tmp / "game";
        write_file(game / "dosbox.conf", std::string("[autoexec]\nmount c .\nc:\n") + c.autoexec);
        // The extenders exist on disk too, so they are passed over for what they are and not
        // because they are missing.
        for (const char* name : {"MK.EXE", "GAME.EXE", "DOS32A.EXE", "DOS4GW.EXE", "PMODEW.EXE", "CWSDPMI.EXE"}) {
            write_file(game / name, "MZ");
        }
        const std::optional<FoundGameConf> found = find_game_conf(game);
        ASSERT_TRUE(found);
        const std::optional<ConfProgram> program = game_conf_program(game, *found);
        ASSERT_TRUE(program);
        EXPECT_EQ(program->file, fs::canonical(game / c.program));
        EXPECT_EQ(program->args, c.args);
    }
}

TEST(GameConf, NeverLeadsOutOfTheGameFolder) {
    TempDir tmp;
    const fs::path game = tmp / "games/escape";
    // The target really exists, so the empty result below cannot come from a missing file.
    write_file(tmp / "outside/EVIL.EXE", "MZ");
    write_file(game / "dosbox.conf", "[autoexec]\nmount c ../../outside\nc:\nEVIL.EXE\n");
    write_file(game / "GAME.EXE", "MZ");
    const std::optional<FoundGameConf> found = find_game_conf(game);
    ASSERT_TRUE(found);
    // The configuration is still found, but its program is refused: ../../outside from
    // games/escape lands beside games. GAME.EXE is not offered in its place.
    EXPECT_EQ(program_file(game, *found), std::nullopt);
    // A folder that does not exist gives an empty result, not an exception.
    EXPECT_EQ(find_game_conf(tmp / "missing"), std::nullopt);
}

}  // namespace
}  // namespace tavrin
