/*
 * Generates a reproducible JSON database of game records for tests of metadata lookup. A single
 * seeded Random is handed through the helpers, so the number and order of draws decide everything
 * that follows, and one more draw anywhere changes all later records. Each generated record gets a
 * title from the word lists, a unique key derived from the main part of that title, and settings
 * whose JSON types vary on purpose. Four fixed records are mixed in under reserved keys. The last
 * function writes one such database to disk and shares it within the process.
 */
#include "support/exodos_generator.h"

#include <array>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "library/entry.h"
#include "metadata/exodos.h"
#include "support/temp_dir.h"

namespace tavrin::test {

namespace {

// splitmix64: fixed arithmetic, so the bytes do not depend on the standard
// library's distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    // The state only moves on by a fixed odd step, wrapping at 64 bits, so it takes every value
    // before it repeats. The mixing works on a copy and never feeds back into the state.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // `n` must not be zero. The result lies between 0 and n - 1.
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }
    // chance(25) holds for the rolls 0 to 24. It uses up one draw whatever the answer.
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
    template <size_t N>
    std::string_view pick(const std::array<std::string_view, N>& words) {
        // The list's length is the divisor, so adding or removing a word changes the picks for the
        // same seed.
        return words[below(N)];
    }

private:
    uint64_t state_;
};

// No word here holds the words of the worked example's titles (doom, hell,
// earth, wing, commander, keen, heart, tiger, oracle), so those stay
// unambiguous hits.
constexpr std::array<std::string_view, 40> ADJECTIVES = {
    "Ancient", "Dark",    "Crimson", "Silent",   "Lost",     "Golden",   "Iron",    "Savage",
    "Frozen",  "Hidden",  "Eternal", "Burning",  "Mystic",   "Cosmic",   "Forgotten", "Broken",
    "Electric", "Atomic", "Wild",    "Royal",    "Last",     "Final",    "Black",   "Silver",
    "Emerald", "Twisted", "Rogue",   "Turbo",    "Super",    "Mega",     "Ultra",   "Hyper",
    "Grand",   "Little",  "Great",   "Haunted",  "Stellar",  "Sacred",   "Über",    "Mañana",
};
constexpr std::array<std::string_view, 56> NOUNS = {
    "Knight",  "Dragon",   "Castle",    "Dungeon", "Quest",    "Empire",   "Kingdom", "Legend",
    "Saga",    "Warrior",  "Pirate",    "Ninja",   "Wizard",   "Robot",    "Racer",   "Pilot",
    "Tank",    "Galaxy",   "Planet",    "Star",    "Moon",     "Ocean",    "Island",  "Jungle",
    "Desert",  "Tower",    "Fortress",  "Labyrinth", "Crystal", "Sword",   "Shield",  "Crown",
    "Throne",  "Blade",    "Arrow",     "Storm",   "Thunder",  "Fire",     "Ice",     "Shadow",
    "Ghost",   "Demon",    "Angel",     "Hunter",  "Raider",   "Ranger",   "Trooper", "Soldier",
    "Agent",   "Detective", "Mission",  "Strike",  "Assault",  "Squadron", "Patrol",  "Fleet",
};
// The entries with a small "the" read correctly after "of"; make_main_title raises the letter
// where one opens a title.
constexpr std::array<std::string_view, 24> PLACES = {
    "Atlantis", "Avalon",   "Babylon",  "Camelot",    "Mars",      "Venus",     "Orion",  "Andromeda",
    "Zanzibar", "Transylvania", "Xanadu", "Arcadia",  "Eldoria",   "Valhalla",  "Cathay", "Hyperborea",
    "the Abyss", "the North", "the Deep", "the Void", "the Ancients", "Time",   "Destiny", "Königsberg",
};
// Each entry brings its own leading space. roman_to_digits turns the endings ii, iii and iv into
// digits, so that a Roman and an Arabic sequel of the same name can meet in one key.
constexpr std::array<std::string_view, 8> SEQUELS = {" 2", " 3", " 4", " II", " III", " IV", " 2000", " Plus"};
// These go onto the full title only and never into the key, so a lookup has to see past them.
constexpr std::array<std::string_view, 9> NOISE = {
    " (CD Version)", " Deluxe", " CD-ROM Edition", " for Windows", " DOS Edition",
    " Gold",         " (v1.1)", " Special Edition", " Win 3.1",
};
constexpr std::array<std::string_view, 12> GENRES = {
    "Action", "Adventure", "Arcade", "Puzzle", "Racing", "RPG",
    "Shooter", "Simulation", "Sports", "Strategy", "Platform", "Educational",
};
constexpr std::array<std::string_view, 16> STUDIO_WORDS = {
    "Blue Moon", "Red Fox", "Pixel", "Nova", "Apex", "Orbit", "Granite", "Falcon",
    "Lighthouse", "Maple", "Quasar", "Tundra", "Vortex", "Zenith", "Copper", "Harbor",
};
constexpr std::array<std::string_view, 4> STUDIO_KINDS = {" Software", " Games", " Interactive", " Entertainment"};
constexpr std::array<std::string_view, 5> MACHINES = {"svga_s3", "vgaonly", "ega", "tandy", "svga_et4000"};
constexpr std::array<std::string_view, 4> SOUND_CARDS = {"sb16", "sbpro2", "gus", "none"};
// One sentence holds double quotes and another a line break, both of which the JSON output must
// escape.
constexpr std::array<std::string_view, 12> SENTENCES = {
    "Explore a vast world full of traps, puzzles and secrets.",
    "Lead your squad through dozens of missions across hostile terrain.",
    "The \"definitive\" edition adds new levels and a remastered soundtrack.",
    "Build, trade and conquer to become the greatest ruler of the age.",
    "Fast-paced arcade action with digitised sound effects.",
    "Supports Sound Blaster, Gravis Ultrasound and Roland MT-32.",
    "Requires a 386 or better and VGA graphics.\nMouse recommended.",
    "Two players can share one keyboard in split-screen mode.",
    "A gripping story told through hand-painted cut scenes.",
    "Manage resources carefully: every choice has consequences.",
    "Originally released as shareware; this is the registered version.",
    "Features a level editor and a built-in save system.",
};
constexpr std::array<int, 10> CYCLE_NUMBERS = {3000, 5000, 8000, 10000, 12000, 15000, 20000, 25000, 30000, 40000};

// The key is kept beside the record because it becomes the member name under "games", not a field.
struct WorkedRecord {
    std::string_view key;
    Json record;
};

// The worked example of the lookup rules, placed among the generated records.
std::vector<WorkedRecord> worked_records() {
    return {
        {"doom", Json{{"title", "DOOM"}, {"year", 1993}, {"genre", "Shooter"}, {"cycles", "max"},
                      {"memsize", 16}, {"xms", true}, {"ems", false}}},
        {"doom2", Json{{"title", "DOOM II: Hell on Earth"}, {"year", 1994}, {"genre", "Shooter"},
                       {"cycles", "max"}, {"memsize", 16}, {"xms", true}, {"ems", false}}},
        {"wingcommander3", Json{{"title", "Wing Commander III: Heart of the Tiger"}, {"year", 1994},
                                {"genre", "Simulation"}, {"cycles", "max limit 35000"}, {"memsize", 32},
                                {"xms", true}, {"ems", true}, {"exe", "WC3.EXE"}}},
        {"commanderkeen4", Json{{"title", "Commander Keen 4: Secret of the Oracle"}, {"year", 1991},
                                {"genre", "Platform"}, {"cycles", 3000}, {"memsize", 4}, {"xms", false},
                                {"ems", true}}},
    };
}

// The five shapes are equally likely. Chained appends are evaluated from left to right, which
// fixes the order of the draws. The two nouns of the fourth shape are drawn separately and may be
// the same word.
std::string make_main_title(Random& rng) {
    std::string t;
    switch (rng.below(5)) {
        case 0: t.append(rng.pick(ADJECTIVES)).append(" ").append(rng.pick(NOUNS)); break;
        case 1: t.append(rng.pick(NOUNS)).append(" of ").append(rng.pick(PLACES)); break;
        case 2: t.append("The ").append(rng.pick(ADJECTIVES)).append(" ").append(rng.pick(NOUNS)); break;
        case 3: t.append(rng.pick(NOUNS)).append(" ").append(rng.pick(NOUNS)); break;
        default: t.append(rng.pick(PLACES)).append(" ").append(rng.pick(NOUNS)); break;
    }
    // Only ASCII letters are touched, so a title starting with "Über" passes through unchanged.
    if (t[0] >= 'a' && t[0] <= 'z') {  // "the Abyss Knight" starts a title
        t[0] = static_cast<char>(t[0] - 'a' + 'A');
    }
    if (rng.chance(25)) {
        t.append(rng.pick(SEQUELS));
    }
    return t;
}

std::string make_subtitle(Random& rng) {
    switch (rng.below(4)) {
        case 0: return std::string(": ").append(rng.pick(NOUNS)).append(" of ").append(rng.pick(PLACES));
        case 1: return std::string(": The ").append(rng.pick(ADJECTIVES)).append(" ").append(rng.pick(NOUNS));
        // Episodes run from 1 to 6.
        case 2: return ": Episode " + std::to_string(1 + rng.below(6));
        default: return std::string(" - The ").append(rng.pick(NOUNS)).append("'s Revenge");
    }
}

std::string studio(Random& rng) { return std::string(rng.pick(STUDIO_WORDS)).append(rng.pick(STUDIO_KINDS)); }

Json make_cycles(Random& rng) {
    const size_t roll = rng.below(100);
    // Drawn before the branches, even for "auto" and "max" which ignore it, so that each call
    // takes exactly two draws.
    const int number = CYCLE_NUMBERS[rng.below(CYCLE_NUMBERS.size())];
    if (roll < 35) {
        return number;
    }
    if (roll < 60) {
        return "auto";
    }
    if (roll < 80) {
        return "max";
    }
    if (roll < 95) {
        // A drawn 15000 becomes "max limit 30000".
        return "max limit " + std::to_string(number * 2);
    }
    // The last 5 rolls in 100 give the plain number as a string, so a reader meets both JSON
    // types.
    return std::to_string(number);
}

Json make_memsize(Random& rng) {
    const size_t roll = rng.below(100);
    // Three rolls in 100 give the size as text instead of a number.
    if (roll < 3) {
        return "16";
    }
    // Each pair is an exclusive upper limit for the roll and the size it gives. Rolls 3 to 69 give
    // 16, 70 to 79 give 8, 80 to 87 give 32, 88 to 92 give 64 and 93 to 99 give 4.
    constexpr std::array<std::pair<int, int>, 5> SIZES = {{{70, 16}, {80, 8}, {88, 32}, {93, 64}, {100, 4}}};
    for (const auto& [limit, size] : SIZES) {
        if (roll < static_cast<size_t>(limit)) {
            return size;
        }
    }
    // The last limit, 100, is above every roll, so the loop has returned by now.
    return 16;
}

// A DOS file name from the key: up to eight upper-case characters.
std::string exe_name(const std::string& key) {
    // The cut is plain truncation: "commanderkeen4" would give COMMANDE.EXE.
    std::string stem = key.substr(0, 8);
    for (char& c : stem) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return stem + ".EXE";
}

std::string roman_to_digits(std::string key) {
    // "iii" has to be tried before "ii", or a key ending in "iii" would end in "i2".
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> ENDINGS = {
        {{"iii", "3"}, {"iv", "4"}, {"ii", "2"}}};
    for (const auto& [roman, digits] : ENDINGS) {
        // The ending must leave something in front of it, so a key that is just "iv" stays as it
        // is.
        if (key.size() > roman.size() && key.ends_with(roman)) {
            return key.substr(0, key.size() - roman.size()).append(digits);
        }
    }
    return key;
}

}  // namespace

std::string generate_exodos_database(size_t records, uint64_t seed) {
    Random rng(seed);
    std::vector<WorkedRecord> worked = worked_records();
    // The worked records count towards the total: 1000 records means 996 generated ones. Below
    // four, nothing is generated but all four worked records still go in.
    const size_t generated = records > worked.size() ? records - worked.size() : 0;
    std::set<std::string> used_keys;
    // Reserving these keys first keeps a generated record from replacing a worked one.
    for (const WorkedRecord& w : worked) {
        used_keys.emplace(w.key);
    }

    Json games = Json::object();
    size_t next_worked = 0;
    // The loop runs one pass beyond the last generated record. With none to generate, that single
    // pass is the one that places the worked records.
    for (size_t i = 0; i <= generated; ++i) {
        // Worked record n goes in at (90 + 2n)% of the generated ones.
        while (next_worked < worked.size() && i == generated * (90 + 2 * next_worked) / 100) {
            // With 996 generated records the positions are 896, 916, 936 and 956. With only 5 they
            // all fall on 4, hence a loop and not a single test. Nothing is drawn here, so the
            // random sequence is not disturbed.
            games[std::string(worked[next_worked].key)] = worked[next_worked].record;
            ++next_worked;
        }
        if (i == generated) {
            break;
        }
        const std::string main_title = make_main_title(rng);
        // The years run from 1981 to 1999.
        const int year = 1981 + static_cast<int>(rng.below(19));
        // The main title is kept apart because the key is built from it alone; the subtitle, year
        // and edition text lengthen only the stored title.
        std::string title = main_title;
        if (rng.chance(35)) {
            title += make_subtitle(rng);
        }
        if (rng.chance(10)) {
            title += " (" + std::to_string(year) + ")";
        }
        if (rng.chance(10)) {
            title.append(rng.pick(NOISE));
        }

        std::string key = roman_to_digits(_simple_key(main_title));
        // The first clash adds the year. If that is taken too, the loop below rebuilds the key
        // with a counter from 2, so a second clash on "stardragon" in 1990 gives
        // "stardragon19902".
        if (used_keys.contains(key)) {
            key += std::to_string(year);
        }
        for (int n = 2; used_keys.contains(key); ++n) {
            key = roman_to_digits(_simple_key(main_title)) + std::to_string(year) + std::to_string(n);
        }
        used_keys.insert(key);

        Json record = Json::object();
        record["title"] = title;
        record["year"] = year;
        record["developer"] = studio(rng);
        record["publisher"] = studio(rng);
        record["genre"] = rng.pick(GENRES);
        record["cycles"] = make_cycles(rng);
        record["memsize"] = make_memsize(rng);
        // Three in 100 records hold the number 0 in place of a boolean. The second draw takes
        // place only for the others, of which 85% are true.
        record["xms"] = rng.chance(3) ? Json(0) : Json(rng.chance(85));
        record["ems"] = rng.chance(70);
        // Most records have no "exe" member at all, so readers must cope without it.
        if (rng.chance(30)) {
            record["exe"] = exe_name(key);
        }
        record["dosbox"] = Json{{"machine", rng.pick(MACHINES)},
                                {"sbtype", rng.pick(SOUND_CARDS)},
                                {"joystick", rng.chance(40)}};
        std::string description;
        // Takes 4 to 7 sentences. The count is drawn once, before the loop, and a sentence may
        // come up twice.
        for (size_t n = 0, count = 4 + rng.below(4); n < count; ++n) {
            description.append(n ? " " : "").append(rng.pick(SENTENCES));
        }
        record["description"] = description;
        games[key] = std::move(record);
    }

    Json db = Json::object();
    db["source"] = "ExoDOS metadata export";
    db["games"] = std::move(games);
    return db.dump(2, ' ', false) + "\n";
}

const std::filesystem::path& full_exodos_database_file() {
    // Declared before `file`, whose initialiser needs the folder. Statics are destroyed in reverse
    // order, so the folder also outlives the path.
    static const TempDir dir;
    // The lambda runs on the first call only; later calls get the same path without generating the
    // database again.
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = dir / "master_games.json";
        write_file(path, generate_exodos_database());
        return path;
    }();
    return file;
}

}  // namespace tavrin::test
