/*
 * Checks how the store keeps its list of games in order and writes it to the library file. Most
 * tests start from an empty store over a temporary folder, add games with put_last, then join,
 * remove or replace one and compare the ids in order. The final test starts from a file that
 * cannot be read and follows it through loading and two saves. A store is loaded before games are
 * put into it.
 */
#include "library/library_store.h"

#include <gtest/gtest.h>

#include "library/library_file.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// The id doubles as the name, so tests can tell games apart by id alone.
Entry game(const std::string& id, const std::string& folder) {
    return make_entry(Json{{"id", id}, {"name", id}, {"extracted_path", folder}});
}

std::vector<std::string> ids(const Library& lib) {
    std::vector<std::string> out;
    for (const Entry& e : lib) {
        out.push_back(entry_id(*e));
    }
    return out;
}

// A store over a fresh folder with the game folders "doom" and "other".
struct FreshStore {
    // Must stay declared before the store, whose initializer uses its path. Members are built in
    // this order and destroyed in reverse, so the folder also outlives the store.
    TempDir dir;
    LibraryStore store{dir / "library.json"};

    FreshStore() {
        fs::create_directories(dir / "doom");
        fs::create_directories(dir / "other");
        store.load();
    }
};

TEST(LibraryStore, JoinTakesThePlaceOfTheGameOfItsFolderOrAsksAboutAnotherWithItsId) {
    struct Case {
        const char* what;
        std::string new_id;
        std::string new_folder;
        bool replace;  // the answer when asked
        bool asked;
        std::vector<std::string> ids_after;
    };
    const std::vector<Case> cases = {
        {"the same folder, another id: replaces that game under its id",
         "doom-v2",
         "doom",
         false,
         false,
         {"heretic", "doom"}},
        {"another folder, the same id, kept apart", "doom", "other", false, true, {"doom", "heretic", "doom-2"}},
        {"another folder, the same id, replaced", "doom", "other", true, true, {"heretic", "doom"}},
        {"a new game", "hexen", "other", false, false, {"doom", "heretic", "hexen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, since join changes both the order and the ids.
        FreshStore s;
        s.store.put_last(game("doom", (s.dir / "doom").string()));
        s.store.put_last(game("heretic", (s.dir / "heretic").string()));
        bool asked = false;
        const Entry joining = game(c.new_id, (s.dir / c.new_folder).string());
        // Called with the game that already holds the id. Answering true drops that game;
        // answering false keeps both, and the joining one becomes doom-2.
        s.store.join(joining, [&](const Entry& other) {
            asked = true;
            EXPECT_EQ(entry_id(*other), "doom");
            return c.replace;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(ids(s.store.games()), c.ids_after);
        // Holds even where join gave the game another id, as from doom-v2 to doom, so the caller's
        // entry still matches the stored one.
        EXPECT_EQ(s.store.games().back(), joining);
    }
}

TEST(LibraryStore, RemoveTakesTheGameOutWhereverItNowStands) {
    FreshStore s;
    const Entry doom = game("doom", "/d");
    s.store.put_last(doom);
    s.store.put_last(game("heretic", "/h"));
    s.store.put_last(doom);  // moved last meanwhile
    // Putting the same game last again moved it and added no second copy, so one remove is enough
    // and the next one reports false.
    EXPECT_TRUE(s.store.remove(doom));
    EXPECT_EQ(ids(s.store.games()), std::vector<std::string>{"heretic"});
    EXPECT_FALSE(s.store.remove(doom));
}

TEST(LibraryStore, CurrentRecordFollowsTheIdWhenADialogStoredANewRecord) {
    FreshStore s;
    const Entry opened = game("doom", "/d");
    s.store.put_last(opened);
    EXPECT_EQ(s.store.current_record(opened), opened);

    const Entry stored = game("doom", "/d");
    // The new record takes the place of the old one with the same id, and a lookup through the old
    // record then leads to it.
    s.store.put_back(stored);
    EXPECT_EQ(s.store.current_record(opened), stored);

    ASSERT_TRUE(s.store.remove(stored));
    EXPECT_EQ(s.store.current_record(opened), opened);  // removed: the record itself
}

TEST(LibraryStore, AnUnreadableFileIsSetAsideOnceAtTheFirstSave) {
    TempDir dir;
    write_file(dir / "library.json", "not a library");
    LibraryStore store(dir / "library.json");
    store.load();
    // Loading yields an empty library but leaves the file as it was; it is set aside only when a
    // save would overwrite it.
    EXPECT_TRUE(store.games().empty());
    EXPECT_EQ(read_file(dir / "library.json"), "not a library");

    store.put_last(game("doom", "/d"));
    // The result of save() tests false when the save worked, as the reloaded file below confirms.
    ASSERT_FALSE(store.save());
    EXPECT_EQ(read_file(dir / "library.json.unreadable"), "not a library");
    // By now the file is a valid library written by the first save, so this save must not set it
    // aside as well.
    ASSERT_FALSE(store.save());
    EXPECT_FALSE(fs::exists(dir / "library.json.unreadable.1"));
    EXPECT_EQ(ids(load_library_file(dir / "library.json").library), std::vector<std::string>{"doom"});
}

}  // namespace
}  // namespace tavrin
