#include "metadata/games_database.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "common/json_reader.h"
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

// The parts a search or a containment test looks for: the name's keys that
// are long enough, the second only when it differs (without noise words the
// two keys are the same, and one test is enough).
std::vector<std::string_view> distinct_keys(const std::string& key, const std::string& simple, size_t min_size) {
    std::vector<std::string_view> parts;
    for (const std::string* q : {&key, &simple}) {
        if (q->size() >= min_size && (parts.empty() || *q != parts.front())) {
            parts.push_back(*q);
        }
    }
    return parts;
}

}  // namespace

template <typename Source, typename Write>
void GamesDatabaseReading::RecordTexts::fill(const std::vector<Record>& records, Source source, Write write) {
    size_t room = records.size();
    for (const Record& record : records) {
        room += source(record).size();
    }
    text_.resize(room);
    starts_.clear();
    starts_.reserve(records.size() + 1);
    size_t used = 0;
    for (const Record& record : records) {
        starts_.push_back(used);
        used += write(source(record), text_.data() + used);
        text_[used++] = '\n';
    }
    starts_.push_back(used);
}

size_t GamesDatabaseReading::RecordTexts::mark_holders(std::string_view part, uint8_t bit,
                                                       std::vector<uint8_t>& marks) const {
    const size_t end = starts_.back();
    size_t holders = 0;
    for (size_t from = 0; from < end; ++holders) {
        const void* found =
            part.empty() ? text_.data() + from : ::memmem(text_.data() + from, end - from, part.data(), part.size());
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

// Reading of a record stops at its title, and the rest of it is skipped
// unread: the walk is most of the work of a reading.
class GamesDatabaseReading::Walk {
public:
    explicit Walk(const FileText& text) : text_(text) {}

    // The members in database order, a key written twice included; their
    // keys and titles are views into the walk's parser. Nothing when the
    // text is not a JSON object.
    std::optional<std::vector<Record>> records() {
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
            Record record;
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
    simdjson::error_code walk_record(ondemand::value value, Record& record) {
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
    std::vector<Record> records_;
};

GamesDatabaseReading::GamesDatabaseReading(const fs::path& file) : text_(FileText::load(file)) {
    if (text_) {
        Walk walk(*text_);
        if (std::optional<std::vector<Record>> records = walk.records()) {
            records_ = std::move(*records);
            keep_names();  // while the walk's parser holds what the records point to
        }
    }
    mark_repeats();
    const auto copy = [](std::string_view key, char* out) {
        std::memcpy(out, key.data(), key.size());
        return key.size();
    };
    keys_.fill(records_, [](const Record& record) { return record.key; }, copy);
    title_keys_.fill(records_, [](const Record& record) { return record.title; }, write_simple_key);
}

bool GamesDatabaseReading::is_current(const fs::path& file) const { return text_ && text_->is_current(file); }

void GamesDatabaseReading::keep_names() {
    size_t room = 0;
    for (const Record& record : records_) {
        room += record.key.size() + record.title.size();
    }
    names_.reserve(room);
    const auto kept = [&](std::string_view text) {
        const size_t at = names_.size();
        names_.append(text);
        return std::string_view(names_).substr(at, text.size());
    };
    for (Record& record : records_) {
        record.key = kept(record.key);
        record.title = kept(record.title);
    }
}

void GamesDatabaseReading::mark_repeats() {
    repeats_.assign(records_.size(), false);
    std::unordered_set<std::string_view> seen;
    seen.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
        repeats_[i] = !seen.insert(records_[i].key).second;
    }
}

const GamesDatabaseReading::Record* GamesDatabaseReading::find_key(std::string_view key) const {
    const auto it = std::find_if(records_.begin(), records_.end(), [&](const Record& r) { return r.key == key; });
    return it == records_.end() || !it->counts ? nullptr : &*it;
}

bool GamesDatabaseReading::first_with_key(const Record& record) const { return !repeats_[&record - records_.data()]; }

std::vector<uint8_t> GamesDatabaseReading::holders(const std::vector<std::string_view>& parts) const {
    std::vector<uint8_t> marks(records_.size(), 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto bit = static_cast<uint8_t>(1U << i);
        keys_.mark_holders(parts[i], bit, marks);
        title_keys_.mark_holders(parts[i], bit, marks);
    }
    return marks;
}

// The best record whose key or title overlaps one of the name's keys, when
// its key is close enough in length to the simple key.
const GamesDatabaseReading::Record* GamesDatabaseReading::containment_match(const std::string& key,
                                                                            const std::string& simple) const {
    const Record* best = nullptr;
    long long best_score = 0;
    const std::vector<std::string_view> tried = distinct_keys(key, simple, MIN_OVERLAP);
    const std::vector<uint8_t> held = holders(tried);
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& record = records_[i];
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
                if ((best == nullptr || score > best_score) && first_with_key(record)) {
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
const GamesDatabaseReading::Record* GamesDatabaseReading::token_match(std::string_view name) const {
    std::string spaced;
    lower_ascii_into(name, spaced);
    std::replace_if(
        spaced.begin(), spaced.end(), [](char c) { return !is_key_char(static_cast<unsigned char>(c)); }, ' ');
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
    std::vector<size_t> tokens_held(records_.size(), 0);
    std::vector<uint8_t> held;
    for (std::string_view token : tokens) {
        held.assign(records_.size(), 0);
        if (title_keys_.mark_holders(token, 1, held) == 0) {
            return nullptr;  // no title holds this word
        }
        for (size_t i = 0; i < records_.size(); ++i) {
            tokens_held[i] += held[i];
        }
    }
    std::string title;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (tokens_held[i] != tokens.size() || !records_[i].counts) {
            continue;
        }
        lower_ascii_into(records_[i].title, title);
        if (std::all_of(tokens.begin(), tokens.end(), [&](std::string_view t) { return contains(title, t); }) &&
            first_with_key(records_[i])) {
            return &records_[i];
        }
    }
    return nullptr;
}

std::optional<ExodosMatch> GamesDatabaseReading::materialize(const Record& record, ondemand::parser& parser) const {
    const std::string_view rest = text_->view().substr(record.start);
    const std::optional<size_t> length = object_length(rest);
    if (!length) {
        return std::nullopt;
    }
    // The record's text lies inside the padded file text, so the padding
    // the parser needs is there.
    const size_t capacity = text_->capacity() - record.start;
    ondemand::document doc;
    ondemand::object object;
    ExodosMatch match{std::string(record.key), Json()};
    if (parser.iterate(rest.data(), *length, capacity).get(doc) || doc.get_object().get(object) ||
        read_json_object(object, match.record, RepeatedMember::FirstCounts) || !at_document_end(doc)) {
        return std::nullopt;
    }
    return match;
}

std::vector<ExodosMatch> GamesDatabaseReading::materialize_all(const std::vector<const Record*>& chosen) const {
    // One parser for every record: a fresh one for each would cost more
    // than the record.
    ondemand::parser parser;
    std::vector<ExodosMatch> out;
    out.reserve(chosen.size());
    for (const Record* record : chosen) {
        std::optional<ExodosMatch> match = materialize(*record, parser);
        if (!match) {
            return {};
        }
        out.push_back(std::move(*match));
    }
    return out;
}

std::vector<ExodosMatch> GamesDatabaseReading::load_all() const {
    std::vector<const Record*> all;
    all.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
        if (counts(i)) {
            all.push_back(&records_[i]);
        }
    }
    return materialize_all(all);
}

std::optional<ExodosMatch> GamesDatabaseReading::lookup(std::string_view name) const {
    const std::string key = exodos_key(name);
    const std::string simple = _simple_key(name);
    if (records_.empty() || (key.empty() && simple.empty())) {
        return std::nullopt;
    }
    const Record* found = find_key(key);
    if (found == nullptr) {
        found = find_key(simple);
    }
    if (found == nullptr) {
        found = containment_match(key, simple);
    }
    if (found == nullptr) {
        found = token_match(name);
    }
    if (found == nullptr) {
        return std::nullopt;
    }
    ondemand::parser parser;
    return materialize(*found, parser);
}

std::vector<ExodosMatch> GamesDatabaseReading::search(std::string_view query) const {
    const std::string key = exodos_key(query);
    const std::string simple = _simple_key(query);
    if (key.empty() && simple.empty()) {
        return {};
    }
    const std::vector<uint8_t> held = holders(distinct_keys(key, simple, 1));
    std::vector<const Record*> hits;
    for (size_t i = 0; i < held.size(); ++i) {
        if (held[i] != 0 && counts(i)) {
            hits.push_back(&records_[i]);
        }
    }
    return materialize_all(hits);
}

std::shared_ptr<const GamesDatabaseReading> GamesDatabase::current() const {
    std::error_code ec;
    const fs::path& file = fallback_.empty() || fs::is_regular_file(file_, ec) ? file_ : fallback_;
    std::lock_guard lock(mutex_);
    if (reading_ == nullptr || !reading_->is_current(file)) {
        reading_ = std::make_shared<const GamesDatabaseReading>(file);
    }
    return reading_;
}

}  // namespace tavrin
