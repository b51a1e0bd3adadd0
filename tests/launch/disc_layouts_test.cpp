// Disc games laid out as they really come, from the folder to the real
// emulators: the discs Add CD finds there, the program it offers, and the
// command the launch composes, run in Debian's DOSBox and in DOSBox Staging.
// Inside DOS the game's program writes on C: where it ran from and copies a
// file from D:, so both say whether the disc was mounted and the program ran
// from its own drive and folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/process.h"
#include "discs/disc_game.h"
#include "launch/emulator_run.h"
#include "launch/launch_command.h"
#include "support/disc_builder.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// What the program writes, its first argument too, then a wait: Staging
// ignores an exit that comes less than 1.5 s after its start.
std::string probe_batch() {
    return "@echo off\r\n"
           "cd > C:\\WHERE.TXT\r\n"
           "if not \"%1\"==\"\" echo %1 > C:\\ARGS.TXT\r\n"
           "copy D:\\HELLO.TXT C:\\HELLO.TXT > NUL\r\n"
           "choice /t:y,2 /n\r\n";
}

// The content of a disc: the probe in \GAME and a greeting at the root.
fs::path make_disc(const fs::path& work, const std::string& greeting) {
    const fs::path content = work / ("content " + greeting);
    write_file(content / "GAME" / "GAME.BAT", probe_batch());
    write_file(content / "HELLO.TXT", greeting + "\r\n");
    const fs::path iso = work / ("made " + greeting + ".iso");
    test::make_iso(content, iso);
    return iso;
}

// A data track in raw sectors and a silent audio track, under the sheet at
// `sheet` naming them as written.
void make_sheet_set(const fs::path& work, const fs::path& sheet, const std::string& data_file,
                    const std::string& audio_file, const std::string& written_data, const std::string& written_audio) {
    test::write_raw_bin(make_disc(work, "disc 1"), sheet.parent_path() / data_file);
    if (!audio_file.empty()) {
        test::write_silent_audio_track(sheet.parent_path() / audio_file, 4);
    }
    test::write_cue_sheet(sheet, written_data, written_audio);
}

struct Layout {
    const char* name;
    // Lays the game out in the folder, with scratch space beside it.
    std::function<void(const fs::path& game, const fs::path& work)> make;
    std::vector<std::string> discs;  // below the game folder, in order
    std::string program;             // as the picker offers it; empty when the game names it
    std::string ran_in;              // the folder DOS says the program ran in
    std::string args = {};           // the arguments the game's configuration gives its program
};

// Game.cue over "Game (Track 1).bin" (data) and "Game (Track 2).bin" (audio),
// naming them as written.
Layout two_track_sheet(const char* name, const std::string& written_data, const std::string& written_audio) {
    return {name,
            [=](const fs::path& game, const fs::path& work) {
                make_sheet_set(work, game / "Game.cue", "Game (Track 1).bin", "Game (Track 2).bin", written_data,
                               written_audio);
            },
            {"Game.cue"},
            "\\GAME\\GAME.BAT",
            "D:\\GAME"};
}

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = {
        {"IsoProgramInAFolder",
         [](const fs::path& game, const fs::path& work) { fs::copy_file(make_disc(work, "disc 1"), game / "game.iso"); },
         {"game.iso"}, "\\GAME\\GAME.BAT", "D:\\GAME"},
        {"RawBinAlone",
         [](const fs::path& game, const fs::path& work) { test::write_raw_bin(make_disc(work, "disc 1"), game / "GAME.BIN"); },
         {"GAME.BIN"}, "\\GAME\\GAME.BAT", "D:\\GAME"},
        {"SheetWithOneBin",
         [](const fs::path& game, const fs::path& work) {
             make_sheet_set(work, game / "Game.cue", "Game.bin", "", "Game.bin", "");
         },
         {"Game.cue"}, "\\GAME\\GAME.BAT", "D:\\GAME"},
        two_track_sheet("SheetWithDataAndAudioTracks", "Game (Track 1).bin", "Game (Track 2).bin"),
        two_track_sheet("SheetNamingItsTracksInAnotherCase", "GAME (TRACK 1).BIN", "GAME (TRACK 2).BIN"),
        two_track_sheet("SheetNamingOnlyItsDataTrackInAnotherCase", "GAME (TRACK 1).BIN", "Game (Track 2).bin"),
        two_track_sheet("SheetNamingOnlyItsAudioTrackInAnotherCase", "Game (Track 1).bin", "GAME (TRACK 2).BIN"),
        two_track_sheet("SheetNamingItsTracksWithAPathOfWhereItWasMade", "C:\\GAMES\\GAME\\Game (Track 1).bin",
                        "C:\\GAMES\\GAME\\Game (Track 2).bin"),
        {"DiscSetInNumberedFolders",
         [](const fs::path& game, const fs::path& work) {
             fs::create_directories(game / "CD2");
             fs::create_directories(game / "CD1");
             fs::copy_file(make_disc(work, "disc 2"), game / "CD2" / "GAME.ISO");
             fs::copy_file(make_disc(work, "disc 1"), game / "CD1" / "GAME.ISO");
         },
         {"CD1/GAME.ISO", "CD2/GAME.ISO"}, "\\GAME\\GAME.BAT", "D:\\GAME"},
        {"InstalledBesideItsDisc",
         [](const fs::path& game, const fs::path& work) {
             write_file(game / "GAME" / "PLAY.BAT", probe_batch());
             fs::create_directories(game / "CD");
             fs::copy_file(make_disc(work, "disc 1"), game / "CD" / "game.iso");
         },
         {"CD/game.iso"}, "C:\\GAME\\PLAY.BAT", "C:\\GAME"},
        // The game's own configuration names its discs, in its order, deeper
        // than discs are looked for, and the program it runs.
        {"ConfigurationNamesDiscsAndProgram",
         [](const fs::path& game, const fs::path& work) {
             fs::create_directories(game / "data" / "cd");
             fs::copy_file(make_disc(work, "disc 1"), game / "data" / "cd" / "game.iso");
             fs::copy_file(make_disc(work, "extras"), game / "data" / "cd" / "extra.iso");
             write_file(game / "dosbox.conf",
                        "[sblaster]\r\nsbbase=240\r\n"
                        "[autoexec]\r\nmount c .\r\nimgmount d data\\cd\\game.iso data\\cd\\extra.iso -t iso\r\n"
                        "d:\r\ncd game\r\ncall game.bat fast\r\nexit\r\n");
         },
         {"data/cd/game.iso", "data/cd/extra.iso"}, "", "D:\\GAME", "fast"},
    };
    return all;
}

struct Emulator {
    const char* name;
    std::string program;
};

std::vector<Emulator> emulators() { return {{"Classic", "dosbox"}, {"Staging", TAVRIN_STAGING_DOSBOX}}; }

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

class DiscLayoutInDosbox : public ::testing::TestWithParam<std::tuple<Emulator, Layout>> {};

TEST_P(DiscLayoutInDosbox, DiscIsMountedAndTheProgramRunsFromItsFolder) {
    const auto& [emulator, layout] = GetParam();
    ASSERT_TRUE(fs::exists(TAVRIN_STAGING_DOSBOX)) << "DOSBox Staging is unpacked from " << TAVRIN_STAGING_ARCHIVE;
    test::TempDir dir;
    const fs::path game = dir / "my games" / "game";
    fs::create_directories(game);
    layout.make(game, dir / "work");

    // What Add CD finds and offers.
    std::optional<DiscGameFound> found = find_disc_game(game, "game", std::nullopt, "2024-03-09");
    ASSERT_TRUE(found);
    // Compared resolved: the configuration's paths are found as DOS finds them.
    std::vector<fs::path> expected_discs;
    for (const std::string& disc : layout.discs) {
        expected_discs.push_back(fs::canonical(game / disc));
    }
    std::vector<fs::path> discs;
    for (const std::string& disc : entry_string_list(found->entry, "cd_isos")) {
        discs.push_back(fs::canonical(disc));
    }
    ASSERT_EQ(discs, expected_discs);
    // The configuration's own settings come with it.
    const Json own_settings =
        fs::exists(game / "dosbox.conf") ? Json{{"sblaster", {{"sbbase", "240"}}}} : Json();
    EXPECT_EQ(found->entry.value("dosbox_settings", Json()), own_settings);
    if (layout.program.empty()) {
        EXPECT_TRUE(found->choices.empty());
        EXPECT_EQ(entry_string(found->entry, "cd_exe"), "D:\\game\\game.bat");  // as the file writes it
        EXPECT_EQ(entry_string(found->entry, "exe_args"), layout.args);
    } else {
        ASSERT_NE(std::find(found->choices.begin(), found->choices.end(), layout.program), found->choices.end())
            << ::testing::PrintToString(found->choices);
        (found->entry)["cd_exe"] = layout.program;
    }
    const Json& entry = found->entry;

    // The launch, in the real emulator.
    fs::create_directories(dir / "home");
    const test::ScopedEnv home("HOME", (dir / "home").string());
    const test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    const test::Xvfb xvfb(dir / "xvfb.log");
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    const test::ScopedEnv display("DISPLAY", xvfb.display());
    const test::ScopedEnv video("SDL_VIDEODRIVER", std::nullopt);
    const EmulatorLocation location{emulator.program, {}};
    const std::vector<std::string> cmd =
        compose_launch_command(location, entry, fs::path(TAVRIN_SOURCE_DIR) / "assets" / "dosbox.conf");
    EmulatorRuns runs;
    ProcessResult run;
    std::vector<std::string> started;
    run_emulator(
        runs, location, cmd, entry, {dir / "maps", dir / "bundled", dir / "runs"},
        [&](const std::vector<std::string>& argv) {
            started = argv;
            return run_process_within(argv, std::chrono::seconds(60));
        },
        [&](const ProcessResult& result) { run = result; });

    ASSERT_TRUE(run.succeeded()) << run.out << run.err << xvfb.state();
    EXPECT_EQ(trimmed(read_file(game / "WHERE.TXT")), layout.ran_in) << ::testing::PrintToString(started);
    EXPECT_EQ(read_file(game / "HELLO.TXT"), "disc 1\r\n") << ::testing::PrintToString(started);
    EXPECT_EQ(trimmed(read_file(game / "ARGS.TXT")), layout.args) << ::testing::PrintToString(started);
    EXPECT_TRUE(fs::is_empty(dir / "runs")) << "the run's files are removed after it";
}

INSTANTIATE_TEST_SUITE_P(BothEmulators, DiscLayoutInDosbox,
                         ::testing::Combine(::testing::ValuesIn(emulators()), ::testing::ValuesIn(layouts())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tavrin
