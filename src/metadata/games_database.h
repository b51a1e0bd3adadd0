#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_text.h"
#include "metadata/exodos.h"

namespace tavrin {

// One reading of the games database file: a read-only JSON file whose member
// "games" maps lookup keys to game records. Nothing in it changes once read,
// so any number of threads may use it at once. A missing or unusable file
// (unreadable, not UTF-8, not JSON, not an object at the top, no "games"
// object) gives an empty database: nothing here throws or reports. Lookup
// and search read a record whole only when they hand it out, so damage
// inside a record they pass over goes unnoticed by them; load_all reads
// every record.
class GamesDatabaseReading {
public:
    explicit GamesDatabaseReading(const std::filesystem::path& file);
    GamesDatabaseReading(const GamesDatabaseReading&) = delete;
    GamesDatabaseReading& operator=(const GamesDatabaseReading&) = delete;

    // Whether `file` still names the file read, unchanged since (device,
    // inode, size, change times); never for a file that could not be read.
    bool is_current(const std::filesystem::path& file) const;

    // The members of "games" in database order, each key once. Where an
    // object names a member twice (a key of "games", a record's title or any
    // other member), the first one counts. Records that are not objects are
    // left out.
    std::vector<ExodosMatch> load_all() const;

    // The record that best fits a game name: exact key, simple key,
    // containment with an overlap ratio, then word tokens in the title;
    // nothing when none fits.
    std::optional<ExodosMatch> lookup(std::string_view name) const;

    // Every record whose key or title contains the query's keys, in database
    // order.
    std::vector<ExodosMatch> search(std::string_view query) const;

private:
    // A member of "games" as the walk over the file found it; its key and
    // title are views into `names_`.
    struct Record {
        std::string_view key;
        std::string_view title;  // empty when absent or not text
        size_t start = 0;        // where the record's text begins in the file
        // Whether the member's value is an object; a member counts when it
        // is and no member before it has its key.
        bool counts = false;
    };

    // One text per record (its key, or the simple key of its title) written
    // one after another with a line break after each, so that a search runs
    // through all of them at once instead of paying a call per record. The
    // parts looked for are made of letters and digits, so no match runs
    // across a break.
    class RecordTexts {
    public:
        // Each record's text is written from its source text by `write`,
        // which never writes more than the source's size and returns what it
        // wrote.
        template <typename Source, typename Write>
        void fill(const std::vector<Record>& records, Source source, Write write);

        // Sets `bit` in the mark of each record whose text holds `part`; how
        // many records hold it.
        size_t mark_holders(std::string_view part, uint8_t bit, std::vector<uint8_t>& marks) const;

    private:
        std::string text_;
        std::vector<size_t> starts_;  // where each record's text begins, then the end
    };

    // Finds the members of "games" in the file's text.
    class Walk;

    // Copies the records' keys and titles out of the walk's parser into `names_`.
    void keep_names();
    void mark_repeats();

    // Whether the record counts: its value is an object and no member
    // before it has its key.
    bool counts(size_t index) const { return records_[index].counts && !repeats_[index]; }
    // The member with the key when it counts; the first member with a key
    // is the one that counts.
    const Record* find_key(std::string_view key) const;
    // Whether no member before the record has its key.
    bool first_with_key(const Record& record) const;
    // Marks each record whose key or simple title key holds a part, with the
    // part's bit.
    std::vector<uint8_t> holders(const std::vector<std::string_view>& parts) const;
    const Record* containment_match(const std::string& key, const std::string& simple) const;
    const Record* token_match(std::string_view name) const;

    // The record's members as one JSON value, read by `parser`; nothing
    // when its text is broken.
    std::optional<ExodosMatch> materialize(const Record& record, simdjson::ondemand::parser& parser) const;
    // Every record materialized, or nothing when one of them is broken: a
    // file that is not JSON counts as an empty database.
    std::vector<ExodosMatch> materialize_all(const std::vector<const Record*>& chosen) const;

    std::optional<FileText> text_;
    std::string names_;  // every record's key and title
    std::vector<Record> records_;
    std::vector<bool> repeats_;  // a key a member before already has
    RecordTexts keys_;
    RecordTexts title_keys_;  // the simple keys of the records' titles
};

// The games database an instance of the program uses. It keeps the last
// reading of its file and hands it to every caller on any thread while the
// file stays unchanged, so a batch of imports reads a large database once; a
// file changed or replaced in any way (moved over it or copied over it) is
// read anew at the next call.
class GamesDatabase {
public:
    // `file`, or `fallback` (when given) while there is no such file: the
    // user's own database takes over from the shipped one as soon as it is
    // put in place.
    explicit GamesDatabase(std::filesystem::path file, std::filesystem::path fallback = {})
        : file_(std::move(file)), fallback_(std::move(fallback)) {}

    // The reading of the file as it is now; one thread reads while the
    // others wait for its reading. A caller keeps what it got for as long as
    // it likes, whatever happens to the file.
    std::shared_ptr<const GamesDatabaseReading> current() const;

private:
    const std::filesystem::path file_;
    const std::filesystem::path fallback_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const GamesDatabaseReading> reading_;
};

}  // namespace tavrin
