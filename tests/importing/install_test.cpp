/*
 * Follows a game that has to be installed from its media: find_installer names the program to run
 * as a DOS path, make_install_folder provides an empty folder for it, and installed_game turns
 * what was written there into a library entry. The order matters, since installed_game reads the
 * folder after the installer has run and reports nothing if it is still empty. The tests build or
 * load real disc and floppy images, but write the installed files themselves instead of running an
 * installer.
 */
#include "importing/install.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/disc_builder.h"
#include "support/dos_disk_builder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::write_file;

TEST(FindInstaller, TheInstallerAtTheRootOfTheFirstMedium) {
    test::TempDir dir;
    // Each call needs its own `name`, because content folder and image are named after it and all
    // share one directory. Files left from another case would change which installer is found.
    const auto floppy_with = [&](const std::string& name, const std::vector<std::string>& files) {
        const fs::path content = dir / ("content " + name);
        fs::create_directories(content);
        for (const std::string& file : files) {
            write_file(content / file, "x");
        }
        const fs::path image = dir / (name + ".img");
        test::make_fat_floppy(image, 360, content);
        return Json{{"cd_mount", true}, {"floppies", {image.string()}}};
    };
    const fs::path shipped = fs::path(TAVRIN_SOURCE_DIR) / ".." / "shared" / "corpus" / "shipped-dev";
    const auto shipped_disk = [&](const std::string& game, const std::string& disk) {
        return Json{{"cd_mount", true}, {"floppies", {(shipped / game / disk).string()}}};
    };
    // Holds both INSTALL.EXE and SETUP.EXE, so the case using it checks which of them comes first.
    test::make_tree(dir / "disc", {"INSTALL.EXE", "SETUP.EXE", "GAME/GAME.EXE"});
    test::make_iso(dir / "disc", dir / "disc.iso");
    // A disc is looked at before the floppies, which gives D: instead of A:. Among the names,
    // HARDSET.BAT beats SETUP.EXE, and BTINSTAL.BAT counts as an installer while UNINSTAL.EXE does
    // not. No value means that the game has nothing to install.
    const struct {
        const char* what;
        Json entry;
        std::optional<std::string> expected;
    } cases[] = {
        {"a disc's INSTALL.EXE before its SETUP.EXE",
         {{"cd_mount", true}, {"cd_isos", {(dir / "disc.iso").string()}}, {"floppies", {"/no/floppy.img"}}},
         "D:\\INSTALL.EXE"},
        {"a floppy's INSTALL.BAT", floppy_with("plain", {"INSTALL.BAT", "GAME.EXE"}), "A:\\INSTALL.BAT"},
        {"INSTALAR, in any case", floppy_with("spanish", {"instalar.exe"}), "A:\\INSTALAR.EXE"},
        {"a hard-disk set-up before a set-up program", floppy_with("hard", {"SETUP.EXE", "HARDSET.BAT"}),
         "A:\\HARDSET.BAT"},
        {"only the root's programs install", floppy_with("deep", {"GAME/INSTALL.EXE", "INSTALL.TXT"}), std::nullopt},
        {"an uninstaller installs nothing", floppy_with("un", {"UNINSTAL.EXE"}), std::nullopt},
        {"no media", {{"cd_mount", true}}, std::nullopt},
        // Real disks: the installer each one's instructions name.
        {"BassTour's BTINSTAL.BAT", shipped_disk("basstour-pcsig1319", "DISK1319.img"), "A:\\BTINSTAL.BAT"},
        {"PC Pente's HARDSET.BAT, not its options program SETUP.EXE", shipped_disk("pcpente-pcsig0993", "DISK0993.img"),
         "A:\\HARDSET.BAT"},
        {"Quizzer's INSTALL.BAT", shipped_disk("quizzer-pcsig1449", "DISK1449.img"), "A:\\INSTALL.BAT"},
        {"Captain Comic runs from its floppy", shipped_disk("captain-comic-pcsig1450", "DISK1450.img"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(find_installer(c.entry), c.expected);
    }
}

TEST(MakeInstallFolder, ANewEmptyFolderNoGameKeeps) {
    test::TempDir dir;
    const fs::path games = dir / "games";
    write_file(games / "quest" / "SAVE.DAT", "someone's");
    // quest-2 is only in the library, not on disc, while quest is only on disc. Both sources have
    // to be checked to arrive at quest-3.
    const Library library = {make_entry({{"extracted_path", (games / "quest-2").string()}})};
    EXPECT_EQ(make_install_folder(games, "quest", library), games / "quest-3");
    // The folder is created by the call, not just named.
    EXPECT_TRUE(fs::is_empty(games / "quest-3"));
    EXPECT_EQ(make_install_folder(games, "other", library), games / "other");
}

TEST(InstalledGame, RunsTheInstalledProgramWithItsMediaStillMounted) {
    test::TempDir dir;
    const Json media = {{"id", "quest"},
                        {"name", "Quest"},
                        {"extracted_path", "/media/quest"},
                        {"cd_mount", true},
                        {"floppies", {"/media/quest/1.img", "/media/quest/2.img"}},
                        {"cd_exe", ""}};
    const fs::path folder = dir / "quest";
    fs::create_directories(folder);
    // An empty folder gives no game, so an installer that was cancelled adds no entry.
    EXPECT_FALSE(installed_game(media, folder, "A:\\INSTALL.BAT")) << "nothing installed";

    write_file(folder / "QUEST" / "QUEST.EXE", "MZ");
    std::optional<InstalledGame> game = installed_game(media, folder, "A:\\INSTALL.BAT");
    ASSERT_TRUE(game);
    // The entry starts from the media's own: extracted_path moves to the install folder, which DOS
    // sees as the root of C:, so QUEST/QUEST.EXE becomes C:\QUEST\QUEST.EXE. The floppies keep
    // their paths so that the game can still ask for them.
    EXPECT_EQ(game->entry["extracted_path"], folder.string());
    EXPECT_EQ(game->entry["cd_exe"], "C:\\QUEST\\QUEST.EXE");
    EXPECT_EQ(game->entry["floppies"], media["floppies"]);
    EXPECT_EQ(game->entry["installer"], "A:\\INSTALL.BAT");
    EXPECT_TRUE(game->choices.empty());

    // Two programs with nothing to tell them apart still make a game, but cd_exe stays empty and
    // both are offered as DOS paths on C:.
    const fs::path unsure = dir / "unsure";
    write_file(unsure / "PART1.EXE", "MZ");
    write_file(unsure / "PART2.EXE", "MZ");
    game = installed_game(media, unsure, "A:\\INSTALL.BAT");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->entry["cd_exe"], "") << "no clear winner: the user chooses";
    EXPECT_EQ(game->choices.size(), 2u);
    EXPECT_EQ(game->choices.front().substr(0, 3), "C:\\");
}

}  // namespace
}  // namespace tavrin
