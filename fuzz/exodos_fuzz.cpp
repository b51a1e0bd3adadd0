// The games database as lookups and searches read it: the input is a name
// or query on its first line and the database file after it. Whatever the
// file holds, nothing crashes; where it is well-formed JSON, the lookup and
// the search give what the matching rules, applied plainly to every record
// that load_all reads, give.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "common/utf8.h"
#include "fuzz_support.h"
#include "metadata/games_database.h"

namespace fs = std::filesystem;

namespace {

using namespace tavrin;

constexpr size_t MIN_OVERLAP = 5;
constexpr size_t MIN_TOKEN = 3;

std::string title_key(const Json& record) { return _simple_key(exodos_title(record).value_or("")); }

// The lookup, one stage after the other over every record.
std::optional<std::string> plain_lookup(const std::vector<ExodosMatch>& db, std::string_view name) {
    if (db.empty()) {
        return std::nullopt;
    }
    const std::string key = exodos_key(name);
    const std::string simple = _simple_key(name);
    if (key.empty() && simple.empty()) {
        return std::nullopt;
    }
    for (const std::string* exact : {&key, &simple}) {
        for (const ExodosMatch& m : db) {
            if (m.key == *exact) {
                return m.key;
            }
        }
    }
    struct Candidate {
        long long score;
        const ExodosMatch* match;
    };
    std::vector<Candidate> candidates;
    for (const ExodosMatch& m : db) {
        const std::string t = title_key(m.record);
        for (const std::string* q : {&key, &simple}) {
            if (q->size() < MIN_OVERLAP) {
                continue;
            }
            if (contains(m.key, *q) || contains(*q, m.key) || contains(t, *q)) {
                const auto q_len = static_cast<long long>(q->size());
                const auto k_len = static_cast<long long>(m.key.size());
                candidates.push_back({std::min(q_len, k_len) - std::llabs(q_len - k_len), &m});
                break;
            }
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    if (!candidates.empty()) {
        const size_t n = simple.size();
        const size_t m = candidates.front().match->key.size();
        if (std::max(n, m) > 0 && 10 * std::min(n, m) >= 7 * std::max(n, m)) {
            return candidates.front().match->key;
        }
    }
    std::string spaced = utf8_lower(name);
    std::replace_if(
        spaced.begin(), spaced.end(), [](char c) { return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')); }, ' ');
    std::vector<std::string> tokens;
    for (size_t start = 0; start < spaced.size();) {
        const size_t end = std::min(spaced.find(' ', start), spaced.size());
        if (end - start >= MIN_TOKEN) {
            tokens.push_back(spaced.substr(start, end - start));
        }
        start = end + 1;
    }
    if (tokens.size() < 2) {
        return std::nullopt;
    }
    for (const ExodosMatch& m : db) {
        const std::string title = utf8_lower(exodos_title(m.record).value_or(""));
        if (std::all_of(tokens.begin(), tokens.end(), [&](const std::string& t) { return contains(title, t); })) {
            return m.key;
        }
    }
    return std::nullopt;
}

std::vector<std::string> plain_search(const std::vector<ExodosMatch>& db, std::string_view query) {
    const std::string q = exodos_key(query);
    const std::string q2 = _simple_key(query);
    std::vector<std::string> keys;
    for (const ExodosMatch& m : db) {
        const std::string t = title_key(m.record);
        const auto holds = [&](const std::string& part) {
            return !part.empty() && (contains(m.key, part) || contains(t, part));
        };
        if (holds(q) || holds(q2)) {
            keys.push_back(m.key);
        }
    }
    return keys;
}

// Within the file's form: UTF-8 JSON whose top level is an object.
bool well_formed(std::string_view text) {
    if (!is_valid_utf8(text)) {
        return false;
    }
    const Json doc = Json::parse(text, nullptr, false);
    return !doc.is_discarded() && doc.is_object();
}

// Every reader of a record's fields, as the imports and the settings dialog
// use them.
void read_fields(const Json& record) {
    (void)exodos_title(record);
    (void)exodos_cycles(record);
    (void)exodos_memsize(record);
    (void)exodos_xms(record);
    (void)exodos_ems(record);
    (void)exodos_exe(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [name, database] = fuzz::split_at(fuzz::as_text(data, size), '\n');
    // One database for the whole run, as the program keeps one across its
    // imports; each input replaces its file by a rename, as a new database
    // is put in place, and must be read anew.
    const fs::path db_file = fuzz::scratch_dir() / "master_games.json";
    static const GamesDatabase games(db_file);
    const fs::path incoming = fuzz::scratch_dir() / "master_games.json.new";
    fuzz::write_file(incoming, database);
    fs::rename(incoming, db_file);

    const std::shared_ptr<const GamesDatabaseReading> reading = games.current();
    const std::optional<ExodosMatch> found = reading->lookup(name);
    const std::vector<ExodosMatch> results = reading->search(name);
    const std::vector<ExodosMatch> db = reading->load_all();
    if (found) {
        read_fields(found->record);
    }
    for (const ExodosMatch& m : results) {
        read_fields(m.record);
    }
    if (!well_formed(database)) {
        return 0;
    }
    const std::optional<std::string> expected = plain_lookup(db, name);
    TAVRIN_FUZZ_CHECK(found.has_value() == expected.has_value());
    TAVRIN_FUZZ_CHECK(!found || found->key == *expected);
    std::vector<std::string> result_keys;
    for (const ExodosMatch& m : results) {
        result_keys.push_back(m.key);
    }
    TAVRIN_FUZZ_CHECK(result_keys == plain_search(db, name));
    return 0;
}
