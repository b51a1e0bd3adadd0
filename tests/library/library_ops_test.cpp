/*
 * Checks the operations that find, replace, merge and reorder games in a library held in memory,
 * and those that compare or delete game folders on disk. Games are matched by id, and an id may
 * occur more than once, so the tests fix which of the duplicates is affected. Entries are handles
 * to JSON records: comparing two handles asks whether they are the same record, while comparing
 * what they point to asks whether the contents are equal. The folder tests use real links in a
 * temporary folder, because the answers depend on where a path really leads.
 */
#include "library/library_ops.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

Entry game(const std::string& id, const std::string& name) {
    return make_entry(Json{{"id", id}, {"name", name}});
}

std::vector<std::string> names(const Library& lib) {
    std::vector<std::string> out;
    for (const Entry& e : lib) {
        out.push_back(entry_name(*e));
    }
    return out;
}

// Only the first match is replaced and later duplicates stay. An id that is not found changes
// nothing, so a game removed in the meantime does not come back.
TEST(LibraryOps, StoreBackReplacesTheFirstEntryWithTheId) {
    Library lib = {game("a", "A1"), game("b", "B"), game("a", "A2")};
    store_back_by_id(lib, game("a", "New"));
    EXPECT_EQ(names(lib), (std::vector<std::string>{"New", "B", "A2"}));

    store_back_by_id(lib, game("gone", "Ghost"));  // its entry was removed meanwhile
    EXPECT_EQ(names(lib), (std::vector<std::string>{"New", "B", "A2"}));
}

TEST(LibraryOps, StoringFieldsKeepsWhatTheCurrentRecordGainedMeanwhile) {
    // The library's record was replaced (a settings save) and renamed after
    // the controller dialog opened on the old one.
    const Entry opened = make_entry(Json{{"id", "a"}, {"name", "Old"}, {"cycles", "3000"}, {"stale", 1}});
    Library lib = {game("b", "B"),
                   make_entry(Json{{"id", "a"}, {"name", "Renamed"}, {"cycles", "9000"}, {"stale", 2}})};
    (*opened)["controller_map"] = Json{{"btn_a", "key_lctrl"}};
    // A listed field that the given entry lacks is erased from the library's record, so "stale"
    // disappears there instead of keeping its 2. Name and cycles are not listed and keep their
    // newer values.
    opened->erase("stale");
    store_fields_by_id(lib, opened, {"controller_map", "stale"});
    EXPECT_EQ(lib[1]->dump(), R"({"id":"a","name":"Renamed","cycles":"9000","controller_map":{"btn_a":"key_lctrl"}})");

    // A copy of the contents, not of the handle, so that a change made in place would be noticed.
    const Json before = *lib[1];
    store_fields_by_id(lib, make_entry(Json{{"id", "gone"}, {"controller_map", Json::object()}}), {"controller_map"});
    EXPECT_EQ(*lib[1], before);
    EXPECT_EQ(lib.size(), 2U);
}

// The chosen entry is itself in the library, and it must end up there exactly once, after the
// others with its id are gone.
TEST(LibraryOps, MoveToEndDropsEveryEntryWithTheIdAndAppends) {
    const Entry chosen = game("a", "Chosen");
    Library lib = {game("a", "A1"), game("b", "B"), chosen, game("a", "A2")};
    move_to_end_by_id(lib, chosen);
    EXPECT_EQ(names(lib), (std::vector<std::string>{"B", "Chosen"}));
    EXPECT_EQ(lib.back(), chosen);
}

// Both paths are resolved before they are compared. A way in through a link counts as inside,
// "doom/.." is the games folder itself and so not inside, and a link that lies in the folder but
// leads out of it is outside. The path need not exist.
TEST(LibraryOps, ManagedMeansStrictlyInsideTheGamesFolderResolved) {
    test::TempDir dir;
    const fs::path games = dir / "games";
    fs::create_directories(games / "doom");
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink(games, dir / "games-link");
    fs::create_symlink(dir / "elsewhere", games / "outside-link");

    EXPECT_TRUE(is_managed_folder(games / "doom", games));
    EXPECT_TRUE(is_managed_folder(dir / "games-link" / "doom", games));
    EXPECT_TRUE(is_managed_folder(games / "not-yet-there", games));
    EXPECT_FALSE(is_managed_folder(games, games));
    EXPECT_FALSE(is_managed_folder(games / "doom" / "..", games));
    EXPECT_FALSE(is_managed_folder(games / "outside-link", games));
    EXPECT_FALSE(is_managed_folder(dir / "elsewhere", games));
}

TEST(LibraryOps, DeletingAFolderNeverFollowsLinks) {
    test::TempDir dir;
    const fs::path game_dir = dir / "games" / "doom";
    test::write_file(game_dir / "sub" / "DOOM.EXE", "x");
    test::write_file(dir / "precious" / "save.dat", "keep");
    fs::create_directory_symlink(dir / "precious", game_dir / "sub" / "link");
    fs::create_symlink(dir / "precious" / "save.dat", game_dir / "file-link");

    delete_folder_tree(game_dir);
    // Asks about the path itself; plain exists would follow a link standing there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(game_dir)));
    EXPECT_EQ(test::read_file(dir / "precious" / "save.dat"), "keep");
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

Entry game_in(const std::string& id, const std::filesystem::path& folder) {
    return make_entry(Json{{"id", id}, {"name", id}, {"extracted_path", folder.string()}});
}

TEST(LibraryOps, ANewGameTakesTheIdOfItsFolderAndMeetsOtherGamesOfItsNameOnly) {
    test::TempDir dir;
    fs::create_directories(dir / "games" / "doom");
    fs::create_directory_symlink(dir / "games", dir / "link");
    const Library lib = {game_in("doom", dir / "cd" / "doom"), game_in("doom-2", dir / "games" / "doom"),
                         game_in("keen", dir / "keen")};

    // The folder of doom-2, reached through a link: a re-import of doom-2.
    Json again = *game_in("doom", dir / "link" / "doom");
    // The folder decides here, not the name: the new entry arrives as "doom" but takes the id of
    // the game already in that folder.
    adopt_id_of_same_folder(lib, again);
    EXPECT_EQ(entry_id(again), "doom-2");
    EXPECT_EQ(other_game_with_id(lib, again), nullptr);

    // Another folder: the id stays, and the game of that name is found.
    Json other = *game_in("doom", dir / "elsewhere" / "doom");
    adopt_id_of_same_folder(lib, other);
    EXPECT_EQ(entry_id(other), "doom");
    EXPECT_EQ(other_game_with_id(lib, other), lib[0]);
    // "keen/." is the same folder as "keen", so the game found is not another one, even though the
    // folder does not exist on disk.
    EXPECT_EQ(other_game_with_id(lib, *game_in("keen", dir / "keen" / ".")), nullptr);
}

// A free id is returned unchanged, as "keen" is although "keen-2" exists. Otherwise the first free
// number from 2 is added: "doom" skips the taken "doom-2" and gets 3. A number already in the id
// is not counted up, so "doom-2" becomes "doom-2-2".
TEST(LibraryOps, UnusedIdCountsOnFromTwo) {
    const Library lib = {game("doom", "D"), game("doom-2", "D2"), game("doom-4", "D4"), game("keen-2", "K")};
    const std::pair<const char*, const char*> cases[] = {
        {"doom", "doom-3"}, {"doom-2", "doom-2-2"}, {"keen", "keen"}, {"quake", "quake"}};
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(unused_id(lib, id), expected) << id;
    }
}

}  // namespace
}  // namespace tavrin
