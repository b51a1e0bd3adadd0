// Where an archive is unpacked, and what a re-import keeps of the game the
// user had.
#include "importing/import_target.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using End = ArchiveImportResult::End;

// Gives each test a temporary directory with a games folder inside it, and turns the chosen target
// into short text, so that a case can state folder and re-import in one string.
class ImportTarget : public ::testing::Test {
protected:
    // Must stay declared before `games`, whose initialiser uses it.
    test::TempDir dir;
    fs::path games = dir / "games";

    // Members of `extra` are merged last, so they add to the basic entry or replace its fields.
    Entry game(const std::string& folder, const Json& extra = Json::object()) const {
        Json e = {{"id", folder}, {"name", folder}, {"extracted_path", (games / folder).string()}};
        e.update(extra);
        return make_entry(std::move(e));
    }
    // `busy` names one folder below `games` that the predicate reports as being written to; empty
    // means none is. The result is the folder relative to `games`, with " (again)" added when the
    // target carries an earlier game.
    std::string target(const Library& library, const fs::path& archive, const std::string& busy = {}) const {
        const ArchiveTarget t = archive_target(library, games, archive, [&](const fs::path& f) {
            return !busy.empty() && f == games / busy;
        });
        return fs::relative(t.dest, games).string() + (t.earlier ? " (again)" : "");
    }
};

TEST_F(ImportTarget, EachArchiveGetsAFolderOfItsOwnUnlessItWasImportedBefore) {
    const fs::path wolf14 = dir / "in" / "Wolf3D.v1.4.zip";
    const fs::path keen4 = dir / "in" / "keen4.zip";
    const fs::path doom = dir / "in" / "doom.zip";
    // On disc but in no library entry, so only a look at the file system can show that the name is
    // taken.
    test::write_file(games / "stray" / "LEFT.TXT", "left by someone");
    // Has to be a real file, because the link and the ".." path are recognised as the same archive
    // only through it. wolf14 is never created, so its match rests on the recorded path alone.
    test::write_file(doom, "PK");
    fs::create_directories(dir / "links");
    fs::create_symlink(doom, dir / "links" / "shareware.zip");
    // The folders of these games are not created on disc, so here it is the library entries that
    // keep their names taken.
    const Library library = {
        game("Wolf3D", {{"archive_name", "Wolf3D.v1.4.zip"}, {"archive_path", wolf14.string()}}),  // the file is gone
        game("keen4", {{"archive_name", "keen4.zip"}}),  // kept before archive paths were
        game("doom", {{"archive_name", "doom.zip"}, {"archive_path", doom.string()}}),
    };
    // A known archive goes back to its game's folder, even a busy one. A new one takes its name up
    // to the first dot, then the first free number from 2: Wolf3D.v1.1.zip finds Wolf3D taken and
    // gets Wolf3D-2, or Wolf3D-3 while Wolf3D-2 is busy. The keen4 entry has no archive path, so
    // the file name decides: keen4.zip from any folder matches, keen4.rar does not.
    const struct {
        fs::path archive;
        std::string busy;
        std::string expected;
    } cases[] = {
        {wolf14, "", "Wolf3D (again)"},
        {dir / "other" / "Wolf3D.v1.4.zip", "", "Wolf3D-2"},  // same file name, another file
        {dir / "in" / "Wolf3D.v1.1.zip", "", "Wolf3D-2"},
        {dir / "in" / "Wolf3D.v1.1.zip", "Wolf3D-2", "Wolf3D-3"},  // an import writes there now
        {dir / "else" / "keen4.zip", "", "keen4 (again)"},
        {dir / "in" / "keen4.rar", "", "keen4-2"},
        {dir / "in" / "stray.zip", "", "stray-2"},  // never over files on disc
        {dir / "in" / "doom.tar.gz", "", "doom-2"},
        {dir / "links" / "shareware.zip", "", "doom (again)"},  // the same file by another path
        {dir / "in" / ".." / "in" / "doom.zip", "", "doom (again)"},
        {wolf14, "Wolf3D", "Wolf3D (again)"},  // the caller waits for that folder
    };
    for (const auto& c : cases) {
        EXPECT_EQ(target(library, c.archive, c.busy), c.expected) << c.archive << " busy " << c.busy;
    }
}

// The second archive of a name lives in NAME-2 but is still known as NAME;
// games from folders, discs and older libraries go by their id.
TEST_F(ImportTarget, AGameIsKnownByItsArchivesNameWhateverItsFolder) {
    // With an archive path recorded, the key is the archive's name up to its first dot, so
    // doom.v1.9.zip gives "doom" although the id is doom-2. For ".zip" that cut is empty and the
    // id steps in. The tyrian-2 entry has no archive path and goes by its id despite its
    // archive_name.
    const struct {
        Json entry;
        const char* key;
    } cases[] = {
        {{{"id", "doom-2"}, {"archive_name", "doom.v1.9.zip"}, {"archive_path", "/a/doom.v1.9.zip"}}, "doom"},
        {{{"id", "doom-2"}, {"archive_name", "doom-2.zip"}, {"archive_path", "/a/doom-2.zip"}}, "doom-2"},
        {{{"id", "keen"}, {"archive_name", "keen.zip"}}, "keen"},
        {{{"id", "tyrian-2"}, {"archive_name", "tyrian"}}, "tyrian-2"},
        {{{"id", "odd"}, {"archive_name", ".zip"}, {"archive_path", "/a/.zip"}}, "odd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(game_key(c.entry), c.key) << c.entry.dump();
    }
}

TEST_F(ImportTarget, ReimportKeepsWhatTheUserSetAndTheProgramWhileItIsThere) {
    test::write_file(games / "doom" / "GAME" / "DOOM.EXE", "MZ");
    // The values differ from those `fresh` sets, or are missing there, so a field that was not
    // carried over cannot pass by chance.
    const Json earlier = {{"id", "doom"},
                          {"name", "My Doom"},
                          {"extracted_path", (games / "doom").string()},
                          {"exe_path", "GAME/DOOM.EXE"},
                          {"cycles", "max"},
                          {"memsize", 64},
                          {"xms", false},
                          {"ems", false},
                          {"dosbox_settings", {{"sblaster", {{"sbtype", "sbpro1"}}}}},
                          {"emulator", "classic"},
                          {"controller_map", {{"btn_a", "key_lctrl"}}}};
    // Stands for what detection reports after unpacking: SETUP.EXE chosen for a clear winner, no
    // program when the user must choose, and the same two candidates either way.
    const auto fresh = [&](End end) {
        ArchiveImportResult r;
        r.end = end;
        r.entry = make_entry({{"id", "doom"},
                              {"name", "DOOM"},
                              {"extracted_path", (games / "doom").string()},
                              {"exe_path", end == End::ClearWinner ? "SETUP.EXE" : ""},
                              {"date_added", "2024-03-09"},
                              {"cycles", "3000"},
                              {"memsize", 16},
                              {"xms", true},
                              {"ems", true}});
        r.candidates = {games / "doom" / "GAME" / "DOOM.EXE", games / "doom" / "SETUP.EXE"};
        return r;
    };
    for (const End end : {End::ClearWinner, End::NeedsChoice}) {
        ArchiveImportResult result = fresh(end);
        keep_what_the_user_set(earlier, result);
        // A kept program settles the question, so even NeedsChoice turns into ClearWinner and the
        // candidates are dropped.
        EXPECT_EQ(result.end, End::ClearWinner);
        EXPECT_TRUE(result.candidates.empty());
        for (const char* kept : {"name", "exe_path", "cycles", "memsize", "xms", "ems", "dosbox_settings", "emulator",
                                 "controller_map"}) {
            EXPECT_EQ(result.entry->at(kept), earlier.at(kept)) << kept;
        }
        // Not a setting of the user's, so the new import's date stands.
        EXPECT_EQ(entry_string(*result.entry, "date_added"), "2024-03-09");
    }

    // Once the program has gone, detection decides, as for a new game.
    fs::remove(games / "doom" / "GAME" / "DOOM.EXE");
    for (const End end : {End::ClearWinner, End::NeedsChoice}) {
        ArchiveImportResult result = fresh(end);
        keep_what_the_user_set(earlier, result);
        // Only the program goes back to detection; the name is still the user's, and the
        // candidates stay for the choice.
        EXPECT_EQ(result.end, end);
        EXPECT_EQ(entry_string(*result.entry, "exe_path"), end == End::ClearWinner ? "SETUP.EXE" : "");
        EXPECT_EQ(entry_name(*result.entry), "My Doom");
        EXPECT_EQ(result.candidates.size(), 2u);
    }
    // A program path leading out of the folder is not kept.
    Json outside = earlier;
    // From games/doom this resolves to in/DOOM.EXE, which the next line creates. The path is
    // therefore refused for leaving the folder, not because the program is missing.
    outside["exe_path"] = "../../in/DOOM.EXE";
    test::write_file(dir / "in" / "DOOM.EXE", "MZ");
    ArchiveImportResult result = fresh(End::NeedsChoice);
    keep_what_the_user_set(outside, result);
    EXPECT_EQ(result.end, End::NeedsChoice);
}

}  // namespace
}  // namespace tavrin
