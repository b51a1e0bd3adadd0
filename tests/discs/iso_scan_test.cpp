/*
 * Checks how programs are found on CD images, from the bare ranking of names up to the inspect
 * command's output. rank_disc_exes turns recorded names into a sorted list, iso_record_names walks
 * the directories, and scan_iso_for_exes gives the ranked programs of an ISO, a raw BIN or the
 * data track of a cue sheet. Good images are built from folder trees; damaged ones are copies of a
 * good image with single directory fields overwritten. Further tests bound the memory and the
 * number of records a crafted image can cost, and check that unreadable input gives an empty list.
 */
#include "discs/iso_scan.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/process.h"
#include "library/entry.h"
#include "support/disc_builder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::make_iso;
using test::make_tree;
using test::write_file;
using Names = std::vector<std::string>;

TEST(RankDiscExes, KeepsProgramsOnceExeThenBatThenComWithoutExcludedOrShortStems) {
    // The worked example, with the names as the directory records hold them.
    EXPECT_EQ(rank_disc_exes({"SETUP.EXE;1", "INSTALL.EXE;1", "GAME.EXE;1", "X.EXE;1", "GAME.BAT;1", "GO.COM;1"}),
              (Names{"GAME.EXE", "GAME.BAT", "GO.COM"}));
    // The version suffix goes and letters become upper case before duplicates are dropped, so
    // AB.BAT;2 and ab.bat leave one AB.BAT. B.EXE and .EXE fall to the short-stem rule, while
    // CD.EXE with two letters and A.B.EXE with the stem A.B stay. Within one ending the order is
    // alphabetical.
    EXPECT_EQ(rank_disc_exes({"zed.com;1", "b.exe", "AB.BAT;2", "AA.EXE;1", "AA.EXE;1", "ab.bat", "readme.txt;1",
                              "NODOT;1", ";1", "", ".EXE;1", "DOS4GW.EXE;1", "UNINSTALL.EXE", "A.B.EXE;1", "CD.EXE;1"}),
              (Names{"A.B.EXE", "AA.EXE", "CD.EXE", "AB.BAT", "ZED.COM"}));
    // A program in a folder keeps it: same names in two folders stay apart,
    // and the stem rules look at the file name alone.
    EXPECT_EQ(rank_disc_exes({"GAME\\GAME.EXE;1", "game\\tools\\game.exe;1", "GAME.EXE;1", "INSTALL\\SETUP.EXE;1",
                              "GAME.EXE\\X.EXE;1", "SETUP\\PLAY.BAT;1"}),
              (Names{"GAME.EXE", "\\GAME\\GAME.EXE", "\\GAME\\TOOLS\\GAME.EXE", "\\SETUP\\PLAY.BAT"}));
}

class IsoScan : public ::testing::Test {
protected:
    test::TempDir dir;
    // Members are initialised in the order they are declared, so this has to stay below dir, whose
    // path it uses.
    fs::path content = dir / "content";
};

TEST_F(IsoScan, ReadsTheWorkedExampleAndEveryFolderKeepingEachProgramsFolder) {
    make_tree(content, {"SETUP.EXE", "INSTALL.EXE", "GAME.EXE", "X.EXE", "GAME.BAT", "GO.COM", "README.TXT"});
    make_iso(content, dir / "plain.iso");
    EXPECT_EQ(scan_iso_for_exes(dir / "plain.iso"), (Names{"GAME.EXE", "GAME.BAT", "GO.COM"}));

    // Clears the first tree, or its files would land on the second image too.
    fs::remove_all(content);
    make_tree(content, {"GAME.EXE", "BIN/GAME.EXE", "BIN/TOOLS/ZAP.COM", "A/B/C/D/E/F/DEEP.EXE", "DATA/PLAY.BAT"});
    make_iso(content, dir / "folders.iso");
    // The ending outranks the folder: the EXE six folders down comes before the BAT one folder
    // down, and the COM is last.
    EXPECT_EQ(scan_iso_for_exes(dir / "folders.iso"),
              (Names{"GAME.EXE", "\\A\\B\\C\\D\\E\\F\\DEEP.EXE", "\\BIN\\GAME.EXE", "\\DATA\\PLAY.BAT",
                     "\\BIN\\TOOLS\\ZAP.COM"}));
}

TEST_F(IsoScan, UsesTheRecordedNamesNotRockRidgeOrJoliet) {
    make_tree(content, {"Long Game Launcher.exe", "play.bat", "sub folder/another program.com"});
    make_iso(content, dir / "rr.iso", "-R -J");
    const std::optional<Names> recorded = iso_record_names(dir / "rr.iso");
    ASSERT_TRUE(recorded);
    // The long names contain lower-case letters or spaces. Either one in a record would mean that
    // a Rock Ridge or Joliet name had been read.
    for (const std::string& name : *recorded) {
        EXPECT_EQ(name.find_first_of("abcdefghijklmnopqrstuvwxyz "), std::string::npos) << name;
    }
    const Names found = scan_iso_for_exes(dir / "rr.iso");
    EXPECT_EQ(found.size(), 3u);
    for (const std::string& path : found) {
        std::istringstream parts(path);
        for (std::string name; std::getline(parts, name, '\\');) {
            // Eight characters, the dot and three more make 12. The leading backslash of a path
            // yields an empty first part, which passes as well.
            EXPECT_LE(name.size(), 12u) << path;  // 8.3
        }
    }
    EXPECT_NE(std::find(found.begin(), found.end(), "PLAY.BAT"), found.end());
}

TEST_F(IsoScan, ReadsRawBinImagesDirectlyAndThroughTheirCueSheet) {
    make_tree(content, {"WC3.EXE", "DATA/MOVIE.EXE", "DATA/CODE.COM"});
    make_iso(content, dir / "src.iso");
    const fs::path game = dir / "game";
    fs::create_directories(game);
    test::write_raw_bin(dir / "src.iso", game / "Track 01.bin");
    // Makes sure the test really has raw sectors of 2352 bytes and not a copy of the 2048-byte
    // image.
    ASSERT_EQ(fs::file_size(game / "Track 01.bin") % 2352, 0u);
    // DATA/MOVIE.EXE is on the disc but missing here, since its name is among those the ranking
    // leaves out.
    const Names expected = {"WC3.EXE", "\\DATA\\CODE.COM"};
    EXPECT_EQ(scan_iso_for_exes(game / "Track 01.bin"), expected);

    // The sheet gives a Windows path that doesn't exist here. Only its last part, Track 01.bin,
    // matches a file beside the sheet.
    write_file(game / "game.cue",
               "REM made by a test\r\nFILE \"C:\\Games\\WC3\\Track 01.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n"
               "    INDEX 01 00:00:00\r\n");
    EXPECT_EQ(scan_iso_for_exes(game / "game.cue"), expected);

    // An audio track first: the data track's file counts.
    fs::copy_file(dir / "src.iso", game / "data.iso");
    // music.wav is not created, so the scan must get past the audio track without needing its
    // file.
    write_file(game / "MIXED.CUE",
               "FILE music.wav WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nFILE data.iso BINARY\n"
               "  TRACK 02 MODE1/2048\n    INDEX 01 00:00:00\n");
    EXPECT_EQ(scan_iso_for_exes(game / "MIXED.CUE"), expected);

    // In turn: a data file that is missing, a sheet without a data track, a path leading out of
    // the folder, and a quote left open. The third is the subtle one, for src.iso does exist one
    // folder up and must still not be read.
    for (const char* sheet :
         {"FILE missing.bin BINARY\n  TRACK 01 MODE1/2352\n", "FILE music.wav WAVE\n  TRACK 01 AUDIO\n",
          "FILE \"../src.iso\" BINARY\n  TRACK 01 MODE1/2048\n", "FILE \"unterminated\n"}) {
        SCOPED_TRACE(sheet);
        write_file(game / "odd.cue", sheet);
        EXPECT_TRUE(scan_iso_for_exes(game / "odd.cue").empty());
    }
}

// Patches little- and big-endian copies of a 32-bit field of an image.
void put_both_endian(std::fstream& image, std::streamoff at, uint32_t value) {
    // ISO 9660 stores such a number twice, little-endian first. For 0x01020304 the loop fills 04
    // 03 02 01 from the front and 01 02 03 04 towards the back, so both copies agree whichever one
    // a reader uses.
    char bytes[8];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(value >> (8 * i));
        bytes[7 - i] = static_cast<char>(value >> (8 * i));
    }
    // Both helpers seek before they touch the stream, which a file stream requires when reads and
    // writes alternate.
    image.seekp(at);
    image.write(bytes, 8);
}

uint32_t le32_at(std::fstream& image, std::streamoff at) {
    unsigned char b[4];
    image.seekg(at);
    image.read(reinterpret_cast<char*>(b), 4);
    // The bytes are unsigned so that values from 0x80 up don't smear their sign over the others.
    // The top byte is widened first, because shifting it by 24 as an int could run into the sign
    // bit.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The offset of the record named `name` in the directory that starts at block `lsn`.
std::streamoff record_offset(std::fstream& image, uint32_t lsn, const std::string& name) {
    // Only the directory's first block is searched, which is enough for these small trees.
    std::string sector(2048, '\0');
    image.seekg(static_cast<std::streamoff>(lsn) * 2048);
    image.read(sector.data(), 2048);
    // Byte 0 of a record is its length and so the step to the next one; a zero ends the records of
    // the block. The name's length is at byte 32 and the name follows at 33. Files are recorded
    // with their version, as GAME.EXE;1, folders without.
    for (size_t at = 0; at < 2048 && sector[at] != 0; at += static_cast<unsigned char>(sector[at])) {
        if (sector.compare(at + 33, static_cast<unsigned char>(sector[at + 32]), name) == 0) {
            return static_cast<std::streamoff>(lsn) * 2048 + static_cast<std::streamoff>(at);
        }
    }
    // A wrong name ends the test here, before a patch could be written to some arbitrary place.
    throw std::runtime_error("no record " + name);
}

TEST_F(IsoScan, DamagedImagesEndWithWhatCanBeTrusted) {
    make_tree(content, {"GAME.EXE", "LOOP/INNER/PLAY.EXE", "FAR/AWAY.EXE", "ZZ.EXE"});
    make_iso(content, dir / "good.iso");
    const auto patched = [&](const std::string& name, const std::function<void(std::fstream&, uint32_t)>& patch) {
        const fs::path iso = dir / (name + ".iso");
        fs::copy_file(dir / "good.iso", iso);
        std::fstream image(iso, std::ios::in | std::ios::out | std::ios::binary);
        // The volume descriptor is in block 16, the root's record at byte 156 of it, and a
        // record's start block at byte 2. Together that is 32768 + 158 = 32926. The stream closes
        // when the lambda returns, so the patch is on disk before the scan opens the file.
        patch(image, le32_at(image, 16 * 2048 + 156 + 2));
        return iso;
    };

    // A folder that points back at the root is walked once.
    const fs::path loop = patched("loop", [](std::fstream& image, uint32_t root) {
        const uint32_t loop_dir = le32_at(image, record_offset(image, root, "LOOP") + 2);
        put_both_endian(image, record_offset(image, loop_dir, "INNER") + 2, root);
    });
    // PLAY.EXE is gone because INNER no longer points at its own records, and the root's programs
    // don't appear a second time under \LOOP\INNER.
    EXPECT_EQ(scan_iso_for_exes(loop), (Names{"GAME.EXE", "ZZ.EXE", "\\FAR\\AWAY.EXE"}));

    // A folder whose extent lies past the image is skipped, the rest is read.
    const fs::path far = patched("far", [](std::fstream& image, uint32_t root) {
        // Block 0x7fffffff starts about 4 TB into the file, so the offset must also be computed in
        // more than 32 bits.
        put_both_endian(image, record_offset(image, root, "FAR") + 2, 0x7fffffff);
    });
    EXPECT_EQ(scan_iso_for_exes(far), (Names{"GAME.EXE", "ZZ.EXE", "\\LOOP\\INNER\\PLAY.EXE"}));

    // A folder claiming the rest of the image as its size ends with the image.
    const fs::path huge = patched("huge", [](std::fstream& image, uint32_t root) {
        const uint32_t volume_blocks = le32_at(image, 16 * 2048 + 80);
        const std::streamoff far = record_offset(image, root, "FAR");
        // Only the size changes, at byte 10 of the record. With 200 blocks in the volume and the
        // folder at block 30, it would claim 170 * 2048 = 348160 bytes.
        put_both_endian(image, far + 10, (volume_blocks - le32_at(image, far + 2)) * 2048);
    });
    const Names from_huge = scan_iso_for_exes(huge);
    // Whatever follows the folder's own blocks is now read as records too, so the test pins only a
    // program found outside it.
    EXPECT_NE(std::find(from_huge.begin(), from_huge.end(), "GAME.EXE"), from_huge.end());

    // A record whose name runs past the record is skipped, the next one read.
    const fs::path overrun = patched("overrun", [](std::fstream& image, uint32_t root) {
        image.seekp(record_offset(image, root, "GAME.EXE;1") + 32);
        // The name now claims 200 bytes where GAME.EXE;1 has ten. The record's own length is
        // untouched, which is how the reader can still step to the next one.
        image.put(static_cast<char>(200));
    });
    EXPECT_EQ(scan_iso_for_exes(overrun), (Names{"ZZ.EXE", "\\FAR\\AWAY.EXE", "\\LOOP\\INNER\\PLAY.EXE"}));
}

// Lets the data of this process grow by `bytes` at most from here on: an
// allocation beyond that fails.
void limit_data_growth(rlim_t bytes) {
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t data_kb = 0;
    while (std::getline(status, line)) {
        if (line.starts_with("VmData:")) {
            // Skips the seven characters of the label; stoul passes over the blanks and stops
            // before the unit. The value is in kB, hence the factor 1024 below.
            data_kb = std::stoul(line.substr(7));
        }
    }
    // The hard limit is lowered along with the soft one, so an ordinary process can't raise it
    // again. Call this only in a process that is about to end.
    const rlimit limit{data_kb * 1024 + bytes, data_kb * 1024 + bytes};
    ::setrlimit(RLIMIT_DATA, &limit);
}

TEST_F(IsoScan, FoldersSharingTheirBlocksAreReadOnceInBoundedMemory) {
    // 850 folders one block apart over 1.7 MB of records, in a sparse 700 MB
    // image: walking each folder's blocks anew took nearly a gigabyte.
    const fs::path image = dir / "crafted.iso";
    const Names programs = test::write_overlapping_folders_image(image, 850, 700ull << 20);
    // The block runs in a child process, which keeps the limit away from the other tests. If the
    // scan needs more than 32 MB it fails or comes back with a different list, and either way the
    // exit code is not 0.
    EXPECT_EXIT(
        {
            limit_data_growth(32 << 20);
            std::exit(scan_iso_for_exes(image) == programs ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const std::optional<Names> recorded = iso_record_names(image);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->size(), 850u * 20);  // each name once
}

TEST_F(IsoScan, TheWalkEndsAtItsBoundOfDirectoryRecords) {
    // The root's own two records count as well.
    const std::vector<std::pair<size_t, size_t>> cases = {
        {3000, 3000}, {ISO_MAX_DIRECTORY_RECORDS + 1000, ISO_MAX_DIRECTORY_RECORDS - 2}};
    for (const auto& [files, expected] : cases) {
        SCOPED_TRACE(files);
        test::write_crowded_root_image(dir / "crowded.iso", files);
        const std::optional<Names> recorded = iso_record_names(dir / "crowded.iso");
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->size(), expected);
    }
}

TEST_F(IsoScan, UnreadableFilesGiveNothing) {
    make_tree(content, {"GAME.EXE"});
    make_iso(content, dir / "good.iso");
    const std::string good = test::read_file(dir / "good.iso");
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(12);
    std::string noise(200000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    const std::vector<std::pair<const char*, std::string>> files = {
        {"empty.iso", ""},
        {"short.iso", good.substr(0, 20000)},        // ends before the volume descriptor
        {"no-root.iso", good.substr(0, 17 * 2048)},  // ends before the root folder
        {"random.iso", noise},
        {"text.cue", "this is not a cue sheet"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        write_file(dir / name, bytes);
        EXPECT_TRUE(scan_iso_for_exes(dir / name).empty());
    }
    EXPECT_TRUE(scan_iso_for_exes(dir / "missing.iso").empty());
    EXPECT_TRUE(scan_iso_for_exes(dir.path()).empty());
    // Opening a pipe for reading normally blocks until someone writes to it, so a mistake here
    // would show as a hanging test.
    ASSERT_EQ(::mkfifo((dir / "pipe.iso").c_str(), 0600), 0);
    EXPECT_TRUE(scan_iso_for_exes(dir / "pipe.iso").empty());  // and does not wait for a writer
}

TEST_F(IsoScan, InspectPrintsTheListAndNothingElse) {
    make_tree(content, {"GAME.EXE", "GO.COM", "GAME/GAME.EXE"});
    make_iso(content, dir / "disc.iso");
    // 40000 bytes reach past the end of block 16 at 34816, so a descriptor can be read and has to
    // be refused for its content, not for a short file.
    write_file(dir / "broken.iso", std::string(40000, '\x55'));
    const std::vector<std::pair<fs::path, Json>> cases = {{dir / "disc.iso", Json::array({"GAME.EXE", "\\GAME\\GAME.EXE", "GO.COM"})},
                                                          {dir / "broken.iso", Json::array()},
                                                          {dir / "missing.iso", Json::array()}};
    for (const auto& [image, expected] : cases) {
        SCOPED_TRACE(image.string());
        const ProcessResult out = run_process({TAVRIN_INSPECT, "cd-scan", image.string()}, ProcessIo::Capture);
        // A broken or missing image still counts as success: the caller learns of it only through
        // the empty list.
        ASSERT_TRUE(out.succeeded());
        EXPECT_EQ(Json::parse(out.out), expected);
        EXPECT_EQ(out.err, "");  // libcdio says nothing on its own
    }
}

}  // namespace
}  // namespace tavrin
