/*
 * Runs the inspect program as a child process and compares the JSON it prints for the key, lookup
 * and search commands, first with a small database and then with its default one.
 */
#include <gtest/gtest.h>

#include "common/process.h"
#include "library/entry.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

// A failed run is reported with its error output, but parsing still goes ahead.
Json inspect(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TAVRIN_INSPECT};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult result = run_process(argv, ProcessIo::Capture);
    EXPECT_TRUE(result.succeeded()) << result.err;
    return Json::parse(result.out);
}

TEST(InspectExodos, KeyLookupAndSearchPrintTheirDocuments) {
    test::TempDir dir;
    const std::string db = (dir / "games.json").string();
    test::write_file(db, R"({"games": {
        "doom": {"title": "DOOM", "cycles": "max"},
        "doom2": {"title": "DOOM II: Hell on Earth", "memsize": 16}
    }})");

    // The first key loses the bracketed year, v1 and DOS, which leaves the 9 of v1.9; the simple
    // key keeps them all.
    EXPECT_EQ(inspect({"key", "Doom II (1994) v1.9 DOS"}).dump(),
              R"({"exodos_key":"doomii9","simple_key":"doomii1994v19dos"})");
    EXPECT_EQ(inspect({"lookup", "Hell on Earth", "--db", db}).dump(),
              R"({"key":"doom2","record":{"title":"DOOM II: Hell on Earth","memsize":16}})");
    // Options may come before the name, and a lookup without a match prints null, where a search
    // prints an empty list.
    EXPECT_EQ(inspect({"lookup", "--db", db, "Quake"}), Json(nullptr));
    EXPECT_EQ(inspect({"search", "oom", "--db", db}).dump(),
              R"([{"key":"doom","record":{"title":"DOOM","cycles":"max"}},)"
              R"({"key":"doom2","record":{"title":"DOOM II: Hell on Earth","memsize":16}}])");
    EXPECT_EQ(inspect({"search", "zzz", "--db", db}), Json::array());
}

TEST(InspectExodos, WithoutDbReadsTheShippedDatabase) {
    const Json found = inspect({"lookup", "Doom2 V1"});
    EXPECT_EQ(found["key"], "doom2");
    EXPECT_EQ(found["record"]["title"], "DOOM II: Hell on Earth");
}

}  // namespace
}  // namespace tavrin
