#include "metadata/games_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <string>

#include "support/exodos_generator.h"
#include "support/file_rewriter.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;
using test::write_file;

// The worked example: four records in this order.
constexpr const char* WORKED_DB = R"({
  "games": {
    "doom": {"title": "DOOM", "cycles": "max", "memsize": 16},
    "doom2": {"title": "DOOM II: Hell on Earth"},
    "wingcommander3": {"title": "Wing Commander III: Heart of the Tiger", "exe": "WC3.EXE"},
    "commanderkeen4": {"title": "Commander Keen 4: Secret of the Oracle"}
  }
})";

std::vector<std::string> keys_of(const std::vector<ExodosMatch>& matches) {
    std::vector<std::string> keys;
    for (const ExodosMatch& m : matches) {
        keys.push_back(m.key);
    }
    return keys;
}

std::string found_key(const std::optional<ExodosMatch>& match) { return match ? match->key : "(nothing)"; }

class ExodosDb : public ::testing::Test {
protected:
    // The database once its file holds `content`.
    const GamesDatabase& db(const std::string& content) {
        write_file(file_, content);
        return games_;
    }

    TempDir dir_;
    std::filesystem::path file_ = dir_ / "master_games.json";
    GamesDatabase games_{file_};
};

TEST(ExodosKey, NoiseFreeAndSimpleKeys) {
    struct Case {
        const char* name;
        const char* key;
        const char* simple;
    };
    const Case cases[] = {
        {"Doom II (1994) v1.9 DOS", "doomii9", "doomii1994v19dos"},
        {"Doom2 V1", "doom2", "doom2v1"},
        {"doom2_v1", "doom2v1", "doom2v1"},
        {"Quake GOG", "quake", "quakegog"},
        {"Quake_GOG", "quakegog", "quakegog"},
        {"Windows 95 Game", "95game", "windows95game"},
        {"Darwin", "darwin", "darwin"},
        {"Game v2.0", "game0", "gamev20"},
        {"Wing Commander 3 (CD version)", "wingcommander3", "wingcommander3cdversion"},
        {"DOS", "", "dos"},
        {"\xC3\x9C" "ber Racer", "berracer", "berracer"},  // Über Racer: Ü is dropped, not folded
        // Word boundaries in the Unicode sense: an accented letter joins a
        // noise word, a non-ASCII digit ends the number of v2.
        {"\xC3\x89" "cd", "cd", "cd"},          // Écd
        {"cd\xC3\xA9", "cd", "cd"},             // cdé
        {"v\xD9\xA1 Game", "game", "vgame"},    // v١ Game (Arabic-Indic one)
        {"Game 2000 Cdrom Version", "game", "game2000cdromversion"},
        {"dos-win cd:gog", "", "doswincdgog"},
        // Lower-casing by Unicode rules can give a-z: the Kelvin sign is k.
        {"\xE2\x84\xAA" "een", "keen", "keen"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exodos_key(c.name), c.key) << c.name;
        EXPECT_EQ(_simple_key(c.name), c.simple) << c.name;
    }
}

TEST_F(ExodosDb, LookupWorkedExample) {
    const std::pair<const char*, const char*> cases[] = {
        {"Doom2 V1", "doom2"},
        {"Wing Commander 3 (CD version)", "wingcommander3"},
        {"Doom", "doom"},
        {"Wing Commander 3 Deluxe", "wingcommander3"},
        {"Commander Keen", "commanderkeen4"},
        {"Wing Commander 3 Special Edition", "(nothing)"},
        {"Hell on Earth", "doom2"},
        {"Commander", "(nothing)"},
        {"Keen", "(nothing)"},
        {"Doom II (1994) v1.9 DOS", "(nothing)"},
        {"", "(nothing)"},
        {"--- !!", "(nothing)"},
    };
    const GamesDatabase& games = db(WORKED_DB);
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(found_key(games.current()->lookup(name)), expected) << name;
    }
}

TEST_F(ExodosDb, LookupHandsOutTheRecordAsItStands) {
    const std::optional<ExodosMatch> match = db(WORKED_DB).current()->lookup("Doom");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->record.dump(), R"({"title":"DOOM","cycles":"max","memsize":16})");
}

TEST_F(ExodosDb, SearchWorkedExample) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"doom", {"doom", "doom2"}},
        {"Doom II", {"doom2"}},
        {"commander", {"wingcommander3", "commanderkeen4"}},
        {"win", {"wingcommander3"}},
        {"cd", {}},
        {"oom", {"doom", "doom2"}},
        {"", {}},
    };
    const GamesDatabase& games = db(WORKED_DB);
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(keys_of(games.current()->search(query)), expected) << query;
    }
}

TEST_F(ExodosDb, ContainmentTestsTheRatioOnTheBestCandidateOnly) {
    // "Abcdefgh DOS": noise-free key abcdefgh (8), simple key abcdefghdos (11).
    // qqqqqqq holds the name in its title and scores 7 - 1 = 6, ratio 7 / 11:
    // rejected. abcdefghxyz scores 8 - 3 = 5 and would pass (11 / 11), but
    // it is not the best, so the lookup goes on to the tokens and ends empty.
    const GamesDatabase& games = db(R"({"games": {
        "abcdefghxyz": {"title": "Other"},
        "qqqqqqq": {"title": "Abcdefgh"}
    }})");
    EXPECT_EQ(found_key(games.current()->lookup("Abcdefgh DOS")), "(nothing)");
}

TEST_F(ExodosDb, EqualContainmentScoresGoToTheFirstInTheFile) {
    // Both keys score 8 - 2 = 6 and pass the ratio 8 / 10.
    EXPECT_EQ(found_key(db(R"({"games": {"abcdefghij": {}, "xxabcdefgh": {}}})").current()->lookup("Abcdefgh")),
              "abcdefghij");
    EXPECT_EQ(found_key(db(R"({"games": {"xxabcdefgh": {}, "abcdefghij": {}}})").current()->lookup("Abcdefgh")),
              "xxabcdefgh");
}

TEST_F(ExodosDb, NameOfNoiseWordsOnlyTakesPartInTheSimpleStage) {
    const GamesDatabase& games = db(R"({"games": {"other": {"title": "DOS"}, "dos": {"title": "The DOS Game"}}})");
    EXPECT_EQ(found_key(games.current()->lookup("DOS")), "dos");
    EXPECT_EQ(found_key(db(R"({"games": {"other": {"title": "DOS"}}})").current()->lookup("DOS")), "(nothing)");
}

TEST_F(ExodosDb, NoiseWordJoinedByUnderscoreStaysInTheKey) {
    const GamesDatabase& games =
        db(R"({"games": {"quake": {"title": "Quake"}, "quakegog": {"title": "Quake - GOG"}}})");
    EXPECT_EQ(found_key(games.current()->lookup("Quake_GOG")), "quakegog");
    EXPECT_EQ(found_key(games.current()->lookup("Quake GOG")), "quake");
}

TEST_F(ExodosDb, SingleWordNeverReachesTheTokenStage) {
    // The title holds the word, but the key x is too short for the ratio, and
    // one token is not enough; with a second word the token stage finds it.
    const GamesDatabase& games = db(R"({"games": {"x": {"title": "Hellfire Zone"}}})");
    EXPECT_EQ(found_key(games.current()->lookup("Hellfire")), "(nothing)");
    EXPECT_EQ(found_key(games.current()->lookup("Hellfire Zone")), "x");
}

TEST_F(ExodosDb, TokenStageTakesTheFirstTitleInFileOrder) {
    const GamesDatabase& games = db(R"({"games": {
        "a": {"title": "Red Moon Rising"},
        "b": {"title": "Moon Red"},
        "c": {"title": "Red Moon"}
    }})");
    EXPECT_EQ(found_key(games.current()->lookup("moon red")), "a");
}

TEST_F(ExodosDb, ChangedFileTakesEffectAtTheNextCall) {
    const GamesDatabase& games = db(R"({"games": {"doom": {"title": "DOOM"}}})");
    EXPECT_EQ(found_key(games.current()->lookup("Doom")), "doom");
    // Same size, same second: only reading the file anew sees the change.
    write_file(file_, R"({"games": {"mood": {"title": "MOOD"}}})");
    EXPECT_EQ(found_key(games.current()->lookup("Doom")), "(nothing)");
    EXPECT_EQ(keys_of(games.current()->search("mood")), std::vector<std::string>{"mood"});
}

// The imports of a batch, each on its thread, share one reading while the
// file stays as it is.
TEST_F(ExodosDb, UnchangedFileIsReadOnceForEveryThread) {
    const GamesDatabase& games = db(WORKED_DB);
    const std::shared_ptr<const GamesDatabaseReading> first = games.current();
    std::shared_ptr<const GamesDatabaseReading> on_a_worker;
    std::thread([&] { on_a_worker = games.current(); }).join();
    EXPECT_EQ(on_a_worker, first);
    EXPECT_EQ(games.current(), first);
}

// A database replaced as a whole (a new file renamed over the old one, as
// installers and editors do) counts from the next call, and a lookup that
// read the old file keeps the record it handed out, as does a reading taken
// before.
TEST_F(ExodosDb, DatabaseReplacedByRenameIsReadAnew) {
    const GamesDatabase& games = db(R"({"games": {"doom": {"title": "DOOM", "cycles": 3000}}})");
    const std::shared_ptr<const GamesDatabaseReading> old_reading = games.current();
    const std::optional<ExodosMatch> before = old_reading->lookup("Doom");
    write_file(file_.string() + ".new", R"({"games": {"doom": {"title": "DOOM, new", "cycles": 9000}, "mood": {}}})");
    std::filesystem::rename(file_.string() + ".new", file_);

    ASSERT_TRUE(before);
    EXPECT_EQ(before->record.dump(), R"({"title":"DOOM","cycles":3000})");
    const std::optional<ExodosMatch> after = games.current()->lookup("Doom");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->record.dump(), R"({"title":"DOOM, new","cycles":9000})");
    EXPECT_EQ(keys_of(games.current()->search("mood")), std::vector<std::string>{"mood"});
    // A job that took the old reading goes on with it.
    EXPECT_EQ(old_reading->lookup("Doom")->record.dump(), R"({"title":"DOOM","cycles":3000})");
    EXPECT_EQ(keys_of(old_reading->search("mood")), std::vector<std::string>{});
}

TEST(GamesDatabase, TheUsersOwnFileTakesOverFromTheShippedOneWhenPutInPlaceAndBackWhenRemoved) {
    TempDir dir;
    write_file(dir / "shipped.json", R"({"games": {"doom": {"title": "DOOM, shipped"}}})");
    const GamesDatabase games(dir / "own.json", dir / "shipped.json");
    EXPECT_EQ(games.current()->lookup("Doom")->record.dump(), R"({"title":"DOOM, shipped"})");

    write_file(dir / "own.json", R"({"games": {"doom": {"title": "DOOM, mine"}}})");
    EXPECT_EQ(games.current()->lookup("Doom")->record.dump(), R"({"title":"DOOM, mine"})");

    std::filesystem::remove(dir / "own.json");
    EXPECT_EQ(games.current()->lookup("Doom")->record.dump(), R"({"title":"DOOM, shipped"})");
}

// A database of `fillers` records and, last, doom with the given cycles.
std::string database_with_doom(size_t fillers, int cycles) {
    std::string text = R"({"games": {)";
    for (size_t i = 0; i < fillers; ++i) {
        text += "\"filler" + std::to_string(i) + R"(": {"title": "Filler game number )" + std::to_string(i) +
                R"(", "cycles": 3000, "memsize": 16},)" + "\n";
    }
    return text + R"("doom": {"title": "DOOM", "cycles": )" + std::to_string(cycles) + "}}}";
}

// A database copied over in place (`cp` truncates it first) while lookups
// and searches run: each gives the old file's answer, the new one's, or
// nothing as for a damaged file, and the program goes on.
TEST_F(ExodosDb, LookupsWhileTheFileIsCopiedOverGiveTheOldOrTheNewAnswer) {
    const std::string old_text = database_with_doom(20000, 3000);
    const std::string new_text = database_with_doom(30000, 9000);
    const GamesDatabase& games = db(old_text);
    const std::set<std::string> answers = {"(nothing)", R"({"title":"DOOM","cycles":3000})",
                                           R"({"title":"DOOM","cycles":9000})"};
    std::set<std::string> seen;
    test::InPlaceRewriter rewriter(file_, {new_text, old_text});
    while (rewriter.rewrites() < 50) {
        const std::optional<ExodosMatch> match = games.current()->lookup("Doom");
        const std::string answer = match ? match->record.dump() : "(nothing)";
        ASSERT_TRUE(answers.contains(answer)) << answer;
        seen.insert(answer);
        const std::vector<ExodosMatch> found = games.current()->search("doom");
        ASSERT_LE(found.size(), 1u);
        rewriter.read_done();
    }
    EXPECT_GT(seen.size(), 1u);  // the file did change under the loop
}

// Import workers look games up at the same time while the file is replaced
// under them: every answer is one a single thread gets from the old file or
// the new one, and a call during which nothing was replaced answers from the
// file in place when it started.
TEST_F(ExodosDb, LookupsOnManyThreadsWhileTheFileIsReplaced) {
    const std::string texts[] = {database_with_doom(2000, 3000), database_with_doom(3000, 9000)};
    const char* names[] = {"Doom", "Game Number 1999", "Filler Game", "no such game"};
    std::map<std::string, std::string> alone[2];  // name to answer, per text
    for (int t = 0; t < 2; ++t) {
        for (const char* name : names) {
            const std::optional<ExodosMatch> match = db(texts[t]).current()->lookup(name);
            alone[t][name] = match ? match->key + match->record.dump() : "(nothing)";
        }
    }
    ASSERT_NE(alone[0]["Doom"], alone[1]["Doom"]);
    const GamesDatabase& games = db(texts[0]);
    // Replacements begun and ended: text `ended % 2` is in place while no other begins.
    std::atomic<int> begun = 0;
    std::atomic<int> ended = 0;
    std::atomic<int> lookups = 0;
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (size_t i = 0; !stop; ++i) {
                const char* name = names[i % std::size(names)];
                const int before = ended;
                const std::optional<ExodosMatch> match = games.current()->lookup(name);
                const int after = begun;
                const std::string answer = match ? match->key + match->record.dump() : "(nothing)";
                // A call during which the file was replaced may give either file's answer.
                const bool fits = answer == alone[before % 2][name] || (after != before && answer == alone[(before + 1) % 2][name]);
                wrong += fits ? 0 : 1;
                ++lookups;
            }
        });
    }
    for (int round = 1; round <= 20; ++round) {
        write_file(file_.string() + ".new", texts[round % 2]);
        begun = round;
        std::filesystem::rename(file_.string() + ".new", file_);
        ended = round;
        // Each file stays until the workers have looked it up a few times.
        for (const int seen = lookups; lookups < seen + 16;) {
        }
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ExodosDb, LoadKeepsDatabaseOrderAndEveryMemberOrder) {
    const GamesDatabase& database = db(R"({"version": 3, "games": {
        "zeta": {"title": "Zeta", "ems": false, "cycles": 3000, "dosbox": {"z": 1, "a": [1, 2.5, null, "x\u00e9"]}},
        "alpha": {"cycles": "auto", "title": "Alpha", "note": "a } ] and \" {"}
    }, "after": {}})");
    const std::vector<ExodosMatch> games = database.current()->load_all();
    ASSERT_EQ(keys_of(games), (std::vector<std::string>{"zeta", "alpha"}));
    EXPECT_EQ(games[0].record.dump(),
              R"({"title":"Zeta","ems":false,"cycles":3000,"dosbox":{"z":1,"a":[1,2.5,null,"xé"]}})");
    EXPECT_EQ(games[1].record.dump(), R"({"cycles":"auto","title":"Alpha","note":"a } ] and \" {"})");
}

// Every damaged database reads as empty, or loses only the damaged record.
TEST_F(ExodosDb, BadDatabasesNeverFailACaller) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // nothing: no file at all
        std::vector<std::string> keys;       // what load_all and a search for doom give
        const char* lookup = "(nothing)";    // what a lookup of Doom gives
    };
    const Case cases[] = {
        {"missing file", std::nullopt, {}},
        {"empty file", "", {}},
        {"bytes that are not UTF-8", "{\"games\": {\"doom\": {\"title\": \"DOOM\xFF\"}}}", {}},
        {"not JSON", R"({"games": {"doom": {"title": "DOOM"})", {}},
        {"a broken value inside a record", R"({"games": {"doom": {"title": "DOOM", "xms": tru}}})", {}},
        {"text after the document", R"({"games": {"doom": {"title": "DOOM"}}} x)", {}},
        {"top level not an object", R"([{"games": {"doom": {"title": "DOOM"}}}])", {}},
        {"no games", R"({"doom": {"title": "DOOM"}})", {}},
        {"games not an object", R"({"games": [{"doom": {"title": "DOOM"}}]})", {}},
        {"a record that is not an object", R"({"games": {"doom": "DOOM", "doom2": {"title": "DOOM II"}}})",
         {"doom2"}},
        {"a title that is not text", R"({"games": {"doom": {"title": 1993}, "doom2": {"title": ["DOOM"]}}})",
         {"doom", "doom2"}, "doom"},
        {"a key written twice", R"({"games": {"doom": {"title": "DOOM"}, "doom2": {}, "doom": 7}})",
         {"doom", "doom2"}, "doom"},
        // About 100 KB that once ran the reader out of stack.
        {"a record nested 50,000 deep",
         R"({"games": {"doom": {"title": "DOOM", "x": )" + std::string(50000, '[') + std::string(50000, ']') + "}}}",
         {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file_);
        if (c.content) {
            write_file(file_, *c.content);
        }
        EXPECT_EQ(keys_of(games_.current()->load_all()), c.keys) << c.what;
        EXPECT_EQ(found_key(games_.current()->lookup("Doom")), c.lookup) << c.what;
        EXPECT_EQ(keys_of(games_.current()->search("doom")), c.keys) << c.what;
    }
    EXPECT_EQ(keys_of(GamesDatabaseReading(dir_.path()).load_all()), std::vector<std::string>{}) << "a folder";
}

TEST_F(ExodosDb, TitleThatIsNotTextCountsAsAbsent) {
    const GamesDatabase& games = db(R"({"games": {"a": {"title": 1993}, "b": {"title": "1993 Edition"}}})");
    EXPECT_EQ(keys_of(games.current()->search("1993")), std::vector<std::string>{"b"});
    EXPECT_EQ(exodos_title(games.current()->load_all().front().record), std::nullopt);
}

TEST_F(ExodosDb, NameWrittenTwiceCountsOnceTheFirstTime) {
    const GamesDatabase& games = db(R"({"games": {
        "doom": {"cycles": 1, "title": "Alpha", "title": "Beta", "cycles": 2},
        "x": {},
        "doom": {"title": "Gamma"}
    }, "games": {"y": {}}})");
    const std::vector<ExodosMatch> loaded = games.current()->load_all();
    ASSERT_EQ(keys_of(loaded), (std::vector<std::string>{"doom", "x"}));
    EXPECT_EQ(loaded[0].record.dump(), R"({"cycles":1,"title":"Alpha"})");
    EXPECT_EQ(keys_of(games.current()->search("alpha")), std::vector<std::string>{"doom"});
    EXPECT_EQ(keys_of(games.current()->search("beta")), std::vector<std::string>{});
    EXPECT_EQ(keys_of(games.current()->search("gamma")), std::vector<std::string>{});

    // A lookup passes over the later record of a repeated key, whichever
    // stage would take it.
    const GamesDatabase& twice = db(R"({"games": {
        "doomzz": {"title": "Alpha Centauri Deluxe"},
        "doomzz": {"title": "Gammaray Returns"}
    }})");
    EXPECT_EQ(found_key(twice.current()->lookup("Gammaray")), "(nothing)");          // containment in its title
    EXPECT_EQ(found_key(twice.current()->lookup("Gammaray Returns")), "(nothing)");  // tokens in its title
    EXPECT_EQ(found_key(twice.current()->lookup("Alpha Centauri")), "doomzz");       // tokens in the first
}

TEST(ExodosRecord, ReadersOfTheFieldsImportsAndTheDialogUse) {
    const Json full = Json::parse(
        R"({"title": "DOOM", "cycles": 12000, "memsize": "24", "xms": 0, "ems": "false", "exe": "DOOM.EXE"})");
    EXPECT_EQ(exodos_title(full), "DOOM");
    EXPECT_EQ(exodos_cycles(full), "12000");
    EXPECT_EQ(exodos_memsize(full), 24);
    EXPECT_FALSE(exodos_xms(full));
    EXPECT_TRUE(exodos_ems(full));  // the text false is true
    EXPECT_EQ(exodos_exe(full), "DOOM.EXE");

    const Json empty = Json::object();
    EXPECT_EQ(exodos_title(empty), std::nullopt);
    EXPECT_EQ(exodos_cycles(empty), std::nullopt);
    EXPECT_EQ(exodos_memsize(empty), std::nullopt);
    EXPECT_TRUE(exodos_xms(empty));
    EXPECT_TRUE(exodos_ems(empty));
    EXPECT_EQ(exodos_exe(empty), "");

    EXPECT_EQ(exodos_cycles(Json{{"cycles", "max limit 35000"}}), "max limit 35000");
    EXPECT_EQ(exodos_exe(Json{{"exe", 7}}), "7");
}

TEST(ExodosRecord, MemsizeThatIsNotAWholeNumberFallsBackTo16) {
    const std::pair<Json, long long> cases[] = {
        {32, 32}, {"64", 64}, {" 8 ", 8}, {"+4", 4}, {-2, -2},
        {"sixteen", 16}, {"", 16}, {12.5, 16}, {"12.5", 16}, {true, 16}, {nullptr, 16}, {Json::array(), 16},
        {"99999999999999999999", 16},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(exodos_memsize(Json{{"memsize", value}}), expected) << value.dump();
    }
}

TEST(ExodosRecord, TruthOfAValue) {
    const std::pair<Json, bool> cases[] = {
        {false, false}, {nullptr, false}, {0, false}, {0.0, false}, {"", false},
        {Json::array(), false}, {Json::object(), false},
        {true, true}, {1, true}, {-1, true}, {0.5, true}, {"false", true}, {"0", true},
        {Json::array({0}), true}, {Json{{"a", 0}}, true},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(json_truth(value), expected) << value.dump();
    }
}

TEST(ExodosGenerated, FullSizeDatabaseReadsWholeAndFindsTheWorkedRecords) {
    TempDir dir;
    const auto file = dir / "master_games.json";
    const std::string text = test::generate_exodos_database();
    write_file(file, text);
    EXPECT_EQ(text, test::generate_exodos_database()) << "the generator is deterministic";
    EXPECT_GT(text.size(), 5'500'000u);
    EXPECT_LT(text.size(), 6'200'000u);

    const GamesDatabaseReading reading(file);
    const std::vector<ExodosMatch> games = reading.load_all();
    ASSERT_EQ(games.size(), test::FULL_EXODOS_RECORDS);
    const Json whole = Json::parse(text);
    size_t i = 0;
    for (const auto& [key, record] : whole["games"].items()) {
        ASSERT_EQ(games[i].key, key);
        ASSERT_EQ(games[i].record, record) << key;
        ++i;
    }
    EXPECT_EQ(found_key(reading.lookup("Wing Commander 3 Deluxe")), "wingcommander3");
    EXPECT_EQ(found_key(reading.lookup("Hell on Earth")), "doom2");
    EXPECT_EQ(keys_of(reading.search("wing comma")), std::vector<std::string>{"wingcommander3"});
}

}  // namespace
}  // namespace tavrin
