/*
 * Checks the functions that turn a disc game's name, images and database record into a library
 * entry, a message about swapping discs and a choice of programs. The paths are made up and no
 * file is written, so each result rests on the text handed in. Tables cover the record's fields
 * and the lookup of its program; the message is compared word for word, as the user reads it.
 */
#include "discs/disc_game.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(MakeCdEntry, TakesWhatTheRecordHasAndDefaultsTheRest) {
    struct Case {
        const char* what;
        std::optional<Json> record;
        Json expected;  // the fields that depend on the record
    };
    // A field that is absent takes its default, but one that is present and empty does not: xms as
    // "" and ems as null become false, while a record without them gives true. Memory comes down
    // to a smaller size, 3 to 2 and 320 to 256, and may be given as text. Numbers for cycles and
    // exe are stored as text. Without a title the name is made from the folder's: space_quest-4
    // becomes Space Quest 4.
    const std::vector<Case> cases = {
        {"no record",
         std::nullopt,
         {{"name", "Space Quest 4"},
          {"cycles", "auto"},
          {"memsize", 16},
          {"xms", true},
          {"ems", true},
          {"cd_exe", ""}}},
        {"a record with no fields counts as none",
         Json::object(),
         {{"name", "Space Quest 4"},
          {"cycles", "auto"},
          {"memsize", 16},
          {"xms", true},
          {"ems", true},
          {"cd_exe", ""}}},
        {"a record without title or exe",
         Json{{"cycles", "max"}, {"memsize", "3"}, {"xms", ""}, {"ems", nullptr}},
         {{"name", "Space Quest 4"},
          {"cycles", "max"},
          {"memsize", 2},
          {"xms", false},
          {"ems", false},
          {"cd_exe", ""}}},
        {"a full record",
         Json{{"title", "Space Quest IV"}, {"cycles", 20000}, {"memsize", 320}, {"exe", 7}},
         {{"name", "Space Quest IV"},
          {"cycles", "20000"},
          {"memsize", 256},
          {"xms", true},
          {"ems", true},
          {"cd_exe", "7"}}},
    };
    const std::vector<std::string> isos = {"/games/space_quest-4/SQ4.ISO"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json entry = make_cd_entry("/games/space_quest-4", "space_quest-4", c.record, isos, "2024-03-09");
        // Just the fields a case lists are compared. The entry is const, so looking up a field
        // cannot add it, and each listed one has to be there.
        for (const auto& [field, value] : c.expected.items()) {
            EXPECT_EQ(entry[field], value) << field;
        }
        EXPECT_EQ(entry["id"], "space_quest-4");
        EXPECT_EQ(entry["archive_name"], "space_quest-4");
        EXPECT_EQ(entry["date_added"], "2024-03-09");
        EXPECT_EQ(entry["cd_isos"], Json(isos));
    }
}

TEST(FolderName, IsTheLastComponentWithOrWithoutATrailingSeparator) {
    EXPECT_EQ(folder_name("/srv/dos/wc3"), "wc3");
    // std::filesystem gives an empty filename for a path that ends in a slash, so this form needs
    // care of its own.
    EXPECT_EQ(folder_name("/srv/dos/wc3/"), "wc3");
}

TEST(MultiDiscMessage, OnlyForMoreThanOneImage) {
    EXPECT_FALSE(multi_disc_message(Json{{"name", "X"}, {"cd_isos", {"/a/x.iso"}}}));
    EXPECT_FALSE(multi_disc_message(Json{{"name", "X"}}));
    // The numbers come from the place in the list, not from the file names, and the folders are
    // dropped: /b/c/2.bin is shown as 2.bin.
    EXPECT_EQ(multi_disc_message(Json{{"name", "X"}, {"cd_isos", {"/a/1.cue", "/b/c/2.bin", "3.iso"}}}),
              "X has 3 discs:\n  Disc 1: 1.cue\n  Disc 2: 2.bin\n  Disc 3: 3.iso\n\n"
              "Disc 1 will be mounted as D: on launch.\nPress Ctrl+F4 in DOSBox to swap discs.");
    // Discs and floppies are counted apart: one of each makes two images but still no message.
    EXPECT_FALSE(multi_disc_message(Json{{"name", "X"}, {"cd_isos", {"/a/x.iso"}}, {"floppies", {"/a/1.img"}}}));
    EXPECT_EQ(multi_disc_message(Json{{"name", "X"}, {"floppies", {"/a/START.IMG", "/a/b/GAME.IMA"}}}),
              "X has 2 floppy disks:\n  Disk 1: START.IMG\n  Disk 2: GAME.IMA\n\n"
              "Disk 1 will be in drive A: on launch.\nPress Ctrl+F4 in DOSBox to swap disks "
              "(DOSBox 0.74 puts disk 2 in drive B: instead).");
    // With several of both, the two texts follow each other, discs first, with a blank line
    // between.
    EXPECT_EQ(
        multi_disc_message(Json{{"name", "X"}, {"cd_isos", {"1.iso", "2.iso"}}, {"floppies", {"a.img", "b.img"}}}),
        "X has 2 discs:\n  Disc 1: 1.iso\n  Disc 2: 2.iso\n\n"
        "Disc 1 will be mounted as D: on launch.\nPress Ctrl+F4 in DOSBox to swap discs.\n\n"
        "X has 2 floppy disks:\n  Disk 1: a.img\n  Disk 2: b.img\n\n"
        "Disk 1 will be in drive A: on launch.\nPress Ctrl+F4 in DOSBox to swap disks "
        "(DOSBox 0.74 puts disk 2 in drive B: instead).");
}

TEST(DiscGamePrograms, InstalledOnesComeFirstOnCAndTheDatabaseProgramIsFoundThere) {
    const std::vector<std::string> disc = {"GAME.EXE", "\\WC3\\WC3.EXE"};
    // With nothing installed the disc's programs come back as they are, without a drive letter.
    EXPECT_EQ(disc_game_choices({}, disc), disc);
    // Once both drives are in the list, the disc's programs need D: to tell them apart. GAME.EXE
    // and \WC3\WC3.EXE each get exactly one backslash after the colon, whether or not they began
    // with one.
    EXPECT_EQ(disc_game_choices({"C:\\WC3\\WC3.EXE", "C:\\GO.BAT"}, disc),
              (std::vector<std::string>{"C:\\WC3\\WC3.EXE", "C:\\GO.BAT", "D:\\GAME.EXE", "D:\\WC3\\WC3.EXE"}));

    const std::vector<std::string> installed = {"C:\\wc3\\wc3.exe", "C:\\TOOLS\\WC3.EXE", "C:\\GO.BAT"};
    // Case is ignored and a slash counts as a backslash, but the answer keeps the installed
    // spelling: WC3.EXE gives C:\wc3\wc3.exe. A path has to match as a path, so CD\WC3.EXE does
    // not fall back to an installed WC3.EXE in another folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"WC3.EXE", "C:\\wc3\\wc3.exe"},         // a bare name: the first installed one of that name
        {"tools/wc3.exe", "C:\\TOOLS\\WC3.EXE"},  // a path: that one
        {"\\GO.BAT", "C:\\GO.BAT"},
        {"MOVIE.EXE", "MOVIE.EXE"},                // not installed: the disc's
        {"CD\\WC3.EXE", "CD\\WC3.EXE"},
        {"", ""},
    };
    for (const auto& [record_exe, expected] : cases) {
        EXPECT_EQ(record_program(record_exe, installed), expected) << record_exe;
        // With no installed programs to search, the record's text has to come back unchanged,
        // slashes and case included.
        EXPECT_EQ(record_program(record_exe, {}), record_exe) << "a disc game alone";
    }
}

}  // namespace
}  // namespace tavrin
