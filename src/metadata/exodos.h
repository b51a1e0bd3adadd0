#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/entry.h"

namespace tavrin {

// The ExoDOS database: a read-only JSON file whose member "games" maps lookup
// keys to game records. Every call looks at the file first: one reading of
// it serves every call on every thread while the path names the same file
// unchanged (device, inode, size, change times), and a file changed or
// replaced in any way is read anew, so a change takes effect at the next
// call. Any thread may call these functions. A missing or unusable file (unreadable, not UTF-8,
// not JSON, not an object at the top, no "games" object) counts as an empty
// database: nothing here throws or reports. Lookup and search read a record
// whole only when they hand it out, so damage inside a record they pass over
// goes unnoticed by them; load_exodos reads every record.

// One member of "games": its lookup key and its record (an object, members in
// file order).
struct ExodosMatch {
    std::string key;
    Json record;
};

// The members of "games" in database order, each key once. Where an object
// names a member twice (a key of "games", a record's title or any other
// member), the first one counts. Records that are not objects are left out.
std::vector<ExodosMatch> load_exodos(const std::filesystem::path& db_file);

// Lower-cased name without noise words (dos, win, cd, v2, 1994, ...) and
// without any character other than a-z and 0-9.
std::string exodos_key(std::string_view name);
// Lower-cased name without any character other than a-z and 0-9.
std::string _simple_key(std::string_view name);

// The record that best fits a game name: exact key, simple key, containment
// with an overlap ratio, then word tokens in the title; nothing when none fits.
std::optional<ExodosMatch> lookup_exodos(const std::filesystem::path& db_file, std::string_view name);

// Every record whose key or title contains the query's keys, in database order.
std::vector<ExodosMatch> search_exodos(const std::filesystem::path& db_file, std::string_view query);

// Readers of a record's fields; nothing (or the stated value) when absent.
std::optional<std::string> exodos_title(const Json& record);
// A number as its decimal text, a text as it stands.
std::optional<std::string> exodos_cycles(const Json& record);
// A whole number, or a text holding one; 16 when present but not one.
std::optional<long long> exodos_memsize(const Json& record);
// The value's truth (false, null, 0, "", [] and {} are false); true when absent.
bool exodos_xms(const Json& record);
bool exodos_ems(const Json& record);
// As text; empty when absent.
std::string exodos_exe(const Json& record);

// false, null, 0, "", [] and {} are false; every other value is true.
bool json_truth(const Json& value);

}  // namespace tavrin
