/*
 * Checks which disc images detect_cd_source finds in a game folder, and in what order. For each
 * test the fixture makes a small ISO image and the same disc in raw sectors; lay_out copies them
 * under the names a case lists, and found_in runs the detection and returns paths relative to the
 * game folder. The cases settle how endings, content, sheets, folder depth, links and disc numbers
 * decide the result. The last test gets the list through the inspect program instead.
 */
#include "discs/cd_source.h"

#include <gtest/gtest.h>

#include "common/process.h"
#include "library/entry.h"
#include "support/disc_builder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// Real images, made once per test: an ISO 9660 image and the same disc in
// raw 2352-byte sectors.
class DetectCdSource : public ::testing::Test {
protected:
    // Has to stay the first member: iso and raw are initialised from it, in the order of
    // declaration.
    test::TempDir dir;
    fs::path iso = dir / "made" / "disc.iso";
    fs::path raw = dir / "made" / "disc.bin";

    void SetUp() override {
        // Each step reads what the one before made: the tree becomes the ISO image, and that image
        // the raw one.
        test::make_tree(dir / "content", {"GAME/GAME.EXE"});
        test::make_iso(dir / "content", iso);
        test::write_raw_bin(iso, raw);
    }

    // Lays out a game folder: "iso:", "raw:" and "audio:" put an image of that
    // kind at the path; "sheet:" a CUE sheet naming the data track and the
    // audio track after "|" as written; anything else a small data file.
    void lay_out(const fs::path& game, const std::vector<std::string>& files) {
        for (const std::string& spec : files) {
            // "raw:Game.bin" gives the kind "raw" and the rest "Game.bin"; "GAME.EXE" has no
            // colon, so its kind is empty and the rest is the whole text. Splitting at the first
            // colon leaves the one in a track name such as C:\Games\Game.bin alone.
            const size_t colon = spec.find(':');
            const std::string kind = colon == std::string::npos ? "" : spec.substr(0, colon);
            const std::string rest = spec.substr(colon == std::string::npos ? 0 : colon + 1);
            if (kind == "sheet") {
                // For "Game.cue=A.bin|B.bin" eq is 8 and bar 14: the sheet is Game.cue, the data
                // track the 5 characters from 9, and the audio track B.bin. Without a bar the
                // length is huge, and substr stops at the end of the text.
                const size_t eq = rest.find('=');
                const size_t bar = rest.find('|');
                test::write_cue_sheet(game / rest.substr(0, eq), rest.substr(eq + 1, bar - eq - 1),
                                      bar == std::string::npos ? "" : rest.substr(bar + 1));
                continue;
            }
            const fs::path file = game / rest;
            fs::create_directories(file.parent_path());
            if (kind == "iso" || kind == "raw") {
                // The ending comes from the case and the content from the kind, so the two can be
                // combined freely. copy_file throws if the target exists, so a case names each
                // image once.
                fs::copy_file(kind == "iso" ? iso : raw, file);
            } else if (kind == "audio") {
                test::write_silent_audio_track(file, 1);
            } else {
                write_file(file, "data");
            }
        }
    }

    std::vector<std::string> found_in(const fs::path& game) {
        std::vector<std::string> relative;
        for (const std::string& disc : detect_cd_source(game)) {
            // Works on the text alone and follows no links, so an image reached through a linked
            // folder keeps the link's name.
            relative.push_back(fs::path(disc).lexically_relative(game).string());
        }
        return relative;
    }
};

TEST_F(DetectCdSource, EachSheetIsOneDiscAndOnlyRealDiscsCount) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> discs;
    };
    // The order of discs counts too. In the case one level down, Music/Game.cue leads because
    // neither its folder nor its name has a disc number, then come CD1 and Disc 2, while
    // x/y/deep.iso is two folders down and left out. A bare name such as DATA.BIN makes a file
    // holding the word "data", so a matching ending alone does not make it a disc; nor does an
    // audio track without a sheet.
    const std::vector<Case> cases = {
        {"a sheet with its tracks is one disc",
         {"sheet:Game.cue=Game (Track 1).bin|Game (Track 2).bin", "raw:Game (Track 1).bin", "audio:Game (Track 2).bin"},
         {"Game.cue"}},
        {"a sheet and its one BIN", {"sheet:Game.cue=Game.bin", "raw:Game.bin"}, {"Game.cue"}},
        {"the sheet names its tracks in another case",
         {"sheet:game.cue=GAME (TRACK 1).BIN|GAME (TRACK 2).BIN", "raw:Game (Track 1).bin", "audio:Game (Track 2).bin"},
         {"game.cue"}},
        {"the sheet names its tracks with a path of where it was made",
         {"sheet:Game.cue=C:\\Games\\Game\\Game.bin|../old/Audio.bin", "raw:Game.bin", "audio:Audio.bin"},
         {"Game.cue"}},
        {"both cases of every ending, by content",
         {"iso:a.iso", "iso:b.ISO", "raw:c.bin", "raw:d.BIN", "iso:e.img", "raw:f.IMG", "raw:g.mdf", "iso:h.MDF"},
         {"a.iso", "b.ISO", "c.bin", "d.BIN", "e.img", "f.IMG", "g.mdf", "h.MDF"}},
        {"data files named like images are not discs",
         {"GAME.EXE", "DATA.BIN", "MUSIC.IMG", "audio:TRACK02.BIN", "notes.cue", "empty.iso"},
         {}},
        {"mixed-case endings are not images", {"iso:a.Iso", "raw:c.Bin"}, {}},
        {"images one level down, not deeper",
         {"iso:CD1/GAME.ISO", "iso:Disc 2/GAME.ISO", "iso:x/y/deep.iso", "sheet:Music/Game.cue=Game.bin",
          "raw:Music/Game.bin"},
         {"Music/Game.cue", "CD1/GAME.ISO", "Disc 2/GAME.ISO"}},
        {"an installed game's own data files", {"GAME.EXE", "SOUND/MUSIC.BIN", "DATA/LEVELS.IMG"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The description is also the folder's name, so two cases must not share one, or their
        // files would mix.
        const fs::path game = dir / "games" / c.what;
        fs::create_directories(game);
        lay_out(game, c.files);
        EXPECT_EQ(found_in(game), c.discs);
    }
}

TEST_F(DetectCdSource, DiscSetsAreOrderedByTheirDiscNumber) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> discs;
    };
    // Numbers are compared as numbers: as text, disc10 would come before disc2. A number in the
    // folder's name counts as well, so Disc 1/z.iso comes before Disc 2/b.iso although b sorts
    // before z. In WC3CD1 it is the number after CD that decides, as the 3 is the same in the
    // whole set.
    const std::vector<Case> cases = {
        {{"iso:disc10.iso", "iso:disc2.iso", "iso:disc1.iso"}, {"disc1.iso", "disc2.iso", "disc10.iso"}},
        {{"sheet:Game (Disc 2).cue=Game (Disc 2).bin", "raw:Game (Disc 2).bin", "sheet:Game (Disc 1).cue=Game (Disc 1).bin",
          "raw:Game (Disc 1).bin"},
         {"Game (Disc 1).cue", "Game (Disc 2).cue"}},
        {{"iso:WC3CD2.ISO", "iso:WC3CD1.ISO", "iso:WC3CD3.ISO"}, {"WC3CD1.ISO", "WC3CD2.ISO", "WC3CD3.ISO"}},
        {{"iso:game_cd_2.iso", "iso:game_cd_1.iso"}, {"game_cd_1.iso", "game_cd_2.iso"}},
        {{"iso:game-2.iso", "iso:game-1.iso"}, {"game-1.iso", "game-2.iso"}},
        {{"iso:Disc2.img", "iso:Disc1.img"}, {"Disc1.img", "Disc2.img"}},
        {{"iso:CD2/GAME.ISO", "iso:CD10/GAME.ISO", "iso:CD1/GAME.ISO"}, {"CD1/GAME.ISO", "CD2/GAME.ISO", "CD10/GAME.ISO"}},
        {{"iso:Disc 2/b.iso", "iso:Disc 1/z.iso"}, {"Disc 1/z.iso", "Disc 2/b.iso"}},
        // A disc without a number is the main one: it comes first.
        {{"iso:extras-2.iso", "iso:game.iso"}, {"game.iso", "extras-2.iso"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const fs::path game = dir / "sets" / std::to_string(i);
        fs::create_directories(game);
        lay_out(game, cases[i].files);
        EXPECT_EQ(found_in(game), cases[i].discs);
    }
}

TEST_F(DetectCdSource, ADiscFolderLinkedFromElsewhereCountsOnlyUnderADiscName) {
    const fs::path game = dir / "game";
    // The folder two holds a real image, so when the link named extras gives nothing, the reason
    // is its name and not its content. A real folder needs no such name, as Music in the first
    // test shows.
    lay_out(dir / "store", {"iso:one/B.ISO", "iso:one/a.iso", "iso:one/deeper/c.iso", "iso:two/z.iso"});
    fs::create_directories(game);
    fs::create_directory_symlink(dir / "store" / "two", game / "extras");  // not a disc name: never looked at
    EXPECT_TRUE(detect_cd_source(game).empty());

    // Cd1 passes as a disc name in mixed case. Both images share its number, so their names
    // decide, capitals before small letters, and deeper/c.iso is again one level too far down.
    fs::create_directory_symlink(dir / "store" / "one", game / "Cd1");
    EXPECT_EQ(found_in(game), (std::vector<std::string>{"Cd1/B.ISO", "Cd1/a.iso"}));
}

TEST_F(DetectCdSource, FolderNamedLikeAnImageAndUnlistableFoldersGiveNothing) {
    // A folder with an image's ending, a path that does not exist and a file given as the folder
    // all yield an empty list and no exception.
    fs::create_directories(dir / "game" / "disc.iso");
    EXPECT_TRUE(detect_cd_source(dir / "game").empty());
    EXPECT_TRUE(detect_cd_source(dir / "missing").empty());
    EXPECT_TRUE(detect_cd_source(iso).empty());
}

TEST_F(DetectCdSource, InspectPrintsTheDiscsInOrder) {
    lay_out(dir / "game", {"iso:cd/disc10.iso", "iso:cd/disc2.iso", "sheet:Game.cue=Track 1.bin", "raw:Track 1.bin"});
    // Run as its own process, so the command line and the printed JSON are tested along with the
    // detection. The output has to be one JSON array and nothing else, or parse throws. Game.cue
    // leads as it has no number, then 2 comes before 10.
    const ProcessResult out = run_process({TAVRIN_INSPECT, "cd-images", (dir / "game").string()}, ProcessIo::Capture);
    ASSERT_TRUE(out.succeeded()) << out.err;
    EXPECT_EQ(Json::parse(out.out), Json::array({(dir / "game" / "Game.cue").string(),
                                                 (dir / "game" / "cd" / "disc2.iso").string(),
                                                 (dir / "game" / "cd" / "disc10.iso").string()}));
}

}  // namespace
}  // namespace tavrin
