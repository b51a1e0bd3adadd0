// The real emulators, Debian's DOSBox and DOSBox Staging, launched through the
// window: the game's settings and its mapper file reach the emulator, and the
// keyboard and the emulator's hotkeys still work with the generated mapper
// file in force.
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <future>

#include "common/dosbox_flavor.h"
#include "common/process.h"
#include "dialogs/rename_modal.h"
#include "launch/captures.h"
#include "launch/emulator_run.h"
#include "launch/run_config.h"
#include "support/app_fixture.h"
#include "support/archive_builder.h"
#include "support/disc_builder.h"
#include "support/dos_disk_builder.h"
#include "support/xvfb.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::wait_until;
using test::write_file;

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// The path after the second "-conf": the run's own configuration file.
fs::path run_conf_of(const std::vector<std::string>& cmd) {
    int seen = 0;
    for (size_t i = 0; i + 1 < cmd.size(); ++i) {
        if (cmd[i] == "-conf" && ++seen == 2) {
            return cmd[i + 1];
        }
    }
    return {};
}

// An emulator as a user would have it: Debian's DOSBox on PATH, or DOSBox
// Staging on PATH ahead of it.
struct RealEmulator {
    DosboxFlavor flavor;
    std::string program;  // as discovery names it
};

const RealEmulator CLASSIC{DosboxFlavor::Classic, "dosbox"};
const RealEmulator STAGING{DosboxFlavor::Staging, "dosbox-staging"};

std::string emulator_name(const RealEmulator& emulator) { return std::string(flavor_name(emulator.flavor)); }

class RealDosboxRun : public test::AppFixture {
protected:
    std::mutex output_mutex;
    std::string output;  // what DOSBox printed
    std::unique_ptr<test::Xvfb> xvfb;
    std::vector<std::unique_ptr<test::ScopedEnv>> env;
    std::unique_ptr<test::ScopedPath> path;

    void SetUp() override {
        env.push_back(std::make_unique<test::ScopedEnv>("SDL_AUDIODRIVER", "dummy"));
        // Staging reads and writes its own settings under HOME.
        fs::create_directories(dir / "home");
        env.push_back(std::make_unique<test::ScopedEnv>("HOME", (dir / "home").string()));
        fs::copy_file(fs::path(TAVRIN_SOURCE_DIR) / "assets" / "dosbox.conf", paths().DOSBOX_CONF);
        platform.emulator = [this](const std::vector<std::string>& cmd) {
            ProcessResult run = run_process(cmd, ProcessIo::Capture);
            const std::lock_guard lock(output_mutex);
            output += run.out + run.err;
            return run;
        };
    }

    // A display of the test's own: Staging draws through OpenGL and stops
    // without one, and keys are typed into the window.
    void use_display() {
        xvfb = std::make_unique<test::Xvfb>(dir / "xvfb.log");
        ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start";
        env.push_back(std::make_unique<test::ScopedEnv>("DISPLAY", xvfb->display()));
        env.push_back(std::make_unique<test::ScopedEnv>("SDL_VIDEODRIVER", std::nullopt));
    }

    // The emulator is found on PATH as a user would have it installed.
    void use_emulator(const RealEmulator& emulator) {
        if (emulator.flavor == DosboxFlavor::Staging) {
            const fs::path staging = TAVRIN_STAGING_DOSBOX;
            ASSERT_TRUE(fs::exists(staging)) << "DOSBox Staging is unpacked from " << TAVRIN_STAGING_ARCHIVE;
            const char* old = std::getenv("PATH");
            path = std::make_unique<test::ScopedPath>(staging.parent_path().string() + ":" + (old ? old : ""));
        }
    }

    void launch(const RealEmulator& emulator, const Json& entry) {
        start("[" + entry.dump() + "]");
        ASSERT_FALSE(program->emulators.empty());
        EXPECT_EQ(program->emulators.front().program, emulator.program);
        click_row(0);
        QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    }

    std::string printed() {
        const std::lock_guard lock(output_mutex);
        return output;
    }

    // Launches the game in `entry`, whose batch file `bat` (GAME.BAT)
    // writes WAITING.TXT first, and waits until it has.
    void launch_waiting_game(const RealEmulator& emulator, Json entry, const std::string& bat) {
        ASSERT_NO_FATAL_FAILURE(use_display());
        ASSERT_NO_FATAL_FAILURE(use_emulator(emulator));
        const fs::path game = entry_string(entry, "extracted_path");
        write_file(game / "GAME.BAT", "@echo off\r\necho waiting> C:\\WAITING.TXT\r\n" + bat);
        entry["exe_path"] = "GAME.BAT";
        launch(emulator, entry);
        ASSERT_TRUE(wait_until([&] { return fs::exists(game / "WAITING.TXT"); }, 60000)) << printed() << xvfb->state();
    }

    // Types keys into the emulator's window (both emulators' windows have
    // the class "dosbox").
    static void send(const std::string& keys) {
        test::shell(
            "timeout 10 xdotool search --sync --onlyvisible --class dosbox windowfocus --sync %1 key --delay 50 " +
            keys + " >/dev/null 2>&1");
    }
    // The window may take the focus a moment after the batch file started:
    // the keys are sent until the game has them (`done`) or a minute has passed.
    static bool send_until(const std::string& keys, const std::function<bool()>& done) {
        return wait_until(
            [&] {
                if (!done()) {
                    send(keys);
                }
                return done();
            },
            60000);
    }
};

// Settings of one run and what the game reads back inside the emulator.
struct SettingsCase {
    const char* cycles;
    int memsize;
    bool xms;
    bool ems;
};

class RealDosboxSettings : public RealDosboxRun,
                           public ::testing::WithParamInterface<std::tuple<RealEmulator, SettingsCase>> {};

TEST_P(RealDosboxSettings, GameSeesItsMemoryXmsEmsAndCycles) {
    const auto& [emulator, settings] = GetParam();
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(emulator));
    const fs::path game = dir / "games" / "probe";
    // Staging ignores an exit that comes less than 1.5 s after its start:
    // the probe waits 2 s before it returns.
    write_file(game / "PROBE.BAT",
               "@echo off\r\n"
               "config -get dosbox memsize > C:\\MEM.TXT\r\n"
               "config -get dos xms > C:\\XMS.TXT\r\n"
               "config -get dos ems > C:\\EMS.TXT\r\n"
               "config -get cpu cycles > C:\\CYC.TXT\r\n"
               "choice /t:y,2 /n\r\n");
    Json e = Json::parse(test::AppFixture::game_json("probe", "Probe", game.string()));
    e["exe_path"] = "PROBE.BAT";
    e["memsize"] = settings.memsize;
    e["xms"] = settings.xms;
    e["ems"] = settings.ems;
    e["cycles"] = settings.cycles;
    e["controller_map"] = {{"btn_a", "key_lctrl"}};
    launch(emulator, e);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000)) << printed();
    const auto on_off = [](bool on) { return std::string(on ? "true" : "false"); };
    EXPECT_EQ(trimmed(read_file(game / "MEM.TXT")), std::to_string(settings.memsize)) << printed();
    EXPECT_EQ(trimmed(read_file(game / "XMS.TXT")), on_off(settings.xms));
    EXPECT_EQ(trimmed(read_file(game / "EMS.TXT")), on_off(settings.ems));
    EXPECT_EQ(trimmed(read_file(game / "CYC.TXT")), settings.cycles);
    EXPECT_TRUE(platform.messages.empty()) << "the run ended well: no picker, no message";

    const std::vector<std::vector<std::string>> runs = platform.emulator_commands();
    ASSERT_EQ(runs.size(), 1u);
    const fs::path conf = run_conf_of(runs[0]);
    ASSERT_FALSE(conf.empty());
    EXPECT_FALSE(fs::exists(conf)) << "the run's configuration file is removed after the run";
    const fs::path mapper = paths().CONTROLLER_MAPS_DIR / "probe.map";
    EXPECT_TRUE(fs::exists(mapper));
    EXPECT_NE(printed().find(mapper.string()), std::string::npos) << "the emulator read the game's mapper file";
}

INSTANTIATE_TEST_SUITE_P(
    BothEmulators, RealDosboxSettings,
    ::testing::Combine(::testing::Values(CLASSIC, STAGING),
                       ::testing::Values(SettingsCase{"12000", 32, false, false}, SettingsCase{"max 80%", 16, true, true},
                                         SettingsCase{"fixed 4000", 8, true, false},
                                         SettingsCase{"auto", 4, false, true})),
    [](const auto& info) {
        std::string cycles;
        for (const char c : std::string(std::get<1>(info.param).cycles)) {
            cycles += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return emulator_name(std::get<0>(info.param)) + "_" + cycles;
    });

class RealDosboxGameConf : public RealDosboxRun, public ::testing::WithParamInterface<RealEmulator> {
protected:
    // Add Zip with `archive`, then Skip in the rename dialog, which launches.
    void import_and_launch(const fs::path& archive) {
        platform.chosen_files.push_back(archive);
        QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return test::open_dialog<RenameModal>(*app) != nullptr; }, 60000));
        QTest::mouseClick(test::button(test::open_dialog<RenameModal>(*app), "Skip"), Qt::LeftButton);
    }
};

// A game's own configuration, imported from its archive, reaches the
// emulator that runs it: what that emulator knows, under its names; never a
// host path, never a key it does not know.
TEST_P(RealDosboxGameConf, TheGamesOwnSettingsReachTheEmulator) {
    const RealEmulator& emulator = GetParam();
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(emulator));
    start();
    const fs::path host_captures = dir / "host_captures";
    const std::string conf = "[sblaster]\r\nsbtype=sbpro1\r\nsbbase=240\r\n[speaker]\r\ntandy=on\r\ndisney=true\r\n"
                             "[voodoo]\r\nvoodoo=false\r\n[dosbox]\r\ncaptures=" + host_captures.string() +
                             "\r\n[autoexec]\r\nmount c .\r\nc:\r\ncall PROBE.BAT\r\n";
    const std::string probe =
        "@echo off\r\n"
        "config -get sblaster sbtype > C:\\SBTYPE.TXT\r\n"
        "config -get sblaster sbbase > C:\\SBBASE.TXT\r\n"
        "config -get speaker tandy > C:\\TANDY.TXT\r\n"
        "config -get voodoo voodoo > C:\\VOODOO.TXT\r\n"
        "config -get speaker disney > C:\\DISNEY.TXT\r\n"
        "config -get speaker lpt_dac > C:\\LPTDAC.TXT\r\n"
        "choice /t:y,2 /n\r\n";
    const fs::path archive = dir / "tuned.zip";
    test::write_archive(archive, test::ArchiveKind::Zip,
                        {test::file_member("dosbox.conf", conf), test::file_member("PROBE.BAT", probe)});
    std::string run_conf;
    platform.emulator = [&](const std::vector<std::string>& cmd) {
        run_conf = read_file(run_conf_of(cmd));
        ProcessResult run = run_process(cmd, ProcessIo::Capture);
        const std::lock_guard lock(output_mutex);
        output += run.out + run.err;
        return run;
    };
    ASSERT_NO_FATAL_FAILURE(import_and_launch(archive));
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }, 60000)) << printed();
    const fs::path game = paths().GAMES_DIR / "tuned";
    EXPECT_EQ(trimmed(read_file(game / "SBTYPE.TXT")), "sbpro1") << printed();
    EXPECT_EQ(trimmed(read_file(game / "SBBASE.TXT")), "240");
    EXPECT_EQ(trimmed(read_file(game / "TANDY.TXT")), "on");
    EXPECT_EQ(run_conf.find(host_captures.string()), std::string::npos) << run_conf;
    EXPECT_FALSE(fs::exists(host_captures));
    if (emulator.flavor == DosboxFlavor::Staging) {
        EXPECT_EQ(trimmed(read_file(game / "VOODOO.TXT")), "false") << "Staging's own key reached it";
        EXPECT_EQ(trimmed(read_file(game / "LPTDAC.TXT")), "disney") << "classic DOSBox's name, translated";
        EXPECT_EQ(run_conf.find("disney=true"), std::string::npos) << run_conf;
    } else {
        EXPECT_EQ(trimmed(read_file(game / "DISNEY.TXT")), "true");
        EXPECT_EQ(run_conf.find("voodoo"), std::string::npos) << "a key classic DOSBox does not know: " << run_conf;
    }
    EXPECT_TRUE(platform.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(BothEmulators, RealDosboxGameConf, ::testing::Values(CLASSIC, STAGING),
                         [](const auto& info) { return emulator_name(info.param); });

// A game that asks for no MIDI device plays General MIDI through Staging's
// FluidSynth with the SoundFont installed; one whose settings chose another
// device keeps it.
TEST_F(RealDosboxRun, StagingPlaysMusicWithTheSoundFontUnlessTheGameChoseAnotherDevice) {
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(STAGING));
    const std::optional<fs::path> soundfont = find_soundfont("", DEBIAN_SOUNDFONTS);
    ASSERT_TRUE(soundfont) << "the set-up installs timgm6mb-soundfont";
    const fs::path game = dir / "games" / "tune";
    write_file(game / "TUNE.BAT", "@echo off\r\nchoice /t:y,2 /n\r\n");
    Json e = Json::parse(test::AppFixture::game_json("tune", "Tune", game.string()));
    e["exe_path"] = "TUNE.BAT";
    Json own_device = e;
    own_device["id"] = "own";
    own_device["dosbox_settings"] = {{"midi", {{"mididevice", "none"}}}};
    start("[" + e.dump() + "," + own_device.dump() + "]");
    const std::string loaded = "FSYNTH: Using SoundFont '" + soundfont->string() + "'";
    for (const int row : {0, 1}) {
        click_row(row);
        QTest::mouseClick(app->btn_launch, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == row + 1; }, 60000)) << printed();
        if (row == 0) {
            EXPECT_NE(printed().find(loaded), std::string::npos) << printed();
            EXPECT_NE(printed().find("MIDI: Opened device: fluidsynth"), std::string::npos);
            const std::lock_guard lock(output_mutex);
            output.clear();
        } else {
            EXPECT_EQ(printed().find("FSYNTH"), std::string::npos) << printed();
        }
    }
    EXPECT_TRUE(platform.messages.empty());
}

// A game set to classic DOSBox runs in it although Staging comes first; the
// others still run in Staging.
TEST_F(RealDosboxRun, AGameSetToClassicRunsInClassicDosboxBesideStaging) {
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(STAGING));
    const fs::path game = dir / "games" / "old";
    write_file(game / "OLD.BAT", "@echo off\r\nchoice /t:y,2 /n\r\n");
    Json e = Json::parse(test::AppFixture::game_json("old", "Old", game.string()));
    e["exe_path"] = "OLD.BAT";
    e["emulator"] = "classic";
    Json staging = e;
    staging["id"] = "new";
    staging.erase("emulator");
    start("[" + e.dump() + "," + staging.dump() + "]");
    ASSERT_EQ(program->emulators.front().program, "dosbox-staging");
    for (const int row : {0, 1}) {
        click_row(row);
        QTest::mouseClick(app->btn_launch, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == row + 1; }, 60000)) << printed();
    }
    const std::vector<std::vector<std::string>> runs = platform.emulator_commands();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(detect_dosbox_flavor({runs[0][0], {}}), DosboxFlavor::Classic) << runs[0][0];
    EXPECT_EQ(runs[1][0], "dosbox-staging");
    EXPECT_NE(printed().find("DOSBox version 0.74"), std::string::npos) << printed();
    EXPECT_TRUE(platform.messages.empty());
}

// A launch started from a folder holding the mapper file DOSBox reads by
// default (there, or where LOCALAPPDATA points) leaves both alone: the
// game's mapper file reaches DOSBox through the run's configuration only, and
// the run removes its configuration when it ends.
TEST_F(RealDosboxRun, ALaunchLeavesEveryDefaultMapperFileAlone) {
    const fs::path work = dir / "work";
    const fs::path local = dir / "local";
    const std::vector<fs::path> defaults{work / "DOSBox" / "mapper-sdl2-0.82.2.map",
                                         local / "DOSBox" / "mapper-sdl2-0.82.2.map"};
    for (const fs::path& def : defaults) {
        write_file(def, "user's bindings\n");
        fs::last_write_time(def, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
    const auto untouched = [&] {
        for (const fs::path& def : defaults) {
            std::error_code ec;
            if (read_file(def) != "user's bindings\n" ||
                fs::file_time_type::clock::now() - fs::last_write_time(def, ec) < std::chrono::hours(23)) {
                return false;
            }
        }
        // Nothing made beside them either: the folder DOSBox and its file.
        return std::distance(fs::recursive_directory_iterator(work), {}) == 2;
    };
    env.push_back(std::make_unique<test::ScopedEnv>("LOCALAPPDATA", local.string()));
    struct InFolder {
        fs::path before = fs::current_path();
        explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
        ~InFolder() { fs::current_path(before); }
    } in_work(work);
    std::promise<void> started;
    std::promise<void> release;
    std::string run_conf;
    platform.emulator = [&](const std::vector<std::string>& cmd) {
        run_conf = read_file(run_conf_of(cmd));
        started.set_value();
        release.get_future().wait();
        ProcessResult clean_exit;
        clean_exit.started = clean_exit.exited_normally = true;
        clean_exit.exit_code = 0;
        return clean_exit;
    };
    const fs::path game = dir / "games" / "pad";
    write_file(game / "PAD.EXE", "MZ");
    Json e = Json::parse(test::AppFixture::game_json("pad", "Pad", game.string()));
    e["exe_path"] = "PAD.EXE";
    e["controller_map"] = {{"btn_a", "key_lctrl"}};
    launch(CLASSIC, e);
    started.get_future().wait();
    EXPECT_NE(run_conf.find("mapperfile=" + (paths().CONTROLLER_MAPS_DIR / "pad.map").string() + "\n"),
              std::string::npos)
        << run_conf;
    EXPECT_TRUE(untouched()) << "during the run";
    release.set_value();
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }));
    program.reset();
    EXPECT_TRUE(untouched()) << "after the run";
    EXPECT_TRUE(fs::is_empty(paths().RUNS_DIR));
}

class RealDosboxQuickEnd : public RealDosboxRun, public ::testing::WithParamInterface<RealEmulator> {};

// A game whose program stops at once with an error. Classic DOSBox ends with
// it; Staging keeps its window open ("Exit blocked"), and the user closes it
// with Ctrl+F9. Either way one box says the game did not run, for how long
// it ran and what DOSBox printed, from what the emulator wrote to the run's
// output file.
TEST_P(RealDosboxQuickEnd, AGameThatStopsAtOnceIsReportedWithWhatDosboxPrinted) {
    const RealEmulator& emulator = GetParam();
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(emulator));
    platform.emulator = nullptr;         // the program's own way: output to the run's file
    platform.run_length = std::nullopt;  // and the run's real length
    const fs::path game = dir / "games" / "stops";
    write_file(game / "STOPS.BAT",
               "@echo off\r\n"
               "echo ran> C:\\RAN.TXT\r\n"
               "echo W_GetNumForName: STMBARL not found!\r\n");
    Json e = Json::parse(test::AppFixture::game_json("stops", "Stops", game.string()));
    e["exe_path"] = "STOPS.BAT";
    launch(emulator, e);
    ASSERT_TRUE(wait_until(
        [&] {
            if (emulator.flavor == DosboxFlavor::Staging && fs::exists(game / "RAN.TXT") &&
                platform.workers_finished() == 0) {
                test::shell(
                    "timeout 10 xdotool search --sync --onlyvisible --class dosbox windowfocus --sync %1 key ctrl+F9 "
                    ">/dev/null 2>&1");
            }
            return platform.workers_finished() == 1;
        },
        60000));
    EXPECT_TRUE(fs::exists(game / "RAN.TXT"));
    test::run_posted_work();
    ASSERT_EQ(platform.messages.size(), 1u);
    const test::ScriptedPlatform::Message& box = platform.messages[0];
    EXPECT_EQ(box.title, "Game Did Not Run");
    EXPECT_EQ(box.buttons, (QStringList{"Change EXE", "Game Settings", "Close"}));
    EXPECT_TRUE(box.text.startsWith("'Stops' ended after ")) << box.text.toStdString();
    if (emulator.flavor == DosboxFlavor::Staging) {
        EXPECT_TRUE(box.text.contains("DOSBox printed last:\n    SHELL: Exit blocked because program quit after only"))
            << box.text.toStdString();
    } else {
        EXPECT_TRUE(box.text.contains("'Stops' ended after less than a second.") ||
                    box.text.contains("'Stops' ended after 1 second.") ||
                    box.text.contains("'Stops' ended after 2 seconds."))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains("DOSBox printed nothing about it")) << box.text.toStdString();
    }
    EXPECT_TRUE(fs::is_empty(paths().RUNS_DIR)) << "the run's output file goes with the run";
    EXPECT_EQ(rows(), QStringList{"  Stops"});
}

INSTANTIATE_TEST_SUITE_P(BothEmulators, RealDosboxQuickEnd, ::testing::Values(CLASSIC, STAGING),
                         [](const auto& info) { return emulator_name(info.param); });

class RealDosboxKeyboard : public RealDosboxRun, public ::testing::WithParamInterface<RealEmulator> {};

// A key reaches the game, and Ctrl+F9 ends the emulator, with the generated
// mapper file in force.
TEST_P(RealDosboxKeyboard, KeyboardAndHotkeysWorkWithTheGeneratedMapperFile) {
    const fs::path game = dir / "games" / "waiter";
    Json e = Json::parse(test::AppFixture::game_json("waiter", "Waiter", game.string()));
    e["controller_map"] = {{"ls_up", "key_up"}, {"btn_a", "key_space"}, {"btn_select", "key_escape"}};
    ASSERT_NO_FATAL_FAILURE(launch_waiting_game(GetParam(), e,
                                                "pause\r\n"
                                                "echo pressed> C:\\PRESSED.TXT\r\n"
                                                "pause\r\n"
                                                "echo not ended> C:\\AFTER.TXT\r\n"));
    ASSERT_TRUE(send_until("space", [&] { return fs::exists(game / "PRESSED.TXT"); })) << printed();
    EXPECT_EQ(trimmed(read_file(game / "PRESSED.TXT")), "pressed");
    ASSERT_TRUE(send_until("ctrl+F9", [&] { return platform.workers_finished() == 1; })) << printed();
    EXPECT_FALSE(fs::exists(game / "AFTER.TXT")) << "Ctrl+F9 ended the emulator; it did not reach the game";
    EXPECT_NE(printed().find((paths().CONTROLLER_MAPS_DIR / "waiter.map").string()), std::string::npos) << printed();
}

INSTANTIATE_TEST_SUITE_P(BothEmulators, RealDosboxKeyboard, ::testing::Values(CLASSIC, STAGING),
                         [](const auto& info) { return emulator_name(info.param); });

class RealDosboxMedia : public RealDosboxRun, public ::testing::WithParamInterface<RealEmulator> {};

// A floppy game runs from drive A:, with every disk of its set in the drive,
// the first one in it, and the game folder as C:.
TEST_P(RealDosboxMedia, AFloppyGameRunsFromDriveA) {
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(GetParam()));
    const fs::path game = dir / "my floppies";
    for (const std::string disk : {"1", "2"}) {
        const fs::path content = dir / ("disk " + disk);
        write_file(content / "GAME" / "GAME.BAT",
                   "@echo off\r\n"
                   "cd > C:\\WHERE.TXT\r\n"
                   "copy A:\\DISK.TXT C:\\DISK.TXT > NUL\r\n"
                   "choice /t:y,2 /n\r\n");
        write_file(content / "DISK.TXT", "disk " + disk + "\r\n");
        test::make_fat_floppy(game / ("Disk " + disk + ".img"), disk == "1" ? 1440 : 720, content);
    }
    Json e = Json::parse(test::AppFixture::game_json("floppies", "Floppies", game.string()));
    e["cd_mount"] = true;
    e["floppies"] = {(game / "Disk 1.img").string(), (game / "Disk 2.img").string()};
    e["cd_exe"] = "A:\\GAME\\GAME.BAT";
    launch(GetParam(), e);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000)) << printed();
    EXPECT_EQ(trimmed(read_file(game / "WHERE.TXT")), "A:\\GAME") << printed();
    EXPECT_EQ(read_file(game / "DISK.TXT"), "disk 1\r\n");
    EXPECT_TRUE(platform.messages.empty());
}

// A floppy with no DOS on it is booted: its own code runs, as the copy it
// writes of itself shows, and ending it asks for no program.
TEST_P(RealDosboxMedia, ABooterIsBooted) {
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(GetParam()));
    const fs::path game = dir / "booter";
    test::make_booter_floppy(game / "BOOT.IMG");
    // Booted, the game never ends by itself: the test ends it, also when it fails.
    struct EndGame : std::stop_source {
        ~EndGame() { request_stop(); }
    } end_game;
    platform.emulator = [this, &end_game](const std::vector<std::string>& cmd) {
        ProcessResult run = run_process(cmd, ProcessIo::Capture, end_game.get_token());
        const std::lock_guard lock(output_mutex);
        output += run.out + run.err;
        return run;
    };
    Json e = Json::parse(test::AppFixture::game_json("booter", "Booter", game.string()));
    e["cd_mount"] = true;
    e["floppies"] = {(game / "BOOT.IMG").string()};
    e["floppy_boot"] = true;
    launch(GetParam(), e);
    ASSERT_TRUE(wait_until([&] { return test::booter_has_run(game / "BOOT.IMG"); }, 60000)) << printed();
    end_game.request_stop();
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000)) << printed();
    test::run_posted_work();
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(test::open_dialog<QDialog>(*app), nullptr) << "no picker for a game without a program";
}

// Run Set-up runs the game's set-up program with the game's drives: here the
// floppy's, which writes its settings on C:.
TEST_P(RealDosboxMedia, RunSetUpRunsTheSetUpProgramWithTheGamesDrives) {
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(GetParam()));
    const fs::path game = dir / "game";
    write_file(dir / "disk" / "GAME.EXE", "MZ");
    write_file(dir / "disk" / "SETUP.BAT",
               "@echo off\r\n"
               "cd > C:\\SETUP.TXT\r\n"
               "choice /t:y,2 /n\r\n");
    test::make_fat_floppy(game / "DISK.IMG", 360, dir / "disk");
    Json e = Json::parse(test::AppFixture::game_json("game", "Game", game.string()));
    e["cd_mount"] = true;
    e["floppies"] = {(game / "DISK.IMG").string()};
    e["cd_exe"] = "A:\\GAME.EXE";
    start("[" + e.dump() + "]");
    right_click_row(0);
    ASSERT_TRUE(app->context_menu);
    app->context_menu->actions()[3]->trigger();  // Run Set-up
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }, 60000)) << printed();
    EXPECT_EQ(trimmed(read_file(game / "SETUP.TXT")), "A:\\") << printed();
    EXPECT_EQ(entry_string(*library()[0], "setup_exe"), "A:\\SETUP.BAT");
    EXPECT_TRUE(platform.messages.empty());
}

// A game installed through the window as it shipped: its installer copies
// it from its first medium to C:\GAME, and the installed game then runs from
// there, writing on C: and, from a disc, reading the disc it still needs.
TEST_P(RealDosboxMedia, InstallThenTheInstalledGameRuns) {
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(GetParam()));
    const std::string wait = "choice /t:y,2 /n\r\n";
    for (const std::string medium : {"A", "D"}) {
        SCOPED_TRACE(medium);
        const fs::path content = dir / ("content " + medium);
        write_file(content / "INSTALL.BAT",
                   "@echo off\r\nmd C:\\GAME\r\ncopy " + medium + ":\\GAME\\*.* C:\\GAME > NUL\r\n" + wait);
        write_file(content / "GAME" / "GAME.BAT",
                   "@echo off\r\ncd > C:\\GAME\\PLAYED.TXT\r\ncopy " + medium +
                       ":\\HELLO.TXT C:\\GAME\\HELLO.TXT > NUL\r\n" + wait);
        write_file(content / "HELLO.TXT", "hello from " + medium + "\r\n");
        const fs::path media = dir / ("media " + medium);
        if (medium == "A") {
            test::make_fat_floppy(media / "DISK1.IMG", 1440, content);
            write_file(dir / "disk 2" / "DATA.DAT", "x");
            test::make_fat_floppy(media / "DISK2.IMG", 720, dir / "disk 2");
        } else {
            test::make_iso(content, media / "game.iso");
        }
    }
    start();
    for (const std::string medium : {"A", "D"}) {
        SCOPED_TRACE(medium);
        const int runs = platform.workers_finished();
        platform.choices.push_back(0);  // Install
        platform.chosen_folders.push_back(dir / ("media " + medium));
        QTest::mouseClick(app->btn_add_cd, Qt::LeftButton);
        const fs::path installed = paths().GAMES_DIR / ("media " + medium);
        ASSERT_TRUE(wait_until([&] { return fs::exists(installed / "GAME" / "HELLO.TXT"); }, 90000)) << printed();
        ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == runs + 3; }, 60000)) << printed();
        EXPECT_EQ(trimmed(read_file(installed / "GAME" / "PLAYED.TXT")), "C:\\GAME") << printed();
        EXPECT_EQ(read_file(installed / "GAME" / "HELLO.TXT"), "hello from " + medium + "\r\n");
        EXPECT_EQ(entry_string(*library().back(), "cd_exe"), "C:\\GAME\\GAME.BAT");
        EXPECT_EQ(entry_string(*library().back(), "installer"), medium + ":\\INSTALL.BAT");
    }
}

// A game kept inside a hard-disk image runs from it as C:, in its folder
// there, and writes into the image.
TEST_P(RealDosboxMedia, AGameInsideAHardDiskImageRunsFromIt) {
    ASSERT_NO_FATAL_FAILURE(use_display());
    ASSERT_NO_FATAL_FAILURE(use_emulator(GetParam()));
    write_file(dir / "content" / "GAME" / "GAME.BAT",
               "@echo off\r\ncd > C:\\GAME\\RAN.TXT\r\nchoice /t:y,2 /n\r\n");
    const fs::path game = dir / "hard disk game";
    const uint64_t offset = test::make_hard_disk_image(game / "GAME.IMG", 20, dir / "content");
    start();
    platform.chosen_folders.push_back(game);
    QTest::mouseClick(app->btn_add_cd, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }, 60000)) << printed();
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(entry_string(*library()[0], "cd_exe"), "C:\\GAME\\GAME.BAT");
    EXPECT_EQ(trimmed(test::read_fat_file(game / "GAME.IMG", "GAME/RAN.TXT", offset)), "C:\\GAME") << printed();
    EXPECT_TRUE(platform.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(BothEmulators, RealDosboxMedia, ::testing::Values(CLASSIC, STAGING),
                         [](const auto& info) { return emulator_name(info.param); });

class RealDosboxPlayed : public RealDosboxRun, public ::testing::WithParamInterface<RealEmulator> {};

// DOSBox's screenshot key (Ctrl+F5) writes into the game's own captures
// folder, which the run's configuration names, and the run, once over, is
// noted in the game's entry: when it started and how long it lasted.
TEST_P(RealDosboxPlayed, ScreenshotsGoToTheGamesCapturesAndTheRunIsRecorded) {
    const fs::path game = dir / "games" / "shots";
    Json e = Json::parse(test::AppFixture::game_json("shots", "Shots", game.string()));
    e["time_played"] = 100;
    // Staging ignores an exit within 1.5 s of its start: the game waits 2 s
    // once the key has come.
    ASSERT_NO_FATAL_FAILURE(launch_waiting_game(GetParam(), e,
                                                "pause\r\n"
                                                "echo pressed> C:\\PRESSED.TXT\r\n"
                                                "choice /t:y,2 /n\r\n"));
    const auto shot = [&] { return latest_screenshot(game / "captures").has_value(); };
    // The emulator writes the picture a moment after the key: the key is
    // sent again only when none has come within a few seconds.
    ASSERT_TRUE(wait_until(
        [&] {
            send("ctrl+F5");
            return wait_until(shot, 5000);
        },
        60000))
        << printed();
    ASSERT_TRUE(send_until("space", [&] { return fs::exists(game / "PRESSED.TXT"); })) << printed();
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000)) << printed();
    test::run_posted_work();

    const Json& played = *library().front();
    EXPECT_EQ(played.value("last_played", ""), "2024-03-09T20:15:30");
    EXPECT_GE(played.value("time_played", 0), 101) << "the run's seconds are added to the earlier ones";
    const Json saved = Json::parse(read_file(paths().LIBRARY_FILE));
    EXPECT_EQ(saved[0]["last_played"], played["last_played"]);
    EXPECT_EQ(saved[0]["time_played"], played["time_played"]);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "games"), {}), 1) << "nothing beside the game's folder";
}

INSTANTIATE_TEST_SUITE_P(BothEmulators, RealDosboxPlayed, ::testing::Values(CLASSIC, STAGING),
                         [](const auto& info) { return emulator_name(info.param); });

}  // namespace
}  // namespace tavrin
