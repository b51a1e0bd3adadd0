#include "preferences/preferences.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

TEST(Preferences, WrittenAndReadBack) {
    TempDir dir;
    // A save cut short (by a process that is gone) left its temporary file.
    write_file(dir / "preferences.json.saving-999999999", "{\"fullsc");
    PreferencesStore store(dir / "preferences.json");
    store.load();
    EXPECT_EQ(store.current(), Preferences{}) << "no file: the defaults";
    EXPECT_FALSE(fs::exists(dir / "preferences.json.saving-999999999"));
    EXPECT_FALSE(store.unreadable());
    EXPECT_EQ(serialize_preferences({}), "{}\n");

    const Preferences chosen{DosboxFlavor::Classic, "/opt/my dosbox/dosbox", true, "/sf2/\xe9t\xe9.sf2"};
    ASSERT_EQ(store.save(chosen), std::nullopt);
    EXPECT_EQ(read_file(dir / "preferences.json"),
              "{\n  \"emulator\": \"classic\",\n  \"own_dosbox\": \"/opt/my dosbox/dosbox\",\n"
              "  \"fullscreen\": true,\n  \"soundfont\": \"/sf2/\\udce9t\\udce9.sf2\"\n}\n");
    PreferencesStore again(dir / "preferences.json");
    again.load();
    EXPECT_EQ(again.current(), chosen) << "a path in any bytes comes back as it was";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

// Members of a kind Tavrin does not know keep their defaults; a file that is
// not a JSON object gives the defaults and is kept until a save moves it
// aside, never over it.
TEST(Preferences, UnreadableFileGivesTheDefaultsAndIsKept) {
    const std::optional<Preferences> odd =
        parse_preferences(R"({"emulator": "dosbox-x", "fullscreen": "yes", "soundfont": 3, "later": [1]})");
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, Preferences{});
    EXPECT_EQ(parse_preferences(R"({"emulator": "staging"})")->emulator, DosboxFlavor::Staging);

    for (const char* text : {"", "not json", "[1]", "{\"fullscreen\": true", "{} {}", "null"}) {
        SCOPED_TRACE(text);
        TempDir dir;
        const fs::path file = dir / "preferences.json";
        write_file(file, text);
        PreferencesStore store(file);
        store.load();
        EXPECT_TRUE(store.unreadable());
        EXPECT_EQ(store.current(), Preferences{});
        EXPECT_EQ(read_file(file), text) << "loading changes nothing";

        Preferences full;
        full.fullscreen = true;
        ASSERT_EQ(store.save(full), std::nullopt);
        EXPECT_EQ(read_file(dir / "preferences.json.unreadable"), text);
        EXPECT_EQ(read_file(file), "{\n  \"fullscreen\": true\n}\n");
        EXPECT_FALSE(store.unreadable());
    }

    // A folder where the file should be is not read and not replaced.
    TempDir dir;
    fs::create_directories(dir / "preferences.json" / "inside");
    PreferencesStore store(dir / "preferences.json");
    store.load();
    EXPECT_TRUE(store.unreadable());
    ASSERT_EQ(store.save(Preferences{}), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir / "preferences.json.unreadable" / "inside"));
    EXPECT_EQ(read_file(dir / "preferences.json"), "{}\n");
}

}  // namespace
}  // namespace tavrin
