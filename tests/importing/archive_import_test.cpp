#include "importing/archive_import.h"

#include <gtest/gtest.h>

#include "importing/import_entry.h"
#include "importing/running_imports.h"

namespace tavrin {
namespace {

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
    EXPECT_EQ(entry.dump(),
              R"({"id":"doom2_v1","name":"DOOM II","archive_name":"doom2_v1.zip","extracted_path":"/g/doom2_v1",)"
              R"("exe_path":"","date_added":"2024-03-09","cycles":"25000","memsize":16,"xms":false,"ems":true})");
}

TEST(ImportEntry, WithoutARecordTheDisplayNameAndTheDefaults) {
    const NewGame game{"doom2_v1", "doom2_v1.zip", "/g/doom2_v1", "2024-03-09"};
    // A record without members counts as none.
    for (const std::optional<Json>& record : {std::optional<Json>(), std::optional<Json>(Json::object())}) {
        const Json entry = make_import_entry(game, record);
        EXPECT_EQ(entry["name"], "Doom2 V1");
        EXPECT_EQ(entry["cycles"], "auto");  // DOSBox's own: full speed in protected mode
        EXPECT_EQ(entry["memsize"], 16);
        EXPECT_EQ(entry["xms"], true);
        EXPECT_EQ(entry["ems"], true);
    }
    const Json untitled = make_import_entry(game, Json::parse(R"({"cycles": "max", "memsize": "lots", "ems": ""})"));
    EXPECT_EQ(untitled["name"], "Doom2 V1");
    EXPECT_EQ(untitled["cycles"], "max");
    EXPECT_EQ(untitled["memsize"], 16);
    EXPECT_EQ(untitled["xms"], true);
    EXPECT_EQ(untitled["ems"], false);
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
    doom.reset();
    EXPECT_FALSE(running->claim("/g/doom", "doom.7z"));
    handed->work_done();
    EXPECT_EQ(running->labels(), (std::vector<std::string>{"keen.zip"}));
    EXPECT_FALSE(running->claim("/g/doom", "doom.7z"));
    handed.reset();
    EXPECT_EQ(running->labels(), (std::vector<std::string>{"keen.zip"}));
    EXPECT_TRUE(running->claim("/g/doom", "doom.7z"));
}

}  // namespace
}  // namespace tavrin
