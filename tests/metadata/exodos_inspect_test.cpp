/*
 * Runs the inspect program on small games databases written to a temporary folder and checks what
 * it prints for key, lookup and search. Answers are either parsed back to JSON, which leaves
 * layout out of the comparison, or compared as raw output against the same records read
 * in-process. The last test passes no database and so depends on the shipped one.
 */
#include <gtest/gtest.h>

#include "common/process.h"
#include "library/entry.h"
#include "metadata/games_database.h"
#include "support/inspect_tool.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

// A failed run is recorded with the program's error text but does not stop here; the output is
// still parsed, and text that is not JSON makes the parse throw.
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

    // The noise-free key loses 1994, v1 and DOS, so the 9 after the dot stays: doomii9. The simple
    // key only drops blanks and punctuation.
    EXPECT_EQ(inspect({"key", "Doom II (1994) v1.9 DOS"}).dump(),
              R"({"exodos_key":"doomii9","simple_key":"doomii1994v19dos"})");
    EXPECT_EQ(inspect({"lookup", "Hell on Earth", "--db", db}).dump(),
              R"({"key":"doom2","record":{"title":"DOOM II: Hell on Earth","memsize":16}})");
    // The name may also follow the option. No match is still a successful run that prints null,
    // while an empty search prints an empty array.
    EXPECT_EQ(inspect({"lookup", "--db", db, "Quake"}), Json(nullptr));
    EXPECT_EQ(inspect({"search", "oom", "--db", db}).dump(),
              R"([{"key":"doom","record":{"title":"DOOM","cycles":"max"}},)"
              R"({"key":"doom2","record":{"title":"DOOM II: Hell on Earth","memsize":16}}])");
    EXPECT_EQ(inspect({"search", "zzz", "--db", db}), Json::array());
}

// What a lookup or a search prints is the JSON library's own layout of the
// answer, byte for byte, whatever the records' texts and numbers hold.
TEST(InspectExodos, AnswersAreTheJsonLibrarysLayoutByteForByte) {
    test::TempDir dir;
    const std::string db = (dir / "games.json").string();
    test::write_file(db, R"({"games": {
        "cafe": {"title": "Caf\u00e9 \u30b2\u30fc\u30e0 \ud83c\udfae", "cycles": 3000, "ems": false, "xms": null},
        "cafe2": {"title": "quote \" backslash \\ slash \/ tab\tline\nreturn\rfeed\fback\b",
                  "note": "nul \u0000 unit \u001f del \u007f tilde ~",
                  "numbers": [0, -7, -9223372036854775808, 18446744073709551615, 1.5, 3.0, 1e300, -0.0],
                  "empty": {"object": {}, "array": []}}
    }})");
    // Two-space indent, characters beyond ASCII left unescaped, and one closing newline.
    const auto layout = [](const Json& answer) {
        return answer.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    };
    Json found = Json::array();
    for (const ExodosMatch& match : GamesDatabaseReading(db).search("cafe")) {
        found.push_back(Json{{"key", match.key}, {"record", match.record}});
    }
    ASSERT_EQ(found.size(), 2u);

    // Raw output is needed here, since parsing it would hide differences in blanks and escapes.
    EXPECT_EQ(test::run_inspect({"search", "cafe", "--db", db}).out, layout(found));
    EXPECT_EQ(test::run_inspect({"lookup", "cafe", "--db", db}).out, layout(found[0]));
    EXPECT_EQ(test::run_inspect({"search", "zzz", "--db", db}).out, "[]\n");
}

TEST(InspectExodos, WithoutDbReadsTheShippedDatabase) {
    const Json found = inspect({"lookup", "Doom2 V1"});
    EXPECT_EQ(found["key"], "doom2");
    EXPECT_EQ(found["record"]["title"], "DOOM II: Hell on Earth");
}

}  // namespace
}  // namespace tavrin
