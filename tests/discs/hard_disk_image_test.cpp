/*
 * Checks that hard disk images are recognised by a partition table or a FAT volume larger than a
 * floppy, and that the game on them is found and mounted as drive C. read_hard_disk supplies the
 * volume's offset and the geometry, which the mount command and the program ranking then work
 * from. The last two tests go through find_disc_game, once with the image found by its place in
 * the folder and once with the image named by the game's DOSBox configuration.
 */
#include "discs/hard_disk_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "discs/cd_source.h"
#include "discs/disc_game.h"
#include "support/disc_builder.h"
#include "support/dos_disk_builder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::write_file;

TEST(ReadHardDisk, APartitionTableOrAVolumeLargerThanAFloppy) {
    test::TempDir dir;
    const fs::path content = dir / "content";
    write_file(content / "GAME" / "GAME.BAT", "@echo off\r\n");
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        // Where the FAT volume begins, in bytes from the start of the image: 63 * 512 = 32256
        // behind a partition table, 0 for a bare volume. Empty means the image is no hard disk.
        std::optional<uint64_t> offset;
    } cases[] = {
        {"a partitioned disk", [&](const fs::path& f) { test::make_hard_disk_image(f, 20, content); }, 63 * 512},
        {"a bare FAT volume of 4 MB",
         [&](const fs::path& f) {
             // The size is counted in blocks of 1024 bytes, so 4096 makes 4 MB, and -C creates the
             // file. Should mkfs.fat not run, no image exists and the case fails on the missing
             // disk.
             test::shell("mkfs.fat -C " + test::shell_quote(f.string()) + " 4096 > /dev/null 2>&1");
         },
         0},
        {"a floppy", [&](const fs::path& f) { test::make_fat_floppy(f, 1440, content); }, std::nullopt},
        {"10 MB of zeros", [](const fs::path& f) { write_file(f, std::string(10 << 20, '\0')); }, std::nullopt},
        {"a disc named .img",
         [&](const fs::path& f) { test::make_iso(content, f); }, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path image = dir / ("case" + std::to_string(n++) + ".img");
        c.make(image);
        const std::optional<HardDisk> disk = read_hard_disk(image);
        // Both must be present or both absent; only then may the next lines look inside the two
        // optionals.
        ASSERT_EQ(disk.has_value(), c.offset.has_value());
        if (disk) {
            EXPECT_EQ(disk->volume_offset, *c.offset);
        }
    }
}

TEST(HardDiskGame, TheImageIsCAndItsProgramIsRankedAsInAFolder) {
    test::TempDir dir;
    const fs::path content = dir / "content";
    write_file(content / "GAME" / "GAME.BAT", "@echo off\r\n");
    write_file(content / "GAME" / "SETUP.EXE", "MZ");
    write_file(content / "DOS" / "MEM.EXE", "MZ");
    const fs::path game = dir / "game";
    test::make_hard_disk_image(game / "GAME.IMG", 20, content);
    write_file(game / "README.TXT", "x");
    EXPECT_EQ(detect_hard_disks(game), std::vector<std::string>{(game / "GAME.IMG").string()});

    const std::optional<HardDisk> disk = read_hard_disk(game / "GAME.IMG");
    ASSERT_TRUE(disk);
    // The path is only text here and need not exist; its space shows why it is quoted. The size
    // reads bytes per sector, sectors, heads, cylinders: 512 * 63 * 16 * 20 = 10321920 bytes.
    EXPECT_EQ(hard_disk_imgmount("/g/my game.img", *disk), "imgmount c \"/g/my game.img\" -t hdd -size 512,63,16,20");
    const HardDiskPrograms programs = hard_disk_programs(game / "GAME.IMG", *disk, "game");
    // The set-up program and the DOS tool stay in this ranking, unlike in a floppy's list. The
    // batch file still leads, so neither the EXE ending nor the folder order decides alone.
    ASSERT_EQ(programs.ranked.size(), 3u);
    EXPECT_EQ(programs.ranked.front(), "C:\\GAME\\GAME.BAT");
    EXPECT_EQ(programs.best, "C:\\GAME\\GAME.BAT");

    const std::optional<DiscGameFound> found = find_disc_game(game, "game", std::nullopt, "2024-03-09");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->entry["hdd_image"], (game / "GAME.IMG").string());
    // The ranking's best program goes straight into the entry, as a path on drive C.
    EXPECT_EQ(found->entry["cd_exe"], "C:\\GAME\\GAME.BAT");
    EXPECT_TRUE(is_disc_game(found->entry));
}

TEST(HardDiskGame, TheGamesConfigurationNamesItsHardDiskAndProgram) {
    test::TempDir dir;
    const fs::path content = dir / "content";
    write_file(content / "GAME" / "GAME.EXE", "MZ");
    // Two programs lie side by side, so the expected answer has to come from the configuration's
    // last line.
    write_file(content / "GAME" / "OTHER.EXE", "MZ");
    const fs::path game = dir / "bundle";
    test::make_hard_disk_image(game / "data" / "hd.img", 20, content);  // deeper than images are looked for
    // The lines are followed as DOS would run them: c: selects the drive, cd game enters the
    // folder, and other is started there, giving C:\game\other. The spelling is kept as written,
    // in lower case and without an ending.
    write_file(game / "dosbox.conf",
               "[autoexec]\r\nimgmount c data\\hd.img -size 512,63,16,20\r\nc:\r\ncd game\r\nother\r\n");
    const std::optional<DiscGameFound> found = find_disc_game(game, "bundle", std::nullopt, "2024-03-09");
    ASSERT_TRUE(found);
    // Compared in canonical form, because a path taken from the configuration may be spelled
    // differently and still name the same file.
    EXPECT_EQ(fs::canonical(entry_string(found->entry, "hdd_image")), fs::canonical(game / "data" / "hd.img"));
    EXPECT_EQ(entry_string_list(found->entry, "cd_isos"), std::vector<std::string>{}) << "no disc";
    EXPECT_EQ(found->entry["cd_exe"], "C:\\game\\other");
}

}  // namespace
}  // namespace tavrin
