/*
 * Builds small disk images in temporary folders and checks what the floppy code makes of them:
 * whether an image counts as a FAT disk, a booter or no floppy, which programs it holds, and which
 * game entry a set of images yields. Each check rests on the one before it: an image's kind
 * decides whether it is detected, the detected images are scanned for programs, and find_disc_game
 * turns both into an entry with choices. The tests share game_content as the source of their FAT
 * disks, but each has its own temporary folder. One test reads the shipped disk images instead,
 * and the last one runs the inspect program as a separate process.
 */
#include "discs/floppy_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "discs/cd_source.h"
#include "discs/disc_game.h"
#include "discs/fat_image.h"
#include "common/process.h"
#include "support/disc_builder.h"
#include "support/dos_disk_builder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// A little game to put on a floppy: a program, its set-up, a batch file in
// a folder and data.
fs::path game_content(const fs::path& dir) {
    // The names matter more than the bytes: GAME.EXE and GO.BAT should be offered as programs,
    // SETUP.EXE and README.TXT should not. Tests further down spell out the resulting lists, so
    // adding or renaming a file here changes what they must expect.
    const fs::path content = dir / "content";
    write_file(content / "GAME.EXE", "MZ game");
    write_file(content / "SETUP.EXE", "MZ setup");
    write_file(content / "DATA" / "GO.BAT", "@echo off\r\n");
    write_file(content / "README.TXT", "read me\r\n");
    return content;
}

TEST(FloppyKind, SizeAndBootSectorDecide) {
    test::TempDir dir;
    const fs::path content = game_content(dir.path());
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        // Empty means the file must not be taken for a floppy at all, which is a different answer
        // from Booter.
        std::optional<FloppyKind> expected;
    } cases[] = {
        {"a 1.44 MB FAT image", [&](const fs::path& f) { test::make_fat_floppy(f, 1440, content); }, FloppyKind::Fat},
        {"a 1.44 MB image of zeros: a booter's size without a file system",
         [](const fs::path& f) { write_file(f, std::string(1440 * 1024, '\0')); }, FloppyKind::Booter},
        {"a 720 KB FAT image", [&](const fs::path& f) { test::make_fat_floppy(f, 720, content); }, FloppyKind::Fat},
        {"a 360 KB FAT image, empty", [&](const fs::path& f) { test::make_fat_floppy(f, 360, empty); },
         FloppyKind::Fat},
        {"a 2.88 MB FAT image", [&](const fs::path& f) { test::make_fat_floppy(f, 2880, empty); }, FloppyKind::Fat},
        {"a 720 KB image of zeros boots nothing DOSBox would start",
         [](const fs::path& f) { write_file(f, std::string(720 * 1024, '\0')); }, std::nullopt},
        {"a 1 MB data file named .img", [](const fs::path& f) { write_file(f, std::string(1024 * 1024, 'x')); },
         std::nullopt},
        {"a 1.44 MB FAT image with a byte more",
         [&](const fs::path& f) {
             test::make_fat_floppy(f, 1440, empty);
             // The image is read back whole before write_file replaces it. The result is 1440 *
             // 1024 + 1 = 1474561 bytes with its boot sector intact, so the size alone has to rule
             // it out.
             write_file(f, test::read_file(f) + "x");
         },
         std::nullopt},
        {"a DOS 1 disk: no parameter block, its FAT's media byte says 160 KB",
         [](const fs::path& f) {
             // 160 * 1024 bytes are 320 sectors of 512. The boot sector stays zero, and the FAT
             // begins in the second sector, at byte 512, with the media byte FE followed by two FF
             // bytes. Without those three bytes the disk would be zeros throughout.
             std::string disk(160 * 1024, '\0');
             disk[512] = static_cast<char>(0xFE);
             disk[513] = disk[514] = static_cast<char>(0xFF);
             write_file(f, disk);
         },
         FloppyKind::Fat},
        {"a booter floppy", [](const fs::path& f) { test::make_booter_floppy(f); }, FloppyKind::Booter},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own file, so no case can pass on an image left by the
        // one before.
        const fs::path image = dir / ("case" + std::to_string(n++) + ".img");
        c.make(image);
        EXPECT_EQ(floppy_kind(image), c.expected);
    }
    // A path that can't be read as a file, missing or a folder, gives an empty result like any
    // other non-floppy.
    EXPECT_FALSE(floppy_kind(dir / "missing.img"));
    EXPECT_FALSE(floppy_kind(dir.path()));
}

TEST(FloppyKind, EveryShippedFloppyIsAFatDiskWithItsGameOnIt) {
    const fs::path shipped = fs::path(TAVRIN_SOURCE_DIR) / ".." / "shared" / "corpus" / "shipped-dev";
    ASSERT_TRUE(fs::is_directory(shipped)) << shipped;
    int images = 0;
    for (const fs::directory_entry& game : fs::directory_iterator(shipped)) {
        // Both arms yield a vector by value, and the range-for keeps that temporary alive for the
        // whole loop. A plain file beside the game folders contributes an empty list.
        for (const std::string& floppy :
             game.is_directory() ? detect_floppies(game.path()) : std::vector<std::string>{}) {
            SCOPED_TRACE(floppy);
            ++images;
            EXPECT_EQ(floppy_kind(floppy), FloppyKind::Fat);
            const std::optional<std::vector<std::string>> names = fat_file_names(floppy);
            // Stops here if the file system can't be read, since the next line looks inside the
            // optional.
            ASSERT_TRUE(names);
            EXPECT_FALSE(names->empty());
        }
    }
    // Guards against the loop passing because it found nothing to check. The number has to change
    // together with the shipped set.
    EXPECT_EQ(images, 9);
    const std::vector<std::string> comic = scan_floppy_for_exes(shipped / "captain-comic-pcsig1450" / "DISK1450.img");
    // Asks only that the game's own program is among those found, since the disk may hold others;
    // the whole list is printed on failure.
    EXPECT_NE(std::find(comic.begin(), comic.end(), "A:\\COMIC.EXE"), comic.end()) << ::testing::PrintToString(comic);
    const std::vector<std::string> kroz = scan_floppy_for_exes(shipped / "titanic-kroz-pcsig0832" / "DISK0832.img");
    EXPECT_NE(std::find(kroz.begin(), kroz.end(), "A:\\KINGDOM.COM"), kroz.end()) << ::testing::PrintToString(kroz);
}

TEST(ScanFloppyForExes, ListsTheProgramsAsRunFromDriveA) {
    test::TempDir dir;
    const fs::path image = dir / "disk.img";
    test::make_fat_floppy(image, 1440, game_content(dir.path()));
    // Names are relative to the root of the disk, with backslashes, and sorted by the whole path,
    // which puts DATA\GO.BAT ahead of GAME.EXE. This list is unfiltered: it still has the text
    // file and the set-up program.
    EXPECT_EQ(fat_file_names(image), (std::vector<std::string>{"DATA\\GO.BAT", "GAME.EXE", "README.TXT", "SETUP.EXE"}));
    // The set-up program never starts the game.
    EXPECT_EQ(scan_floppy_for_exes(image), (std::vector<std::string>{"A:\\GAME.EXE", "A:\\DATA\\GO.BAT"}));
    test::make_booter_floppy(dir / "boot.img");
    // A booter has no file system to list and the short file is no disk, yet both give an empty
    // list rather than an error.
    EXPECT_TRUE(scan_floppy_for_exes(dir / "boot.img").empty());
    write_file(dir / "short.img", "tiny");
    EXPECT_TRUE(scan_floppy_for_exes(dir / "short.img").empty());
}

TEST(DetectFloppies, FoundWhereDiscsAreAndOrderedByDiskNumber) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    // Disk 2 is written before disk 1 and the endings differ in case, so the expected order has to
    // come from sorting and not from the order of creation.
    test::make_fat_floppy(game / "Disks" / "Game Disk 2.IMA", 720, empty);
    test::make_fat_floppy(game / "Disks" / "Game Disk 1.ima", 720, empty);
    test::make_fat_floppy(game / "extra.vfd", 360, empty);
    test::make_fat_floppy(game / "mixed.Img", 360, empty);             // an ending in mixed case is not one
    write_file(game / "TITLE.IMG", std::string(1024 * 1024, 'x'));     // a data file
    test::make_fat_floppy(game / "a" / "b" / "deep.flp", 360, empty);  // deeper than media are looked for
    test::make_tree(dir / "disc", {"GAME.EXE"});
    test::make_iso(dir / "disc", game / "cd.img");  // a disc, whatever its ending
    // The image directly in the game folder comes before those in Disks, and there disk 1 comes
    // before disk 2.
    EXPECT_EQ(detect_floppies(game),
              (std::vector<std::string>{(game / "extra.vfd").string(), (game / "Disks" / "Game Disk 1.ima").string(),
                                        (game / "Disks" / "Game Disk 2.IMA").string()}));
    // The same folder gives the disc scan only the ISO image, so the two scans don't claim the
    // same file.
    EXPECT_EQ(detect_cd_source(game), (std::vector<std::string>{(game / "cd.img").string()}));
}

TEST(FindDiscGame, AFloppyGameRunsFromDriveAOrBootsItsDisk) {
    test::TempDir dir;
    const fs::path content = game_content(dir.path());
    const fs::path floppies = dir / "floppies";
    test::make_fat_floppy(floppies / "DISK1.IMG", 1440, content);
    // The second disk holds GO.BAT in its root. No A:\GO.BAT appears among the choices below, so
    // they come from the first disk alone.
    test::make_fat_floppy(floppies / "DISK2.IMG", 1440, dir / "content" / "DATA");

    std::optional<DiscGameFound> found = find_disc_game(floppies, "floppies", std::nullopt, "2024-03-09");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->entry["floppies"], Json({(floppies / "DISK1.IMG").string(), (floppies / "DISK2.IMG").string()}));
    EXPECT_EQ(found->entry["cd_isos"], Json::array());
    EXPECT_TRUE(is_disc_game(found->entry));
    EXPECT_FALSE(boots_from_floppy(found->entry));
    // With two candidates and no database entry the program stays empty and the decision is left
    // to the choices.
    EXPECT_EQ(found->entry["cd_exe"], "");
    EXPECT_EQ(found->choices, (std::vector<std::string>{"A:\\GAME.EXE", "A:\\DATA\\GO.BAT"}));

    // The database's program lies on the floppy.
    found = find_disc_game(floppies, "floppies", Json{{"exe", "GAME.EXE"}}, "2024-03-09");
    ASSERT_TRUE(found);
    // The bare name gains its drive, GAME.EXE becoming A:\GAME.EXE, and with the program settled
    // there is nothing left to choose.
    EXPECT_EQ(found->entry["cd_exe"], "A:\\GAME.EXE");
    EXPECT_TRUE(found->choices.empty());

    const fs::path booter = dir / "booter";
    test::make_booter_floppy(booter / "BOOT.IMG");
    found = find_disc_game(booter, "booter", std::nullopt, "2024-03-09");
    ASSERT_TRUE(found);
    // Without files to run, the entry records that the disk itself is booted, and no choices are
    // offered.
    EXPECT_EQ(found->entry["floppy_boot"], true);
    EXPECT_TRUE(boots_from_floppy(found->entry));
    EXPECT_TRUE(found->choices.empty());

    const fs::path nothing = dir / "nothing";
    write_file(nothing / "TITLE.IMG", std::string(1024 * 1024, 'x'));
    // A data file with an image's ending is no medium, so no game comes out of the folder.
    EXPECT_FALSE(find_disc_game(nothing, "nothing", std::nullopt, "2024-03-09"));
}

TEST(FindDiscGame, InspectPrintsTheGameAFloppySetMakes) {
    test::TempDir dir;
    write_file(dir / "disk" / "INSTALL.BAT", "@echo off\r\n");
    write_file(dir / "disk" / "GAME.EXE", "MZ");
    // The disk is built from a plain folder, which serves again below as a folder without any
    // image.
    test::make_fat_floppy(dir / "game" / "DISK1.IMG", 720, dir / "disk");
    const ProcessResult out = run_process({TAVRIN_INSPECT, "disc-game", (dir / "game").string()}, ProcessIo::Capture);
    ASSERT_TRUE(out.succeeded()) << out.err;
    const Json printed = Json::parse(out.out);
    EXPECT_EQ(printed["entry"]["floppies"], Json::array({(dir / "game" / "DISK1.IMG").string()}));
    // The batch file is reported as the installer and kept out of the choices, leaving one
    // program.
    EXPECT_EQ(printed["choices"], Json::array({"A:\\GAME.EXE"}));
    EXPECT_EQ(printed["installer"], "A:\\INSTALL.BAT");
    const ProcessResult none = run_process({TAVRIN_INSPECT, "disc-game", (dir / "disk").string()}, ProcessIo::Capture);
    // The folder has programs in it but no disk image, so the answer printed is a JSON null.
    EXPECT_EQ(Json::parse(none.out), Json(nullptr));
}

}  // namespace
}  // namespace tavrin
