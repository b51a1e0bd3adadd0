#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "library/entry.h"

namespace tavrin {

// The games database's records and the keys game names are matched by; the
// database itself is a GamesDatabase (metadata/games_database.h).

// One member of "games": its lookup key and its record (an object, members in
// file order).
struct ExodosMatch {
    std::string key;
    Json record;
};

// Lower-cased name without noise words (dos, win, cd, v2, 1994, ...) and
// without any character other than a-z and 0-9.
std::string exodos_key(std::string_view name);
// Lower-cased name without any character other than a-z and 0-9.
std::string _simple_key(std::string_view name);

// Whether keys keep the character: a-z and 0-9.
bool is_key_char(char32_t c);
// Writes the simple key of `text` to `out`, which has room for the text's
// size (a key is never longer); its length.
size_t write_simple_key(std::string_view text, char* out);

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
