#include "metadata/exodos.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/file_text.h"
#include "common/json_reader.h"
#include "common/regex.h"
#include "common/text.h"
#include "common/utf8.h"

namespace tavrin {

namespace fs = std::filesystem;
namespace ondemand = simdjson::ondemand;

namespace {

constexpr size_t MIN_OVERLAP = 5;
constexpr size_t MIN_TOKEN = 3;
// Room for the full database's records from the start.
constexpr size_t EXPECTED_RECORDS = 8192;

// Noise words, each only as a whole word. The boundaries are spelled out as
// "not next to a letter, digit or underscore" (Unicode classes) rather than
// \b, whose word class differs between PCRE2 releases (10.43 added marks).
constexpr const char* NOISE_PATTERN =
    "(?<![\\p{L}\\p{N}_])(?:dos|win|windows|gog|cd|cdrom|version|v\\d+|19\\d\\d|20\\d\\d)(?![\\p{L}\\p{N}_])";

bool is_key_char(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The text lower-cased by Unicode rules for matching against words of a-z
// and 0-9: every character whose lower case is not ASCII becomes a blank,
// as no such word can hold it.
void lower_ascii_into(std::string_view text, std::string& out) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            out.clear();
            for (char32_t code_point : utf8_decode(text)) {
                const char32_t lowered = to_lower_char(code_point);
                out.push_back(lowered < 0x80 ? static_cast<char>(lowered) : ' ');
            }
            return;
        }
        out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

void drop_non_key_chars(std::string& text) {
    std::erase_if(text, [](char c) { return !is_key_char(static_cast<unsigned char>(c)); });
}

// What each byte of ASCII text adds to a key: its lower-case form when it is a
// letter or digit, NOT_KEPT otherwise; NOT_ASCII marks the start of a longer
// UTF-8 sequence.
constexpr char NOT_KEPT = 0;
constexpr char NOT_ASCII = 1;
constexpr std::array<char, 256> KEY_CHAR_OF = [] {
    std::array<char, 256> table{};
    for (int c = 0x80; c < 0x100; ++c) {
        table[c] = NOT_ASCII;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        table[static_cast<unsigned char>(c)] = c;
        table[static_cast<unsigned char>(c - 'a' + 'A')] = c;
    }
    for (char c = '0'; c <= '9'; ++c) {
        table[static_cast<unsigned char>(c)] = c;
    }
    return table;
}();

// The simple key of the text written to `out`, which has room for the
// text's size (a key is never longer); its length. Runs for every title of
// the file, hence the single table-driven pass over ASCII text.
size_t simple_key_to(std::string_view text, char* out) {
    size_t length = 0;
    for (char c : text) {
        const char kept = KEY_CHAR_OF[static_cast<unsigned char>(c)];
        if (kept == NOT_ASCII) {
            length = 0;
            for (char32_t code_point : utf8_decode(text)) {
                const char32_t lowered = to_lower_char(code_point);
                if (is_key_char(lowered)) {
                    out[length++] = static_cast<char>(lowered);
                }
            }
            return length;
        }
        out[length] = kept;
        length += kept != NOT_KEPT;
    }
    return length;
}

std::string remove_noise(const std::string& lowered) {
    static const Regex noise(NOISE_PATTERN);
    std::string out;
    size_t start = 0;
    // The pattern never matches empty text, so each match moves on.
    while (start < lowered.size()) {
        const auto span = noise.find(lowered, start);
        if (!span) {
            break;
        }
        out.append(lowered, start, span->first - start);
        start = span->second;
    }
    out.append(lowered, start);
    return out;
}

// A record as the walk over the file found it; its key and title are views
// into the names its reading keeps.
struct RawRecord {
    std::string_view key;
    std::string_view title;  // empty when absent or not text
    size_t start = 0;        // where the record's text begins in the file
    // Whether the member's value is an object; a member counts when it is
    // and no member before it has its key.
    bool counts = false;
};

// Keys are short: a hash taking eight bytes a step, inline, beats the
// library's byte-at-a-time one.
uint64_t key_hash(std::string_view text) {
    constexpr uint64_t MULTIPLIER = 0x9e3779b97f4a7c15ULL;
    uint64_t hash = text.size() * MULTIPLIER;
    const auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * MULTIPLIER;
        hash ^= hash >> 32;
    };
    const auto word_at = [&](size_t at) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        return word;
    };
    if (text.size() < sizeof(uint64_t)) {
        uint64_t word = 0;
        for (const char c : text) {
            word = (word << 8U) | static_cast<unsigned char>(c);
        }
        mix(word);
        return hash;
    }
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
        mix(word_at(i));
    }
    // The last word ends at the text's end and may overlap the one before:
    // a copy of fewer bytes would cost a call.
    if (i < text.size()) {
        mix(word_at(text.size() - sizeof(uint64_t)));
    }
    return hash;
}

// A key written twice: the first counts, and the later places are marked
// (1) as repeats. Open addressing: every search of a changed file runs this,
// where a node-based map would cost as much as the rest of the walk.
// Each slot holds a record's place and the high half of its key's hash, so
// that a probe reads a record's key only when the halves agree.
std::vector<uint8_t> later_repeats(const std::vector<RawRecord>& records) {
    constexpr uint64_t EMPTY = UINT64_MAX;
    size_t capacity = 16;
    while (capacity < 2 * records.size()) {
        capacity *= 2;
    }
    std::vector<uint64_t> slots(capacity, EMPTY);
    std::vector<uint8_t> repeats(records.size(), 0);
    for (uint32_t i = 0; i < records.size(); ++i) {
        const uint64_t hash = key_hash(records[i].key);
        const uint64_t tagged = (hash & 0xffffffff00000000ULL) | i;
        size_t slot = hash & (capacity - 1);
        const auto same_key = [&](uint64_t taken) {
            return (taken >> 32) == (tagged >> 32) && records[static_cast<uint32_t>(taken)].key == records[i].key;
        };
        while (slots[slot] != EMPTY && !same_key(slots[slot])) {
            slot = (slot + 1) & (capacity - 1);
        }
        if (slots[slot] == EMPTY) {
            slots[slot] = tagged;
        } else {
            repeats[i] = 1;
        }
    }
    return repeats;
}

// The length of the object at the start of the text, up to its closing
// brace; nothing when the text ends first. Brackets in strings do not count.
// The walk skipped the record unread, and the parse of this span checks it.
std::optional<size_t> object_length(std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // On to the closing quote: one after an even number of backslashes.
            size_t backslashes = 1;
            while (backslashes % 2 != 0) {
                i = text.find('"', i + 1);
                if (i == std::string_view::npos) {
                    return std::nullopt;
                }
                backslashes = 0;
                while (text[i - 1 - backslashes] == '\\') {
                    ++backslashes;
                }
            }
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return std::nullopt;
}

// One text per record (its key, or the simple key of its title) written one
// after another with a line break after each, so that a search runs through
// all of them at once instead of paying a call per record. The parts looked
// for are made of letters and digits, so no match runs across a break.
class RecordTexts {
public:
    // Each record's text is written from its source text by `write`, which
    // never writes more than the source's size and returns what it wrote.
    template <typename Source, typename Write>
    void fill(const std::vector<RawRecord>& records, Source source, Write write) {
        size_t room = records.size();
        for (const RawRecord& record : records) {
            room += source(record).size();
        }
        text_.resize(room);
        starts_.clear();
        size_t used = 0;
        for (const RawRecord& record : records) {
            starts_.push_back(used);
            used += write(source(record), text_.data() + used);
            text_[used++] = '\n';
        }
        starts_.push_back(used);
    }

    // Sets `bit` in the mark of each record whose text holds `part`; how
    // many records hold it.
    size_t mark_holders(std::string_view part, uint8_t bit, std::vector<uint8_t>& marks) const {
        const size_t end = starts_.back();
        size_t holders = 0;
        for (size_t from = 0; from < end; ++holders) {
            const void* found = part.empty() ? text_.data() + from
                                             : ::memmem(text_.data() + from, end - from, part.data(), part.size());
            if (found == nullptr) {
                break;
            }
            const auto at = static_cast<size_t>(static_cast<const char*>(found) - text_.data());
            const auto next = std::upper_bound(starts_.begin(), starts_.end(), at);
            marks[static_cast<size_t>(next - starts_.begin()) - 1] |= bit;
            from = *next;
        }
        return holders;
    }

private:
    std::string text_;
    std::vector<size_t> starts_;  // where each record's text begins, then the end
};

// Finds the members of "games" in a file's text: their keys, titles and
// where each record starts. Reading of a record stops at its title, and the
// rest of it is skipped unread: the walk is most of the work of a reading.
class GamesWalk {
public:
    explicit GamesWalk(const FileText& text) : text_(text) {}

    // The members in database order, a key written twice included; their
    // keys and titles are views into the walk's parser. Nothing when the
    // text is not a JSON object.
    std::optional<std::vector<RawRecord>> records() {
        records_.reserve(EXPECTED_RECORDS);
        if (walk() != simdjson::SUCCESS) {
            return std::nullopt;
        }
        return std::move(records_);
    }

private:
    simdjson::error_code walk() {
        ondemand::object top;
        if (auto error = parser_.iterate(text_.padded()).get(doc_)) {
            return error;
        }
        if (auto error = doc_.get_object().get(top)) {
            return error;
        }
        bool seen_games = false;
        for (auto field : top) {
            std::string_view name;
            ondemand::value value;
            if (auto error = field.unescaped_key().get(name)) {
                return error;
            }
            if (auto error = field.value().get(value)) {
                return error;
            }
            // As with every name written twice, the first "games" counts.
            if (name != "games" || seen_games) {
                continue;
            }
            seen_games = true;
            ondemand::json_type type{};
            if (auto error = value.type().get(type)) {
                return error;
            }
            if (type != ondemand::json_type::object) {
                continue;  // outside the format: an empty database
            }
            if (auto error = walk_games(value.get_object().value_unsafe())) {
                return error;
            }
        }
        return at_document_end(doc_) ? simdjson::SUCCESS : simdjson::TRAILING_CONTENT;
    }

    simdjson::error_code walk_games(ondemand::object games) {
        for (auto field : games) {
            RawRecord record;
            ondemand::value value;
            if (auto error = field.unescaped_key().get(record.key)) {
                return error;
            }
            if (auto error = field.value().get(value)) {
                return error;
            }
            if (auto error = walk_record(value, record)) {
                return error;
            }
            records_.push_back(record);
        }
        return simdjson::SUCCESS;
    }

    // Finds where the record starts and its title.
    simdjson::error_code walk_record(ondemand::value value, RawRecord& record) {
        ondemand::json_type type{};
        if (auto error = value.type().get(type)) {
            return error;
        }
        if (type != ondemand::json_type::object) {
            return simdjson::SUCCESS;
        }
        record.counts = true;
        record.start = static_cast<size_t>(value.raw_json_token().data() - text_.view().data());
        ondemand::object object;
        if (auto error = value.get_object().get(object)) {
            return error;
        }
        for (auto field : object) {
            bool is_title = false;
            if (auto error = field.error()) {
                return error;
            }
            if (auto error = is_title_member(field.value_unsafe()).get(is_title)) {
                return error;
            }
            if (is_title) {
                ondemand::value title = field.value_unsafe().value();
                ondemand::json_type title_type{};
                if (auto error = title.type().get(title_type)) {
                    return error;
                }
                if (title_type == ondemand::json_type::string) {
                    return title.get_string().get(record.title);
                }
                return simdjson::SUCCESS;
            }
        }
        return simdjson::SUCCESS;
    }

    // Compares the member's name as written; only a name with escapes needs
    // unescaping first.
    static simdjson::simdjson_result<bool> is_title_member(ondemand::field& field) {
        constexpr std::string_view TITLE = "title";
        // Most names differ from "title" in their first character, so the
        // name is compared as written and left at the first difference.
        const char* raw = field.key().raw();
        for (size_t i = 0; i < TITLE.size(); ++i) {
            if (raw[i] == '\\') {
                std::string_view name;
                if (auto error = field.unescaped_key().get(name)) {
                    return error;
                }
                return name == TITLE;
            }
            if (raw[i] != TITLE[i]) {
                return false;
            }
        }
        return raw[TITLE.size()] == '"';
    }

    const FileText& text_;
    ondemand::parser parser_;
    ondemand::document doc_;
    std::vector<RawRecord> records_;
};

// One reading of the database file: its text and the members of "games" in
// database order. What only some calls need (the texts that searches run
// through, the repeated keys) is made on first need, once. Nothing in it
// changes otherwise, so every thread may use it at once. A file that cannot
// be read or is not a JSON object gives a reading without records.
class Reading {
public:
    std::optional<FileText> text;
    std::string names;  // every record's key and title, which the records' views point into
    std::vector<RawRecord> records;

    const RecordTexts& keys() const {
        std::call_once(keys_made_, [this] {
            const auto copy = [](std::string_view key, char* out) {
                std::memcpy(out, key.data(), key.size());
                return key.size();
            };
            keys_.fill(records, [](const RawRecord& record) { return record.key; }, copy);
        });
        return keys_;
    }

    // The simple keys of the records' titles.
    const RecordTexts& title_keys() const {
        std::call_once(title_keys_made_, [this] {
            title_keys_.fill(records, [](const RawRecord& record) { return record.title; }, simple_key_to);
        });
        return title_keys_;
    }

    // Whether the record counts: its value is an object and no member before
    // it has its key.
    bool counts(size_t index) const {
        std::call_once(repeats_made_, [this] { repeats_ = later_repeats(records); });
        return records[index].counts && repeats_[index] == 0;
    }

private:
    mutable std::once_flag keys_made_;
    mutable std::once_flag title_keys_made_;
    mutable std::once_flag repeats_made_;
    mutable RecordTexts keys_;
    mutable RecordTexts title_keys_;
    mutable std::vector<uint8_t> repeats_;
};

// Copies the records' keys and titles out of the walk's parser into the
// reading, which outlives it.
void keep_names(Reading& reading) {
    size_t room = 0;
    for (const RawRecord& record : reading.records) {
        room += record.key.size() + record.title.size();
    }
    reading.names.reserve(room);
    const auto kept = [&](std::string_view text) {
        const size_t at = reading.names.size();
        reading.names.append(text);
        return std::string_view(reading.names).substr(at, text.size());
    };
    for (RawRecord& record : reading.records) {
        record.key = kept(record.key);
        record.title = kept(record.title);
    }
}

std::shared_ptr<const Reading> read_database(const fs::path& file) {
    auto reading = std::make_shared<Reading>();
    reading->text = FileText::load(file);
    if (reading->text) {
        GamesWalk walk(*reading->text);
        if (std::optional<std::vector<RawRecord>> records = walk.records()) {
            reading->records = std::move(*records);
            keep_names(*reading);  // while the walk's parser holds what the records point to
        }
    }
    return reading;
}

// The reading of the file as it is now. The last reading serves every
// thread while the path names the same file unchanged, so a batch of
// imports reads a large database once; a file changed or replaced in any
// way is read anew.
std::shared_ptr<const Reading> current_reading(const fs::path& file) {
    static std::mutex mutex;
    static fs::path last_file;
    static std::shared_ptr<const Reading> last;
    // One thread reads while the others wait for its reading.
    std::lock_guard lock(mutex);
    if (last == nullptr || last_file != file || !last->text || !last->text->is_current(file)) {
        last = read_database(file);
        last_file = file;
    }
    return last;
}

// A call's view of the current reading, and the thread's parser for the
// records it hands out.
class Database {
public:
    explicit Database(const fs::path& file) : reading_(current_reading(file)) {}

    const std::vector<RawRecord>& records() const { return reading_->records; }
    const RecordTexts& keys() const { return reading_->keys(); }
    const RecordTexts& title_keys() const { return reading_->title_keys(); }
    bool counts(size_t index) const { return reading_->counts(index); }

    // A lookup asks only about the members it would pick whether a member
    // before them has their key.
    bool first_with_key(const RawRecord& record) const {
        const RawRecord* first = records().data();
        return std::none_of(first, &record, [&](const RawRecord& r) { return r.key == record.key; });
    }

    // Marks each record whose key or simple title key holds a part, with
    // the part's bit.
    std::vector<uint8_t> holders(const std::vector<std::string_view>& parts) const {
        std::vector<uint8_t> marks(records().size(), 0);
        for (size_t i = 0; i < parts.size(); ++i) {
            const auto bit = static_cast<uint8_t>(1U << i);
            keys().mark_holders(parts[i], bit, marks);
            title_keys().mark_holders(parts[i], bit, marks);
        }
        return marks;
    }

    // The record's members as one JSON value; nothing when its text is broken.
    std::optional<ExodosMatch> materialize(const RawRecord& record) const {
        const FileText& text = *reading_->text;
        const std::string_view rest = text.view().substr(record.start);
        const std::optional<size_t> length = object_length(rest);
        if (!length) {
            return std::nullopt;
        }
        // The record's text lies inside the padded file text, so the padding
        // the parser needs is there.
        const size_t capacity = text.capacity() - record.start;
        // Each thread keeps its parser: a fresh one for every record would
        // cost more than the record.
        thread_local ondemand::parser parser;
        ondemand::document doc;
        ondemand::object object;
        ExodosMatch match{std::string(record.key), Json()};
        if (parser.iterate(rest.data(), *length, capacity).get(doc) || doc.get_object().get(object) ||
            read_json_object(object, match.record, RepeatedMember::FirstCounts) || !at_document_end(doc)) {
            return std::nullopt;
        }
        return match;
    }

    // Every record materialized, or nothing when one of them is broken:
    // a file that is not JSON counts as an empty database.
    std::vector<ExodosMatch> materialize_all(const std::vector<const RawRecord*>& chosen) const {
        std::vector<ExodosMatch> out;
        out.reserve(chosen.size());
        for (const RawRecord* record : chosen) {
            std::optional<ExodosMatch> match = materialize(*record);
            if (!match) {
                return {};
            }
            out.push_back(std::move(*match));
        }
        return out;
    }

private:
    std::shared_ptr<const Reading> reading_;
};

// The member with the key when it counts; the first member with a key is
// the one that counts.
const RawRecord* find_key(const std::vector<RawRecord>& records, std::string_view key) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const RawRecord& r) { return r.key == key; });
    return it == records.end() || !it->counts ? nullptr : &*it;
}

// The best record whose key or title overlaps one of the name's keys, when
// its key is close enough in length to the simple key.
const RawRecord* containment_match(const Database& db, const std::string& key, const std::string& simple) {
    const std::vector<RawRecord>& records = db.records();
    const RawRecord* best = nullptr;
    long long best_score = 0;
    // Without noise words the two keys are the same, and one test is enough.
    std::vector<std::string_view> tried;
    for (const std::string* q : {&key, &simple}) {
        if (q->size() >= MIN_OVERLAP && (tried.empty() || *q != tried.front())) {
            tried.push_back(*q);
        }
    }
    const std::vector<uint8_t> held = db.holders(tried);
    for (size_t i = 0; i < records.size(); ++i) {
        const RawRecord& record = records[i];
        if (!record.counts) {
            continue;
        }
        for (size_t t = 0; t < tried.size(); ++t) {
            if (((held[i] >> t) & 1U) != 0 || contains(tried[t], record.key)) {
                const auto q_len = static_cast<long long>(tried[t].size());
                const auto k_len = static_cast<long long>(record.key.size());
                const long long score = std::min(q_len, k_len) - std::llabs(q_len - k_len);
                // Strictly greater: among equal scores the first in the file
                // stays. A repeated key gives no candidate at all.
                if ((best == nullptr || score > best_score) && db.first_with_key(record)) {
                    best = &record;
                    best_score = score;
                }
                break;
            }
        }
    }
    if (best == nullptr) {
        return nullptr;
    }
    const size_t shorter = std::min(simple.size(), best->key.size());
    const size_t longer = std::max(simple.size(), best->key.size());
    return longer > 0 && 10 * shorter >= 7 * longer ? best : nullptr;
}

// The first record whose lower-cased title holds every word of 3 or more
// letters and digits of the name, when the name has at least two.
const RawRecord* token_match(const Database& db, std::string_view name) {
    std::string spaced;
    lower_ascii_into(name, spaced);
    std::replace_if(spaced.begin(), spaced.end(), [](char c) { return !is_key_char(static_cast<unsigned char>(c)); }, ' ');
    std::vector<std::string_view> tokens;
    for (size_t start = 0; start < spaced.size();) {
        const size_t end = std::min(spaced.find(' ', start), spaced.size());
        if (end - start >= MIN_TOKEN) {
            tokens.push_back(std::string_view(spaced).substr(start, end - start));
        }
        start = end + 1;
    }
    if (tokens.size() < 2) {
        return nullptr;
    }
    // A word of letters and digits in the lower-cased title is in its simple
    // key too, so the keys rule out most titles before one is lowered.
    const std::vector<RawRecord>& records = db.records();
    std::vector<size_t> tokens_held(records.size(), 0);
    std::vector<uint8_t> held;
    for (std::string_view token : tokens) {
        held.assign(records.size(), 0);
        if (db.title_keys().mark_holders(token, 1, held) == 0) {
            return nullptr;  // no title holds this word
        }
        for (size_t i = 0; i < records.size(); ++i) {
            tokens_held[i] += held[i];
        }
    }
    std::string title;
    for (size_t i = 0; i < records.size(); ++i) {
        if (tokens_held[i] != tokens.size() || !records[i].counts) {
            continue;
        }
        lower_ascii_into(records[i].title, title);
        if (std::all_of(tokens.begin(), tokens.end(), [&](std::string_view t) { return contains(title, t); }) &&
            db.first_with_key(records[i])) {
            return &records[i];
        }
    }
    return nullptr;
}

const Json* member(const Json& record, const char* field) {
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(field);
    return it == record.end() ? nullptr : &*it;
}

// A text as it stands, a number in its decimal form.
std::optional<std::string> value_text(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_number()) {
        return value->dump();
    }
    return std::nullopt;
}

bool flag_or_true(const Json& record, const char* field) {
    const Json* value = member(record, field);
    return value == nullptr || json_truth(*value);
}

}  // namespace

std::string exodos_key(std::string_view name) {
    std::string key = remove_noise(utf8_lower(name));
    drop_non_key_chars(key);
    return key;
}

std::string _simple_key(std::string_view name) {
    std::string key(name.size(), '\0');
    key.resize(simple_key_to(name, key.data()));
    return key;
}

std::vector<ExodosMatch> load_exodos(const fs::path& db_file) {
    const Database db(db_file);
    std::vector<const RawRecord*> all;
    all.reserve(db.records().size());
    for (size_t i = 0; i < db.records().size(); ++i) {
        if (db.counts(i)) {
            all.push_back(&db.records()[i]);
        }
    }
    return db.materialize_all(all);
}

std::optional<ExodosMatch> lookup_exodos(const fs::path& db_file, std::string_view name) {
    const Database db(db_file);
    const std::vector<RawRecord>& records = db.records();
    const std::string key = exodos_key(name);
    const std::string simple = _simple_key(name);
    if (records.empty() || (key.empty() && simple.empty())) {
        return std::nullopt;
    }
    const RawRecord* found = find_key(records, key);
    if (found == nullptr) {
        found = find_key(records, simple);
    }
    if (found == nullptr) {
        found = containment_match(db, key, simple);
    }
    if (found == nullptr) {
        found = token_match(db, name);
    }
    return found == nullptr ? std::nullopt : db.materialize(*found);
}

std::vector<ExodosMatch> search_exodos(const fs::path& db_file, std::string_view query) {
    const std::string key = exodos_key(query);
    const std::string simple = _simple_key(query);
    if (key.empty() && simple.empty()) {
        return {};
    }
    // Without noise words the two keys are the same, and one test is enough.
    std::vector<std::string_view> parts;
    for (const std::string* q : {&key, &simple}) {
        if (!q->empty() && (parts.empty() || *q != parts.front())) {
            parts.push_back(*q);
        }
    }
    const Database db(db_file);
    const std::vector<uint8_t> held = db.holders(parts);
    std::vector<const RawRecord*> hits;
    for (size_t i = 0; i < held.size(); ++i) {
        if (held[i] != 0 && db.counts(i)) {
            hits.push_back(&db.records()[i]);
        }
    }
    return db.materialize_all(hits);
}

std::optional<std::string> exodos_title(const Json& record) {
    const Json* title = member(record, "title");
    return title != nullptr && title->is_string() ? std::optional(title->get<std::string>()) : std::nullopt;
}

std::optional<std::string> exodos_cycles(const Json& record) { return value_text(member(record, "cycles")); }

std::optional<long long> exodos_memsize(const Json& record) {
    constexpr long long FALLBACK_MEMSIZE = 16;
    if (member(record, "memsize") == nullptr) {
        return std::nullopt;
    }
    return entry_int(record, "memsize", FALLBACK_MEMSIZE);
}

bool exodos_xms(const Json& record) { return flag_or_true(record, "xms"); }

bool exodos_ems(const Json& record) { return flag_or_true(record, "ems"); }

std::string exodos_exe(const Json& record) { return value_text(member(record, "exe")).value_or(std::string()); }

bool json_truth(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return value.get<bool>();
        case Json::value_t::number_integer: return value.get<int64_t>() != 0;
        case Json::value_t::number_unsigned: return value.get<uint64_t>() != 0;
        case Json::value_t::number_float: return value.get<double>() != 0.0;
        case Json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return !value.empty();
        default: return true;
    }
}

}  // namespace tavrin
