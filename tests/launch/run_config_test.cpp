/*
 * Covers what a single run of a game adds to the shipped setup: the text of its own DOSBox
 * configuration, the short-lived file that holds it, and the mapper file for the controller. The
 * text is made from the game's JSON entry, the emulator's family and the run's options;
 * run_conf_text gives the text alone, and compose_run_conf also lists the settings it left out.
 * The family comes from what the program says about its version, and it decides the names of
 * settings and whether shipped mapper files are used. run_emulator joins the parts: it writes the
 * file, adds it to the command, calls the function that starts the program and removes the file
 * afterwards.
 */
#include "launch/run_config.h"

#include <gtest/gtest.h>

#include "common/dosbox_flavor.h"
#include "controller/mapper_files.h"
#include "launch/emulator_run.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;
using test::write_script;

TEST(RunConf, HoldsMemoryXmsEmsCyclesTheMapperFileAndTheCapturesFolder) {
    // Whole texts are compared, so the order of sections and keys and each line break count. A new
    // setting in the text means new expected texts here.
    struct Case {
        const char* what;
        Json entry;
        DosboxFlavor flavor;
        std::optional<fs::path> mapper;
        std::string text;
        // Has a default so that cases without a captures' folder can leave it off.
        std::optional<fs::path> captures = std::nullopt;
    };
    // What the two emulators name differently comes last.
    const std::string classic_mouse = "[sdl]\nautolock=false\n";
    const std::string classic_speaker = "[speaker]\npcspeaker=true\n";
    // Staging's mouse setting has a section of its own, while classic's autolock sits in [sdl]. A
    // Staging text without a mapper file therefore has no [sdl] section here.
    const std::string staging_tail = "[mouse]\nmouse_capture=seamless\n[speaker]\npcspeaker=impulse\n";
    // Staging's memory sizes go to the nearest power of two, 20 to 16 and 100 to 128, while
    // classic keeps 32 and cuts 100 to 63. Without a memsize both get 16. A missing cycles field
    // gives 3000, but an empty or unreadable text drops the whole [cpu] section.
    const std::vector<Case> cases = {
        {"classic", Json{{"memsize", 32}, {"xms", false}, {"ems", false}, {"cycles", "12000"}}, DosboxFlavor::Classic,
         std::nullopt,
         "[dosbox]\nmemsize=32\n[dos]\nxms=false\nems=false\n[cpu]\ncycles=12000\n" + classic_mouse + classic_speaker},
        {"staging with a mapper file", Json{{"memsize", 20}, {"cycles", "max limit 35000"}}, DosboxFlavor::Staging,
         fs::path("/m/doom.map"),
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=max limit 35000\n"
         "[sdl]\nmapperfile=/m/doom.map\n" +
             staging_tail},
        {"classic with a mapper file", Json{{"cycles", "max 80%"}}, DosboxFlavor::Classic, fs::path("/m/doom.map"),
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=max 80%\n"
         "[sdl]\nautolock=false\nmapperfile=/m/doom.map\n" +
             classic_speaker},
        {"classic caps the memory size at 63", Json{{"memsize", 100}, {"cycles", "auto"}}, DosboxFlavor::Classic,
         std::nullopt,
         "[dosbox]\nmemsize=63\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=auto\n" + classic_mouse + classic_speaker},
        {"staging keeps it", Json{{"memsize", 100}, {"cycles", ""}}, DosboxFlavor::Staging, std::nullopt,
         "[dosbox]\nmemsize=128\n[dos]\nxms=true\nems=true\n" + staging_tail},
        {"no cycles setting for an empty text", Json{{"cycles", ""}}, DosboxFlavor::Classic, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n" + classic_mouse + classic_speaker},
        {"a cycles text with a line break starts no setting of its own",
         Json{{"cycles", "3000\n[autoexec]\nformat c:"}}, DosboxFlavor::Classic, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n" + classic_mouse + classic_speaker},
        {"defaults", Json::object(), DosboxFlavor::Classic, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=3000\n" + classic_mouse + classic_speaker},
        {"classic names the captures' folder in [dosbox]", Json{{"cycles", ""}}, DosboxFlavor::Classic, std::nullopt,
         "[dosbox]\nmemsize=16\ncaptures=/g/doom 2/captures\n[dos]\nxms=true\nems=true\n" + classic_mouse +
             classic_speaker,
         fs::path("/g/doom 2/captures")},
        {"staging in [capture]", Json{{"cycles", ""}}, DosboxFlavor::Staging, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n[capture]\ncapture_dir=/g/doom/captures\n" + staging_tail,
         fs::path("/g/doom/captures")},
        {"a captures' folder with a line break is left out", Json{{"cycles", ""}}, DosboxFlavor::Staging, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n" + staging_tail, fs::path("/g/x\n[autoexec]")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_conf_text(c.entry, c.flavor, c.mapper, {.captures_folder = c.captures}), c.text) << c.what;
    }
}

// The game's own settings reach the emulator that runs it under its names;
// what it does not know, host places and the entry's own fields stay out.
TEST(RunConf, TheGamesOwnSettingsForEachEmulator) {
    // The entry's own memsize of 8 beats the 64 among the settings, and its cycles keep cpu_cycles
    // out. mapperfile and glshader name files on the host. The JSON parser turns the \n in umb
    // into a real line break, which would split the setting over two lines.
    const Json entry = Json::parse(R"({"memsize": 8, "cycles": "fixed 4000", "dosbox_settings": {
        "sblaster": {"sbtype": "sbpro1", "sbbase": "240"},
        "speaker": {"tandy": "on", "disney": "true"},
        "voodoo": {"voodoo": "false"},
        "dosbox": {"machine": "tandy", "memsize": "64"},
        "cpu": {"cpu_cycles": "20000"},
        "sdl": {"autolock": "true", "mapperfile": "/home/me/x.map"},
        "render": {"scaler": "none", "glshader": "/home/me/crt.glsl"},
        "dos": {"umb": "two\nlines"}}})");
    const RunConf classic = compose_run_conf(entry, DosboxFlavor::Classic, std::nullopt);
    // The game's autolock=true takes the place of the default false, so the key is written once.
    // The other sections follow the fixed ones, and [voodoo] is missing because classic DOSBox
    // does not know it.
    EXPECT_EQ(classic.text,
              "[dosbox]\nmemsize=8\nmachine=tandy\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=fixed 4000\n"
              "[sdl]\nautolock=true\n[speaker]\npcspeaker=true\ntandy=on\ndisney=true\n"
              "[sblaster]\nsbtype=sbpro1\nsbbase=240\n[render]\nscaler=none\n");
    const RunConf staging = compose_run_conf(entry, DosboxFlavor::Staging, fs::path("/m/g.map"));
    // The same wishes under Staging's names: autolock=true becomes mouse_capture=onclick, and
    // disney=true becomes lpt_dac=disney. The mapperfile line is the one passed in for this run,
    // not the path in the entry.
    EXPECT_EQ(staging.text,
              "[dosbox]\nmemsize=8\nmachine=tandy\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=fixed 4000\n"
              "[sdl]\nmapperfile=/m/g.map\n[mouse]\nmouse_capture=onclick\n"
              "[speaker]\npcspeaker=impulse\ntandy=on\nlpt_dac=disney\n"
              "[sblaster]\nsbtype=sbpro1\nsbbase=240\n[voodoo]\nvoodoo=false\n");
    // Reduces the left-out list to section.key names for comparing, and checks on the way that
    // each has a reason. The wording of the reasons is free to change.
    const auto left_out = [](const RunConf& conf) {
        std::vector<std::string> keys;
        for (const LeftOutSetting& left : conf.left_out) {
            keys.push_back(left.setting.section + "." + left.setting.key);
            EXPECT_FALSE(left.why.empty());
        }
        return keys;
    };
    // The names come in the order in which the entry lists them. Only two differ between the
    // families: voodoo.voodoo is left out for classic, render.scaler for Staging.
    EXPECT_EQ(left_out(classic), (std::vector<std::string>{"voodoo.voodoo", "dosbox.memsize", "cpu.cpu_cycles",
                                                           "sdl.mapperfile", "render.glshader", "dos.umb"}));
    EXPECT_EQ(left_out(staging), (std::vector<std::string>{"dosbox.memsize", "cpu.cpu_cycles", "sdl.mapperfile",
                                                           "render.scaler", "render.glshader", "dos.umb"}));
}

// Full screen and Staging's General MIDI come from the preferences; a game
// that chose its own MIDI device keeps it, and classic DOSBox, which plays
// no SoundFont, is left as it was.
TEST(RunConf, FullScreenAndMusicFromThePreferences) {
    // Only the path is written into the text; the test does not create the file.
    const fs::path sf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const struct {
        const char* what;
        Json settings;
        DosboxFlavor flavor;
        // True when both the [midi] and the [fluidsynth] section are expected. No device, "auto",
        // "default" and "fluidsynth" in any case let the SoundFont in, while "mt32" and "none" are
        // choices that stand.
        bool music;
    } cases[] = {
        {"no MIDI setting", Json::object(), DosboxFlavor::Staging, true},
        {"auto", Json{{"midi", {{"mididevice", "auto"}}}}, DosboxFlavor::Staging, true},
        {"classic's default", Json{{"midi", {{"mididevice", "default"}}}}, DosboxFlavor::Staging, true},
        {"fluidsynth", Json{{"midi", {{"mididevice", "FluidSynth"}}}}, DosboxFlavor::Staging, true},
        {"an MT-32", Json{{"midi", {{"mididevice", "mt32"}}}}, DosboxFlavor::Staging, false},
        {"none", Json{{"midi", {{"mididevice", "none"}}}}, DosboxFlavor::Staging, false},
        {"classic", Json::object(), DosboxFlavor::Classic, false},
    };
    for (const auto& c : cases) {
        const std::string text = run_conf_text(Json{{"dosbox_settings", c.settings}}, c.flavor, std::nullopt,
                                               RunOptions{.fullscreen = true, .soundfont = sf2});
        // Comparing "was it found" with c.music checks both ways: the section must be there in the
        // first four cases and must be missing in the other three.
        EXPECT_EQ(text.find("[midi]\nmididevice=fluidsynth\n") != std::string::npos, c.music) << c.what << "\n" << text;
        EXPECT_EQ(text.find("[fluidsynth]\nsoundfont=" + sf2.string() + "\n") != std::string::npos, c.music)
            << c.what;
        EXPECT_NE(text.find("[sdl]\n"), std::string::npos);
        // Full screen is expected for both families and whatever the MIDI device, unlike the
        // music.
        EXPECT_NE(text.find("fullscreen=true\n"), std::string::npos) << c.what;
    }
    const std::string windowed = run_conf_text(Json::object(), DosboxFlavor::Staging, std::nullopt);
    // The key is absent, not set to false, so a value from an earlier configuration file stays in
    // force.
    EXPECT_EQ(windowed.find("fullscreen"), std::string::npos);
    EXPECT_EQ(windowed.find("midi"), std::string::npos) << "no SoundFont, no MIDI setting";
}

// The forms both emulators read pass through as stored, less the white space
// around them; anything else writes no cycles line.
TEST(RunConf, CyclesAsDosboxReadsThem) {
    // A count of cycles runs from 1 to 2000000 and a percentage from 1 to 100. After "max", the
    // percentage and the limit may stand in either order; "auto" may carry a starting count and a
    // "max" part with values of its own. Leading zeros and double blanks inside are kept as
    // written.
    const char* const valid[] = {
        "12000", "1", "0300", "2000000", "fixed 4000", "max", "max 80%", "max 100%", "max limit 35000",
        "max 80% limit 50000", "max limit 50000 90%", "auto", "auto 3000", "auto 80%", "auto limit 20000",
        "auto max", "auto 3000 max 80% limit 50000", "auto 80% 3000", "max  80%",
    };
    for (const char* text : valid) {
        EXPECT_EQ(dosbox_cycles_setting(text), std::optional<std::string>(text)) << text;
        for (const DosboxFlavor flavor : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
            // The section's header, the value and the line break are looked for in one piece, so
            // nothing may stand between them or follow the value.
            EXPECT_NE(run_conf_text(Json{{"cycles", text}}, flavor, std::nullopt)
                          .find(std::string("[cpu]\ncycles=") + text + "\n"),
                      std::string::npos)
                << text;
        }
    }
    // Tabs and line breaks are cut off at the ends only; a tab between two words makes the text
    // invalid, as the list below shows.
    EXPECT_EQ(dosbox_cycles_setting("  max 80%\t\n"), "max 80%");
    EXPECT_NE(run_conf_text(Json{{"cycles", " fixed 4000 "}}, DosboxFlavor::Staging, std::nullopt)
                  .find("[cpu]\ncycles=fixed 4000\n"),
              std::string::npos);

    // Many are one step away from a valid text: 0 and 2000001 lie just outside the range of
    // counts, "max 0%" and "max 101%" outside that of percentages. Capital letters, a missing
    // blank or percent sign, repeated parts and "3000 max" in the wrong order are refused too.
    const char* const junk[] = {
        "", "   ", "junk", "0", "-5", "+5", "2000001", "99999999999", "12000 junk", "12k", "fixed", "fixed 0",
        "fixed 4000 5000", "fixed max", "FIXED 4000", "Max 80%", "AUTO", "max 0%", "max 101%", "max 80",
        "max %", "max 80%%", "max limit", "max limit 0", "max limit35000", "max 80% 90%", "max limit 1 limit 2",
        "max 3000", "max max", "auto 3000 4000", "auto junk", "auto max max", "max\t80%", "3000 max",
        "max 80%\n[autoexec]\nformat c:", "limit 5000",
    };
    for (const char* text : junk) {
        EXPECT_EQ(dosbox_cycles_setting(text), std::nullopt) << text;
        // Looks for the bare word, so a fallback to 3000 would fail as well. That default is for
        // entries without the field, not for a text that cannot be read.
        EXPECT_EQ(run_conf_text(Json{{"cycles", text}}, DosboxFlavor::Classic, std::nullopt).find("cycles"),
                  std::string::npos)
            << text;
    }
}

TEST(RunConf, GoesRightAfterTheShippedConfiguration) {
    const std::vector<std::string> cmd{"dosbox", "-conf", "/a/dosbox.conf", "-c", "exit"};
    // DOSBox reads its configuration files in the order given and a later value replaces an
    // earlier one, so the run's file has to follow the shipped one to have its say. The new pair
    // lands at indexes 3 and 4, which the run_emulator test below relies on.
    EXPECT_EQ(with_run_conf(cmd, "/tmp/run.conf"),
              (std::vector<std::string>{"dosbox", "-conf", "/a/dosbox.conf", "-conf", "/tmp/run.conf", "-c", "exit"}));
}

TEST(RunConf, FileIsNewForEachRunAndGoneAfterIt) {
    TempDir dir;
    // Kept outside the block, because the path has to be looked up once more after its owner is
    // gone.
    fs::path first;
    {
        const RunConfFile a(dir / "runs", "[dosbox]\n");
        // Alive at the same time as a, so the two need different names in one folder. The test
        // never creates that folder; it comes into being with the first file.
        const RunConfFile b(dir / "runs", "[dos]\n");
        first = a.path();
        ASSERT_FALSE(a.path().empty());
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(read_file(a.path()), "[dosbox]\n");
        EXPECT_EQ(read_file(b.path()), "[dos]\n");
        EXPECT_EQ(a.path().parent_path(), dir / "runs");
    }
    // The file lives as long as its RunConfFile object, so the object has to outlast the emulator
    // that reads the file.
    EXPECT_FALSE(fs::exists(first));
}

TEST(DosboxFlavorDetection, StagingNamesItselfAnythingElseIsClassic) {
    // Staging is recognised in both spellings, with a hyphen and with a blank. Classic's text
    // holds the word DOSBox too, so that word alone decides nothing. An empty text and a byte that
    // is not valid UTF-8 give Classic, not an error.
    const std::pair<const char*, DosboxFlavor> cases[] = {
        {"dosbox-staging, version 0.82.2\n", DosboxFlavor::Staging},
        {"DOSBox Staging version 0.81.0", DosboxFlavor::Staging},
        {"\nDOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.\n", DosboxFlavor::Classic},
        {"", DosboxFlavor::Classic},
        {"garbage \xff", DosboxFlavor::Classic},
    };
    for (const auto& [text, flavor] : cases) {
        EXPECT_EQ(flavor_from_version_text(text), flavor) << text;
    }
}

TEST(DosboxFlavorDetection, AsksTheProgram) {
    TempDir dir;
    write_script(dir / "staging", "echo 'dosbox-staging, version 0.82.2'\n");
    // exec puts tail in the place of the shell, so there is a single process to end and no child
    // of a shell left running.
    write_script(dir / "mute", "exec tail -f /dev/null\n");  // never answers
    write_script(dir / "reads_input", "read line; echo dosbox-staging\n");
    EXPECT_EQ(detect_dosbox_flavor({(dir / "staging").string(), {}}), DosboxFlavor::Staging);
    EXPECT_EQ(detect_dosbox_flavor({"dosbox", {}}), DosboxFlavor::Classic) << "Debian's DOSBox";
    // A program that cannot be started counts as Classic; the caller gets no error to handle.
    EXPECT_EQ(detect_dosbox_flavor({(dir / "missing").string(), {}}), DosboxFlavor::Classic);
    EXPECT_EQ(detect_dosbox_flavor({(dir / "reads_input").string(), {}}), DosboxFlavor::Staging)
        << "standard input is closed, so a read ends at once";
    // The time limit is passed in so that the test waits 200 milliseconds for the silent program
    // and not the default time.
    EXPECT_EQ(detect_dosbox_flavor({(dir / "mute").string(), {}}, std::chrono::milliseconds(200)),
              DosboxFlavor::Classic);
}

TEST(EmulatorRunFiles, GameWithoutMapperFileGetsOnlyItsConfiguration) {
    TempDir dir;
    EmulatorRuns runs;
    std::vector<std::string> started;
    // Nothing is really started: the first function stands where the emulator would be launched,
    // records the command and returns an empty result. The second receives that result and ignores
    // it.
    run_emulator(
        runs, {"dosbox", {}}, {"dosbox", "-conf", "x.conf", "-c", "exit"}, Json{{"id", "quake"}},
        {dir / "controller_maps", dir / "mapperfiles", dir / "runs"},
        [&](const std::vector<std::string>& cmd) {
            started = cmd;
            // The command's elements are dosbox, -conf, x.conf, -conf and then the run's file, so
            // index 4 is its path. It has to be read in here, while the run lasts, as the file is
            // gone once run_emulator returns.
            EXPECT_NE(read_file(cmd[4]).find("memsize=16"), std::string::npos);
            EXPECT_EQ(read_file(cmd[4]).find("mapperfile="), std::string::npos);
            return ProcessResult{};
        },
        [](const ProcessResult&) {});
    // Five arguments went in and the run's "-conf" with its path makes seven. Asserted first,
    // since the checks below index into the list.
    ASSERT_EQ(started.size(), 7u);
    EXPECT_EQ(started[3], "-conf");
    EXPECT_FALSE(fs::exists(started[4])) << "the run's configuration file is removed";
    // The folder for the games' own maps is not even created for a game that has none.
    EXPECT_FALSE(fs::exists(dir / "controller_maps"));
}

// The game's own map, when it binds anything, wins over a shipped one; a
// shipped one goes to Staging alone, chosen by the exact name, then the
// longest name the id holds.
TEST(EmulatorRunFiles, MapperFileChoice) {
    TempDir dir;
    // Two pairs share a beginning, descent with descent2 and lba with lba2, so a search that
    // stopped at the first name contained in the id could pick the wrong map.
    for (const char* name : {"descent", "descent2", "lba", "lba2", "quake"}) {
        write_file(dir / "mapperfiles" / "xbox" / (std::string(name) + ".map"), "shipped\n");
    }
    const RunPlaces places{dir / "controller_maps", dir / "mapperfiles", dir / "runs"};
    // No program is put there, and no map folders near it, so a shipped map can only come from dir
    // / "mapperfiles".
    const EmulatorLocation staging{(dir / "staging" / "dosbox").string(), {}};
    const Json own = {{"btn_a", "key_lctrl"}};
    // Counts as a map that binds nothing: btn_a is set to "(none)", and a key on btn_guide alone
    // is not enough to make it the game's own map.
    const Json unbound = {{"btn_a", "(none)"}, {"btn_guide", "key_a"}};
    const fs::path shipped = dir / "mapperfiles" / "xbox";
    // For lba2_dos there is no map of exactly that name; both lba and lba2 occur in the id and the
    // longer one is taken. quake has a shipped map, but classic DOSBox gets none without a map of
    // the game's own. No shipped name occurs in keen.
    const struct {
        const char* id;
        Json map;  // null for none
        DosboxFlavor flavor;
        std::optional<fs::path> chosen;
    } cases[] = {
        {"descent", nullptr, DosboxFlavor::Staging, shipped / "descent.map"},
        {"descent2", nullptr, DosboxFlavor::Staging, shipped / "descent2.map"},
        {"lba2", nullptr, DosboxFlavor::Staging, shipped / "lba2.map"},
        {"lba2_dos", unbound, DosboxFlavor::Staging, shipped / "lba2.map"},
        {"descent2", own, DosboxFlavor::Staging, dir / "controller_maps" / "descent2.map"},
        {"quake", own, DosboxFlavor::Classic, dir / "controller_maps" / "quake.map"},
        {"quake", nullptr, DosboxFlavor::Classic, std::nullopt},
        {"keen", nullptr, DosboxFlavor::Staging, std::nullopt},
    };
    for (const auto& c : cases) {
        Json entry{{"id", c.id}};
        // Leaves the field out for a null map, so the entry looks like that of a game nobody has
        // set up a controller for.
        if (!c.map.is_null()) {
            entry["controller_map"] = c.map;
        }
        // The last argument supplies the pad's bindings for a family; here both families get the
        // same ones.
        EXPECT_EQ(choose_mapper_file(entry, c.flavor, places, staging, [](DosboxFlavor) { return xbox_pad_bindings(); }),
                  c.chosen)
            << entry.dump() << " " << flavor_name(c.flavor);
    }
}

// The unpacked Staging keeps its shipped maps in share/dosbox-staging beside
// its bin folder; a Staging release keeps them in resources beside its
// program. Either is found, by full path or through PATH and a link, after
// the folder beside Tavrin.
TEST(EmulatorRunFiles, ShippedMapperFilesFoundWhereStagingKeepsThem) {
    // Checked first, as fs::canonical below throws when the program is missing.
    ASSERT_TRUE(fs::exists(TAVRIN_STAGING_DOSBOX)) << "DOSBox Staging is unpacked from " << TAVRIN_STAGING_ARCHIVE;
    TempDir dir;
    // Resolves links, so the expected paths are spelled from the real folder.
    const fs::path staging = fs::canonical(TAVRIN_STAGING_DOSBOX);
    // The first parent_path gives the bin folder, the second the folder that holds both bin and
    // share.
    const fs::path installed_maps = staging.parent_path().parent_path() / "share" / "dosbox-staging" / "mapperfiles";
    // dir / "mapperfiles" does not exist yet, so the search has to go on to the folders of Staging
    // itself.
    const RunPlaces places{dir / "controller_maps", dir / "mapperfiles", dir / "runs"};
    // Not the exact name of a map: doom2.map is found because the id contains doom2. wolf3d below
    // matches by its full name.
    const Json doom2{{"id", "doom2_dos_win"}};
    const Json wolf{{"id", "wolf3d"}};

    EXPECT_EQ(choose_mapper_file(doom2, DosboxFlavor::Staging, places, {staging.string(), {}}),
              installed_maps / "xbox" / "doom2.map");
    EXPECT_EQ(choose_mapper_file(wolf, DosboxFlavor::Staging, places, {staging.string(), {}}),
              installed_maps / "xbox" / "wolf3d.map");
    {
        // Found on PATH under the name of its link beside it.
        const test::ScopedPath path(staging.parent_path().string());
        // A bare name says nothing about folders, so the program is first looked up on PATH and
        // the maps are searched for from where it lies.
        EXPECT_EQ(choose_mapper_file(doom2, DosboxFlavor::Staging, places, {"dosbox-staging", {}}),
                  installed_maps / "xbox" / "doom2.map");
    }
    {
        // A link elsewhere on PATH leads to the program and its folders.
        fs::create_directories(dir / "bin");
        // There are no maps near the link itself, so they can be found only by following it to its
        // target.
        fs::create_symlink(staging, dir / "bin" / "dosbox-staging");
        const test::ScopedPath path((dir / "bin").string());
        EXPECT_EQ(choose_mapper_file(wolf, DosboxFlavor::Staging, places, {"dosbox-staging", {}}),
                  installed_maps / "xbox" / "wolf3d.map");
    }
    // A release folder: resources/mapperfiles beside the program comes before
    // the share folder, and the folder beside Tavrin before both.
    write_file(dir / "release" / "resources" / "mapperfiles" / "xbox" / "doom2.map", "release\n");
    write_file(dir / "release" / "dosbox", "");
    // Seen from release/dosbox, two steps up is dir, so this share folder lies where it would for
    // a program in bin. doom2 is now in both places and wolf3d only in this one.
    write_file(dir / "share" / "dosbox-staging" / "mapperfiles" / "xbox" / "doom2.map", "installed\n");
    write_file(dir / "share" / "dosbox-staging" / "mapperfiles" / "xbox" / "wolf3d.map", "installed\n");
    const EmulatorLocation release{(dir / "release" / "dosbox").string(), {}};
    EXPECT_EQ(choose_mapper_file(doom2, DosboxFlavor::Staging, places, release),
              dir / "release" / "resources" / "mapperfiles" / "xbox" / "doom2.map");
    // The release's resources folder exists but has no map for wolf3d, and that does not end the
    // search: the next folder is tried for the same game.
    EXPECT_EQ(choose_mapper_file(wolf, DosboxFlavor::Staging, places, release),
              dir / "share" / "dosbox-staging" / "mapperfiles" / "xbox" / "wolf3d.map");
    // Written only now, because it would have hidden the release's own map in the check above.
    write_file(dir / "mapperfiles" / "xbox" / "doom2.map", "beside tavrin\n");
    EXPECT_EQ(choose_mapper_file(doom2, DosboxFlavor::Staging, places, release),
              dir / "mapperfiles" / "xbox" / "doom2.map");
    // Three folders hold a doom2.map by now, and Classic is still given none.
    EXPECT_FALSE(choose_mapper_file(doom2, DosboxFlavor::Classic, places, release))
        << "only Staging reads its shipped maps";
}

}  // namespace
}  // namespace tavrin
