#include "detection/exe_detection.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/process.h"
#include "library/entry.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

// Paths relative to the game folder, in detection order, with their scores.
using Ranking = std::vector<std::pair<std::string, int>>;

fs::path make_game(const fs::path& dir, const std::vector<std::string>& files) {
    fs::create_directories(dir);
    for (const std::string& file : files) {
        write_file(dir / file, "MZ");
    }
    return fs::canonical(dir);
}

// A game folder holding `files` (path, content).
fs::path make_game_with(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    fs::create_directories(dir);
    for (const auto& [file, content] : files) {
        write_file(dir / file, content);
    }
    return dir;
}

Ranking ranking(const ScoredDetection& detection, const fs::path& game) {
    Ranking out;
    for (const ScoredExe& exe : detection.ranked) {
        out.emplace_back(exe.path.lexically_relative(game).string(), exe.score);
    }
    return out;
}

std::vector<std::string> sorted_relative(const std::vector<fs::path>& paths, const fs::path& game) {
    std::vector<std::string> out;
    for (const fs::path& p : paths) {
        out.push_back(p.lexically_relative(game).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DetectExe, WorkedExamplesRankAndPickTheGame) {
    struct Example {
        const char* folder;
        Ranking expected;
        std::optional<std::string> best;
    };
    const Example examples[] = {
        {"doom", {{"DOOM.EXE", 12}, {"SETUP.EXE", -6}, {"DOOM.BAT", -10}, {"INSTALL.BAT", -11}}, "DOOM.EXE"},
        {"keen4", {{"KEEN4/START.BAT", 13}, {"KEEN4/KEEN4E.EXE", 5}, {"KEEN4/UNINSTAL.EXE", -5}}, "KEEN4/START.BAT"},
        {"my_game-2", {{"GAME/MYGAME.EXE", 5}, {"GAME/PLAY.EXE", 2}, {"MYGAME.BAT", -10}}, std::nullopt},
        {"tyrian",
         {{"TYRIAN.EXE", 12}, {"SOUND/SETSOUND.EXE", -1}, {"SETUP.EXE", -6}, {"DOSBOX/dosbox.exe", -10}},
         "TYRIAN.EXE"},
    };
    TempDir tmp;
    for (const Example& ex : examples) {
        std::vector<std::string> files;
        for (const auto& [file, score] : ex.expected) {
            files.push_back(file);
        }
        // Files the detection must pass over, next to the candidates.
        files.push_back("README.TXT");
        files.push_back("DATA/MAP01.WAD");
        const fs::path game = make_game(tmp / "games" / ex.folder, files);

        const ScoredDetection scored = detect_exe_scored(game, ex.folder);
        EXPECT_EQ(ranking(scored, game), ex.expected) << ex.folder;
        const ExeDetection plain = detect_exe(game, ex.folder);
        EXPECT_EQ(plain.best, ex.best ? std::optional(game / *ex.best) : std::nullopt) << ex.folder;
        ASSERT_EQ(plain.candidates.size(), scored.ranked.size()) << ex.folder;
        for (size_t i = 0; i < plain.candidates.size(); ++i) {
            EXPECT_EQ(plain.candidates[i], scored.ranked[i].path) << ex.folder;
        }
    }
}

TEST(ScoreExe, AppliesEachRule) {
    struct Case {
        const char* game_folder;
        const char* file;  // relative to the game folder
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {"game", "uninstall.exe", "game", 2 - 20},              // four overlapping setup fragments
        {"game", "SETUP.EXE", "game", 2 - 3 - 5},               // launcher name and setup fragment
        {"game", "dosbox-staging/dosbox.exe", "game", 5 - 15},  // two wrapper fragments count once
        {"Boxer Games", "GAME.EXE", "game", 2 + 10 - 15},       // at the top the game folder is the parent
        {"game", "ULTRASNDS/ULTRAMID.EXE", "game", 5 - 12},
        {"game", "START.BAT", "doom", -8 + 2},          // no good-batch bonus at the top
        {"game", "START.BAT", "start-up", -8 - 4 + 2},  // start occurs in startup
        {"game", "DOOM.BAT", "DOOM", -8 - 4 + 2},       // the key in any case
        {"game", "a/b/GAME.BAT", "x", 8 + 1},
        {"game", "a/b/c/RUN.BAT", "x", 8},
        {"game", "a/b/c/d/e/RUN.EXE", "x", 0},
        {"game", "MY_GAME-2.EXE", "my_game-2", 2 + 10},
        {"game", "MYGAME2.EXE", "my_game-2", 2},  // separators stay in the key for .exe
        {"game", "DOOM.COM", "doom", 2 + 10},  // a .COM program is found by its name too
        {"game", "ÉCRAN.EXE", "écran", 2 + 10},  // lower-cased beyond ASCII
    };
    TempDir tmp;
    for (const Case& c : cases) {
        const fs::path game = make_game(tmp / c.game_folder, {c.file});
        EXPECT_EQ(score_exe(game / c.file, game, c.key), c.expected) << c.game_folder << '/' << c.file;
    }
}

TEST(DetectExe, FindsDosProgramsWhateverTheCaseOfTheExtension) {
    TempDir tmp;
    const fs::path game =
        make_game(tmp / "game", {"GAME.EXE", "game.exe", "Game.Exe", "go.bat", "GO.BAT", "Go.Bat", "GAME.COM",
                                 "game.exe.txt", "MAPS.EXE/LEVEL1.EXE", "a/b/c/d/DEEP.EXE"});
    EXPECT_EQ(sorted_relative(detect_exe(game, "game").candidates, game),
              (std::vector<std::string>{"GAME.COM", "GAME.EXE", "GO.BAT", "Game.Exe", "Go.Bat", "MAPS.EXE/LEVEL1.EXE",
                                        "a/b/c/d/DEEP.EXE", "game.exe", "go.bat"}));
}

TEST(DetectExe, OnlyDosProgramsAreCandidates) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // path, content
        std::string key;
        std::vector<std::string> candidates;
        std::optional<std::string> best;
    };
    const Case cases[] = {
        // A Mac's archiver leaves attribute records beside every file.
        {"mac junk",
         {{"GAME.EXE", "MZ"}, {"__MACOSX/._GAME.EXE", "MZ"}, {"__MACOSX/SUB/SETUP.EXE", "MZ"}, {"._START.BAT", "x"}},
         "game",
         {"GAME.EXE"},
         "GAME.EXE"},
        {"not programs",
         {{"GAME.EXE", "MZ"}, {"EMPTY.EXE", ""}, {"EMPTY.BAT", ""}, {"NOTES.EXE", "text"}, {"OLD.EXE", "ZM"}},
         "game",
         {"GAME.EXE", "OLD.EXE"},
         "GAME.EXE"},
        {"com only", {{"ZORK1.COM", "\xe9"}, {"ZORK1.DAT", "data"}}, "zork", {"ZORK1.COM"}, "ZORK1.COM"},
        // Typing the name runs the .COM.
        {"com beside exe",
         {{"INVADERS.COM", "\xe9"}, {"INVADERS.EXE", "MZ"}, {"SOI.EXE", "MZ"}},
         "invaders",
         {"INVADERS.COM", "INVADERS.EXE", "SOI.EXE"},
         "INVADERS.COM"},
        {"mixed case", {{"Game.Exe", "MZ"}, {"README.TXT", "x"}}, "game", {"Game.Exe"}, "Game.Exe"},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        const fs::path game = make_game_with(tmp / c.name, c.files);
        const ExeDetection detection = detect_exe(game, c.key);
        EXPECT_EQ(sorted_relative(detection.candidates, fs::canonical(game)), c.candidates) << c.name;
        EXPECT_EQ(detection.best, c.best ? std::optional(fs::canonical(game) / *c.best) : std::nullopt) << c.name;
    }
}

TEST(DetectExe, EvidenceBreaksTiesOrLeavesThemToTheUser) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<std::string> best;
        std::string first;   // the likeliest, first in the list
        std::string reason;  // beside the first
    };
    const Case cases[] = {
        // DOS shortened names: WL for Wasteland; extenders and archivers never start a game.
        {"wasteland",
         {{"WL.EXE", "MZ"}, {"EDIT.EXE", "MZ"}, {"DOS4GW.EXE", "MZ"}, {"PKUNZIP.EXE", "MZ"}},
         "WL.EXE",
         "WL.EXE",
         "named after the game"},
        // The packager's start script names the program after a `cd`, in
        // spite of a clear score for another.
        {"pool",
         {{"AUTORUN.BAT", "@echo off\r\ncd pool\r\ncls\r\nstart\r\nexit\r\n"},
          {"POOL/START.EXE", "MZ"},
          {"POOL/POOL.EXE", "MZ"}},
         "POOL/START.EXE",
         "POOL/START.EXE",
         "started by AUTORUN.BAT"},
        // A DOS extender given the program runs that program.
        {"mk", {{"PLAY.BAT", "DOS32A MK\r\n"}, {"MK.EXE", "MZ"}, {"DOS32A.EXE", "MZ"}, {"SETUP.EXE", "MZ"}}, "MK.EXE",
         "MK.EXE", "started by PLAY.BAT"},
        // A start script that leads to the game's own batch file starting
        // several programs (a menu, a card detection) is the start.
        {"lemmings",
         {{"AUTORUN.BAT", "lemmings.bat\r\n"},
          {"LEMMINGS.BAT", "vgalemmi\r\ncgalemmi\r\n"},
          {"VGALEMMI.EXE", "MZ"},
          {"CGALEMMI.EXE", "MZ"}},
         "AUTORUN.BAT",
         "AUTORUN.BAT",
         "the start batch file"},
        // A batch file that only hands over to the game's own, adding a
        // setting for some player, is no start script: the user confirms,
        // the game's own first.
        {"lemmings",
         {{"WEB.BAT", "config -set cpu core=simple\r\ncall lemmings.bat\r\n"},
          {"LEMMINGS.BAT", "vgalemmi\r\ncgalemmi\r\n"},
          {"VGALEMMI.EXE", "MZ"},
          {"CGALEMMI.EXE", "MZ"}},
         std::nullopt,
         "LEMMINGS.BAT",
         "the game's start batch file"},
        // Two batch files giving one program other arguments are two starts
        // (a demo and the game); the start script says which.
        {"blaster",
         {{"DEMO.BAT", "blast /demo\r\n"}, {"START.BAT", "blast /full\r\n"}, {"BLAST.EXE", "MZ"}},
         "START.BAT",
         "START.BAT",
         "the start batch file"},
        // One of them starting the program alone says the start they share.
        {"blaster",
         {{"DEMO.BAT", "blast /demo\r\n"}, {"START.BAT", "blast\r\n"}, {"BLAST.EXE", "MZ"}},
         "BLAST.EXE",
         "BLAST.EXE",
         "started by START.BAT"},
        // A batch file that switches the screen first is another start than
        // the game alone: asked, the game first.
        {"quest",
         {{"GAME/PLAY.BAT", "mode mono\r\nknight\r\n"}, {"GAME/KNIGHT.EXE", "MZ"}},
         std::nullopt,
         "GAME/KNIGHT.EXE",
         "started by PLAY.BAT"},
        // One that runs the game alone is the game.
        {"quest", {{"GAME/PLAY.BAT", "knight\r\n"}, {"GAME/KNIGHT.EXE", "MZ"}}, "GAME/KNIGHT.EXE", "GAME/KNIGHT.EXE",
         "started by PLAY.BAT"},
        // A batch file holding the game's DOSBox configuration, whatever its
        // name, mounts a folder of the collection it came from.
        {"cyborg",
         {{"IAFIX.BAT", "[autoexec]\r\nmount c .\\Games\\cyborg\r\nc:\r\ncd EPIC\r\npinball\r\n"},
          {"EPIC/PINBALL.EXE", "MZ"},
          {"EPIC/EP9.EXE", "MZ"},
          {"FLOPPY/GO.EXE", "MZ"}},
         "EPIC/PINBALL.EXE",
         "EPIC/PINBALL.EXE",
         "started by IAFIX.BAT"},
        {"cyborg",
         {{"IAFIX.BAT", "attrib -r *.*\r\ncd EPIC\r\npinball\r\n"},
          {"EPIC/PINBALL.EXE", "MZ"},
          {"EPIC/EP9.EXE", "MZ"},
          {"FLOPPY/GO.EXE", "MZ"}},
         std::nullopt,
         "EPIC/EP9.EXE",
         ""},
        // The one program beside a set-up program and an extender.
        {"quarantine",
         {{"QDEMO.EXE", "MZ"}, {"INSTALL.EXE", "MZ"}, {"DOS4GW.EXE", "MZ"}},
         "QDEMO.EXE",
         "QDEMO.EXE",
         "the only program that is not a helper"},
        {"quarantine", {{"QDEMO.EXE", "MZ"}, {"EDITOR.EXE", "MZ"}, {"DOS4GW.EXE", "MZ"}}, std::nullopt, "EDITOR.EXE", ""},
        // A slow-down tool that starts the game is a helper.
        {"wizardry",
         {{"MOSLOWIZ.COM", "\xe9 DS.EXE "}, {"DS.EXE", "MZ"}, {"PKZIP.EXE", "MZ"}},
         "DS.EXE",
         "DS.EXE",
         "the only program that is not a helper"},
        // Nothing says more than the score, which the user is not shown.
        {"tie", {{"A/ONE.EXE", "MZ"}, {"B/TWO.EXE", "MZ"}}, std::nullopt, "A/ONE.EXE", ""},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        // A folder of its own for each case; some share the game's name.
        const fs::path game = make_game_with(tmp / std::to_string(&c - cases) / c.name, c.files);
        const fs::path root = fs::canonical(game);
        const ExeDetection detection = detect_exe(game, c.name);
        EXPECT_EQ(detection.best, c.best ? std::optional(root / *c.best) : std::nullopt) << c.name;
        ASSERT_FALSE(detection.candidates.empty()) << c.name;
        EXPECT_EQ(detection.candidates.front(), root / c.first) << c.name;
        EXPECT_TRUE(detection.reasons.front().find(c.reason) != std::string::npos)
            << c.name << ": " << detection.reasons.front();
        for (const std::string& reason : detection.reasons) {
            EXPECT_EQ(reason.find("score"), std::string::npos) << c.name << ": " << reason;
        }
    }
}

// What the programs' bytes say, one piece of evidence per folder, each with
// the folder where it must not count.
TEST(DetectExe, ProgramsBytesSizesAndCopiesSayWhichProgramIsTheGame) {
    using namespace std::string_literals;  // names between NUL bytes, as programs hold them
    const std::string big(30000, 'x');
    const std::string data = "\0LEVEL1.DAT\0LEVEL2.DAT\0SPRITES.DAT\0"s;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<std::string> best;
        std::string first;
        std::string reason;  // beside the first
        std::string absent = {};  // evidence that must show beside no program
    };
    const Case cases[] = {
        // A tiny loader names the program named after the game, which alone
        // quits: the user is asked, and told.
        {"sciv",
         {{"SIERRA.COM", "\xe9\0SCIV.EXE\0"s}, {"SCIV.EXE", "MZ" + big}},
         std::nullopt,
         "SCIV.EXE",
         "started by SIERRA.COM"},
        // A loader named after the game, starting programs that are not, is
        // the way in (TD for Test Drive, starting its CGA and EGA programs).
        {"testdrive",
         {{"TD.EXE", "MZ\0TDCGA.EXE\0TDEGA.EXE\0"s}, {"TDCGA.EXE", "MZ" + big}, {"TDEGA.EXE", "MZ" + big}},
         "TD.EXE",
         "TD.EXE",
         "starts the other programs"},
        // Nor is a loader named after the game chosen by its name alone when
        // what it starts is named so too (a trainer, or the game itself).
        {"rogue",
         {{"ROGUE.COM", "\xe9\0ROGUE.EXE\0"s}, {"ROGUE.EXE", "MZ" + big}},
         std::nullopt,
         "ROGUE.COM",
         "starts the other programs"},
        // Counter: a loader that names nothing leaves the clear score alone.
        {"sciv", {{"SIERRA.COM", "\xe9"}, {"SCIV.EXE", "MZ" + big}}, "SCIV.EXE", "SCIV.EXE", "", "started by"},
        // Counter: an intro and a game naming each other are a ring.
        {"ring",
         {{"A/TITLE.EXE", "MZ\0GAME.EXE\0"s}, {"B/GAME.EXE", "MZ\0TITLE.EXE\0"s}},
         std::nullopt,
         "A/TITLE.EXE",
         "",
         "start"},
        // The main program is far larger than its tied rival.
        {"large", {{"A/ONE.EXE", "MZ" + big.substr(0, 900)}, {"B/TWO.EXE", "MZ" + big}}, std::nullopt, "B/TWO.EXE",
         "the largest program"},
        {"large", {{"A/ONE.EXE", "MZ" + big.substr(0, 20000)}, {"B/TWO.EXE", "MZ" + big}}, std::nullopt, "A/ONE.EXE",
         "", "largest"},
        // The program that names the game's data files.
        {"data",
         {{"A/ONE.EXE", "MZ" + std::string(data.size(), 'x')},
          {"B/TWO.EXE", "MZ" + data},
          {"LEVEL1.DAT", ""},
          {"LEVEL2.DAT", ""},
          {"SPRITES.DAT", ""}},
         std::nullopt,
         "B/TWO.EXE",
         "names the game's data files"},
        // Counter: names of files the folder does not hold.
        {"data", {{"A/ONE.EXE", "MZ" + std::string(data.size(), 'x')}, {"B/TWO.EXE", "MZ" + data}}, std::nullopt,
         "A/ONE.EXE", "", "data files"},
        // Two identical copies: the packager meant the shallower one.
        {"copies", {{"GAME.EXE", "MZ copy"}, {"OLD/GAME.EXE", "MZ copy"}}, "GAME.EXE", "GAME.EXE",
         "the shallower of two copies"},
        {"copies", {{"GAME.EXE", "MZ one"}, {"OLD/GAME.EXE", "MZ two"}}, std::nullopt, "OLD/GAME.EXE", "", "cop"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        const fs::path game = make_game_with(tmp / c.name, c.files);
        const fs::path root = fs::canonical(game);
        const ExeDetection detection = detect_exe(game, c.name);
        const std::string trace = std::string(c.name) + " first " + c.first;
        EXPECT_EQ(detection.best, c.best ? std::optional(root / *c.best) : std::nullopt) << trace;
        ASSERT_FALSE(detection.candidates.empty()) << trace;
        EXPECT_EQ(detection.candidates.front(), root / c.first) << trace;
        EXPECT_NE(detection.reasons.front().find(c.reason), std::string::npos)
            << trace << ": " << detection.reasons.front();
        for (const std::string& reason : detection.reasons) {
            EXPECT_TRUE(c.absent.empty() || reason.find(c.absent) == std::string::npos) << trace << ": " << reason;
        }
    }
}

TEST(DetectExe, TheGamesOwnConfigurationNamesItsProgram) {
    TempDir tmp;
    const fs::path game = tmp / "bundle";
    write_file(game / ".jsdos/dosbox.conf", "[cpu]\ncycles=max\n[autoexec]\nmount c .\nc:\ncd game\nmain.exe\n");
    write_file(game / "GAME/MAIN.EXE", "MZ");
    write_file(game / "BUNDLE.EXE", "MZ");  // the score alone would pick it
    const ScoredDetection detection = detect_exe_scored(game, "bundle");
    EXPECT_EQ(detection.best, fs::canonical(game / "GAME/MAIN.EXE"));
    EXPECT_EQ(detection.reason, "the game's DOSBox configuration");
    ASSERT_TRUE(detection.game_conf);
    EXPECT_EQ(detection.game_conf->conf.cycles, "max");
}

TEST(DetectExe, BestNeedsALeadOfMoreThanThree) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        size_t candidates;
        std::optional<std::string> best;
    };
    const Case cases[] = {
        {"empty", {}, 0, std::nullopt},
        {"no candidates", {"README.TXT", "DATA/MAPS.DAT"}, 0, std::nullopt},
        {"single low scorer", {"SETUP.EXE"}, 1, "SETUP.EXE"},
        {"tie", {"A/ONE.EXE", "B/TWO.EXE"}, 2, std::nullopt},
        {"gap of 3", {"A/ONE.EXE", "TWO.EXE"}, 2, std::nullopt},
        {"gap of 4", {"A/ONE.EXE", "B/C/TWO.EXE"}, 2, "A/ONE.EXE"},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        const fs::path game = make_game(tmp / c.name, c.files);
        const ExeDetection detection = detect_exe(game, "game");
        EXPECT_EQ(detection.candidates.size(), c.candidates) << c.name;
        EXPECT_EQ(detection.best, c.best ? std::optional(game / *c.best) : std::nullopt) << c.name;
    }
}

TEST(DetectExe, LinksToCandidatesAndFoldersInsideCountOnce) {
    TempDir tmp;
    const fs::path game = make_game(tmp / "game", {"GAME.EXE", "REAL/TOOL.EXE"});
    fs::create_symlink("GAME.EXE", game / "ALIAS.EXE");
    fs::create_directories(game / "SUB");
    fs::create_symlink("../GAME.EXE", game / "SUB/LINK.BAT");
    // Leaves the folder and comes back in: still the same file.
    fs::create_symlink(game / "../game/GAME.EXE", game / "ROUNDTRIP.EXE");
    fs::create_directory_symlink("REAL", game / "LINKED");

    const ExeDetection detection = detect_exe(game, "game");
    EXPECT_EQ(sorted_relative(detection.candidates, game), (std::vector<std::string>{"GAME.EXE", "REAL/TOOL.EXE"}));
    EXPECT_EQ(detection.best, game / "GAME.EXE");
}

TEST(DetectExe, LinksLeadingOutsideTheGameFolderAreDropped) {
    TempDir tmp;
    make_game(tmp / "elsewhere", {"EVIL.EXE", "BIN/TOOL.EXE"});
    const fs::path game = make_game(tmp / "game", {"A/ONE.EXE", "TWO.EXE"});
    fs::create_symlink(tmp / "elsewhere/EVIL.EXE", game / "OUT.EXE");
    fs::create_symlink("../elsewhere/BIN/TOOL.EXE", game / "A/GOOD.BAT");
    fs::create_directory_symlink(tmp / "elsewhere/BIN", game / "BIN");
    fs::create_symlink("MISSING.EXE", game / "BROKEN.EXE");

    const ExeDetection detection = detect_exe(game, "game");
    EXPECT_EQ(sorted_relative(detection.candidates, game), (std::vector<std::string>{"A/ONE.EXE", "TWO.EXE"}));
}

TEST(DetectExe, GameFolderGivenThroughALinkYieldsCanonicalPaths) {
    TempDir tmp;
    const fs::path game = make_game(tmp / "real/doom", {"DOOM.EXE", "SETUP.EXE"});
    fs::create_directory_symlink(game, tmp / "alias");

    const ExeDetection detection = detect_exe(tmp / "alias", "doom");
    EXPECT_EQ(detection.candidates, (std::vector<fs::path>{game / "DOOM.EXE", game / "SETUP.EXE"}));
    EXPECT_EQ(detection.best, game / "DOOM.EXE");
}

// Root reads any folder whatever its permission bits; a child process that
// gives up that power sees the folder closed as any user would. Returns the
// candidates the child found, or nothing when the power cannot be dropped.
std::optional<std::vector<fs::path>> detect_without_override(const fs::path& game, const std::string& key) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, data) != 0) {
            ::_exit(2);
        }
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        }
        if (::syscall(SYS_capset, &header, data) != 0) {
            ::_exit(2);
        }
        std::string out;
        for (const fs::path& p : detect_exe(game, key).candidates) {
            out += p.string() + '\n';
        }
        const bool written = ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(written ? 0 : 2);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::vector<fs::path> paths;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        paths.emplace_back(text.substr(start, end - start));
    }
    return paths;
}

TEST(DetectExe, SkipsSubFoldersThatCannotBeRead) {
    TempDir tmp;
    const fs::path game =
        make_game(tmp / "game", {"GAME.EXE", "LOCKED/HIDDEN.EXE", "LOCKED/INNER/DEEP.EXE", "OPEN/B.BAT"});
    fs::permissions(game / "LOCKED", fs::perms::none);

    const std::optional<std::vector<fs::path>> found = detect_without_override(game, "game");
    if (!found && ::geteuid() == 0) {
        GTEST_SKIP() << "running as root, and this system does not let the test give up reading any folder";
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(sorted_relative(*found, game), (std::vector<std::string>{"GAME.EXE", "OPEN/B.BAT"}));
}

TEST(DetectExe, FragmentsAboveTheGameFolderLowerEveryCandidateAlike) {
    const std::vector<std::string> files = {"X/RUN.EXE", "MAIN.EXE", "SETUP.EXE", "GO.BAT"};
    struct Case {
        const char* parent;
        const char* folder;  // also the game key
        int offset;
    };
    const Case cases[] = {
        {"Sound Library/ULTRASNDS", "game", -18},
        {"plain", "sound-of-fury", -6},
    };
    TempDir tmp;
    const fs::path base = make_game(tmp / "plain/game", files);
    const Ranking expected = ranking(detect_exe_scored(base, "game"), base);
    for (const Case& c : cases) {
        const fs::path game = make_game(tmp / c.parent / c.folder, files);
        Ranking shifted = expected;
        for (auto& [file, score] : shifted) {
            score += c.offset;
        }
        EXPECT_EQ(ranking(detect_exe_scored(game, c.folder), game), shifted) << c.parent << '/' << c.folder;
    }
}

TEST(InspectDetect, PrintsRankedCandidatesWithScoresAndBest) {
    TempDir tmp;
    const fs::path doom = make_game(tmp / "doom", {"DOOM.EXE", "SETUP.EXE"});
    const fs::path tie = make_game(tmp / "tie", {"A/ONE.EXE", "B/TWO.EXE"});

    const ProcessResult clear = run_process({TAVRIN_INSPECT, "detect", doom.string(), "DOOM"}, ProcessIo::Capture);
    ASSERT_TRUE(clear.succeeded()) << clear.err;
    const Json expected = {
        {"candidates",
         {{{"path", (doom / "DOOM.EXE").string()},
           {"score", 12},
           {"evidence", {"the only program that is not a helper"}},
           {"weighed", 14}},
          {{"path", (doom / "SETUP.EXE").string()}, {"score", -6}, {"evidence", Json::array()}, {"weighed", -6}}}},
        {"best", (doom / "DOOM.EXE").string()},
        {"reason", "clear score"},
        {"args", ""},
    };
    EXPECT_EQ(Json::parse(clear.out), expected);

    // The arguments the game's configuration gives its program.
    write_file(tmp / "pack/dosbox.conf", "[autoexec]\nmount c .\nc:\ngame -cdrom\n");
    write_file(tmp / "pack/GAME.EXE", "MZ");
    write_file(tmp / "pack/SETUP.EXE", "MZ");
    const ProcessResult conf =
        run_process({TAVRIN_INSPECT, "detect", (tmp / "pack").string(), "pack"}, ProcessIo::Capture);
    ASSERT_TRUE(conf.succeeded()) << conf.err;
    EXPECT_EQ(Json::parse(conf.out)["args"], "-cdrom");

    const ProcessResult unsure = run_process({TAVRIN_INSPECT, "detect", tie.string(), "tie"}, ProcessIo::Capture);
    ASSERT_TRUE(unsure.succeeded()) << unsure.err;
    const Json doc = Json::parse(unsure.out);
    EXPECT_EQ(doc["candidates"].size(), 2u);
    EXPECT_TRUE(doc["best"].is_null());
    EXPECT_EQ(doc["reason"], "no clear winner");

    for (const std::vector<std::string>& bad : {std::vector<std::string>{TAVRIN_INSPECT, "detect", doom.string()},
                                                {TAVRIN_INSPECT, "detect", (tmp / "missing").string(), "x"}}) {
        const ProcessResult failed = run_process(bad, ProcessIo::Capture);
        EXPECT_TRUE(failed.exited_normally && failed.exit_code == 1) << bad.back();
        EXPECT_TRUE(failed.out.empty()) << bad.back();
        EXPECT_FALSE(failed.err.empty()) << bad.back();
    }
}

}  // namespace
}  // namespace tavrin
