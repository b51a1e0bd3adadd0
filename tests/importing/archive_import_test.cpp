/*
 * Checks how an archive turns into a library entry: the folder name cut from its file name, the
 * entry built from a NewGame and an optional record, and the game's own DOSBox configuration
 * filtered into dosbox_settings. A last test covers the claims that keep two imports from working
 * in one folder. The entry tests run on literal values, while the claims test is one sequence in
 * which each step relies on the claims still held from the steps before.
 */
#include "importing/archive_import.h"

#include <gtest/gtest.h>

#include "importing/import_entry.h"
#include "importing/running_imports.h"

namespace tavrin {
namespace {

// The cut is at the first dot of the file name, not at the last extension, so "doom.tar.gz" gives
// "doom". A name that begins with a dot leaves nothing, and callers have to cope with that empty
// result.
TEST(ArchiveFolderName, IsTheFileNameUpToItsFirstDot) {
    const struct {
        const char* archive;
        const char* folder;
    } cases[] = {
        {"/x/doom.zip", "doom"},
        {"/x/doom.tar.gz", "doom"},
        {"/x/Doom II (1994).zip", "Doom II (1994)"},
        {"/x/keen", "keen"},
        {"/x/.zip", ""},
        {"/x/..tar.gz", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(archive_folder_name(c.archive), c.folder) << c.archive;
    }
}

TEST(ImportEntry, FieldsInTheirOrderWithTheRecordsValues) {
    const NewGame game{"doom2_v1", "doom2_v1.zip", "/g/doom2_v1", "2024-03-09"};
    const Json entry = make_import_entry(
        game, Json::parse(R"({"title": "DOOM II", "cycles": 25000, "memsize": 24, "xms": false, "ems": 1})"));
    // Comparing the dumped text checks the order of the fields as well as their values, which
    // works only while Json keeps insertion order. The record's values are normalised on the way:
    // the number 25000 becomes the string "25000", 24 comes out as 16 and the number 1 as true.
    EXPECT_EQ(entry.dump(),
              R"({"id":"doom2_v1","name":"DOOM II","archive_name":"doom2_v1.zip","extracted_path":"/g/doom2_v1",)"
              R"("exe_path":"","date_added":"2024-03-09","cycles":"25000","memsize":16,"xms":false,"ems":true})");
}

TEST(ImportEntry, WithoutARecordTheDisplayNameAndTheDefaults) {
    const NewGame game{"doom2_v1", "doom2_v1.zip", "/g/doom2_v1", "2024-03-09"};
    // A record without members counts as none.
    for (const std::optional<Json>& record : {std::optional<Json>(), std::optional<Json>(Json::object())}) {
        const Json entry = make_import_entry(game, record);
        // Made from the id: the underscore becomes a space and each word gets a capital.
        EXPECT_EQ(entry["name"], "Doom2 V1");
        EXPECT_EQ(entry["cycles"], "auto");  // DOSBox's own: full speed in protected mode
        EXPECT_EQ(entry["memsize"], 16);
        EXPECT_EQ(entry["xms"], true);
        EXPECT_EQ(entry["ems"], true);
    }
    // Each field falls back by itself: unusable text for memsize gives 16, the missing xms gives
    // true, but an empty string for ems is a value and reads as false.
    const Json untitled = make_import_entry(game, Json::parse(R"({"cycles": "max", "memsize": "lots", "ems": ""})"));
    EXPECT_EQ(untitled["name"], "Doom2 V1");
    EXPECT_EQ(untitled["cycles"], "max");
    EXPECT_EQ(untitled["memsize"], 16);
    EXPECT_EQ(untitled["xms"], true);
    EXPECT_EQ(untitled["ems"], false);
}

// The game's own settings come in whole but for [autoexec], the four that
// have fields of their own, and those naming places of the host.
TEST(ImportEntry, TakesTheGamesOwnSettingsButNoHostPlaces) {
    const GameConf conf = parse_game_conf(
        "[sdl]\nfullscreen=true\nmapperfile=/home/me/pack.map\n"
        "[dosbox]\nmachine=tandy\nmemsize=8\ncaptures=C:\\captures\n"
        "[cpu]\ncycles=fixed 4000\ncputype=386\n"
        "[sblaster]\nsbtype=sbpro1\nsbbase=240\nirq=5\n"
        "[gus]\ngus=true\nultradir=C:\\ULTRASND\n"
        "[midi]\nmididevice=mt32\nmidiconfig=128:0\n"
        "[fluidsynth]\nsoundfont=/usr/share/sounds/sf2/x.sf2\n"
        "[serial]\nserial1=dummy\nserial2=directserial realport:ttyS0\n"
        "[dos]\nxms=false\nems=true\numb=true\n"
        "[autoexec]\nmount c .\nc:\ngame\n");
    Json entry = Json::object();
    take_game_conf_dosbox_settings(entry, conf);
    // The filter also looks at values: serial1=dummy stays while serial2=directserial goes.
    // ultradir stays because it is a path inside DOS. [fluidsynth] loses its only setting, so the
    // whole section is absent. Values remain strings, as the file wrote them.
    EXPECT_EQ(entry.dump(), R"({"dosbox_settings":{"sdl":{"fullscreen":"true"},"dosbox":{"machine":"tandy"},)"
                            R"("cpu":{"cputype":"386"},"sblaster":{"sbtype":"sbpro1","sbbase":"240","irq":"5"},)"
                            R"("gus":{"gus":"true","ultradir":"C:\\ULTRASND"},"midi":{"mididevice":"mt32"},)"
                            R"("serial":{"serial1":"dummy"},"dos":{"umb":"true"}}})");

    Json without = Json::object();
    take_game_conf_dosbox_settings(without, parse_game_conf("[cpu]\ncycles=max\n[autoexec]\ngame\n"));
    EXPECT_FALSE(without.contains("dosbox_settings")) << "no field when nothing is left";
}

TEST(RunningImports, OneImportPerFolderUntilItsClaimEnds) {
    const std::shared_ptr<RunningImports> running = RunningImports::create();
    std::optional<RunningImports::Claim> doom = running->claim("/g/doom", "doom.zip");
    ASSERT_TRUE(doom);
    EXPECT_FALSE(running->claim("/g/doom", "doom.7z"));
    EXPECT_FALSE(running->claim("/g/./doom/", "doom.7z"));  // the same folder written another way
    std::optional<RunningImports::Claim> keen = running->claim("/g/keen", "keen.zip");
    ASSERT_TRUE(keen);
    EXPECT_EQ(running->labels(), (std::vector<std::string>{"doom.zip", "keen.zip"}));

    // A claim handed on (to a worker) still holds the folder, also once its
    // work is done and only its game has yet to join.
    auto handed = std::make_shared<RunningImports::Claim>(std::move(*doom));
    // The move leaves the optional engaged, so this destroys a moved-from Claim. That must not
    // free the folder, which now belongs to `handed`.
    doom.reset();
    EXPECT_FALSE(running->claim("/g/doom", "doom.7z"));
    // Ends only the label; the folder stays taken until the Claim itself is destroyed.
    handed->work_done();
    EXPECT_EQ(running->labels(), (std::vector<std::string>{"keen.zip"}));
    EXPECT_FALSE(running->claim("/g/doom", "doom.7z"));
    handed.reset();
    EXPECT_EQ(running->labels(), (std::vector<std::string>{"keen.zip"}));
    EXPECT_TRUE(running->claim("/g/doom", "doom.7z"));
}

}  // namespace
}  // namespace tavrin
