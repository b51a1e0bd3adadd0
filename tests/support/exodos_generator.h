#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrin::test {

// Size of the full ExoDOS database the program is shipped with.
inline constexpr size_t FULL_EXODOS_RECORDS = 7600;

// The text of a games database shaped like the full ExoDOS file: pretty-printed
// JSON whose "games" member holds `records` records (about 760 bytes each)
// with titles made of subtitles, sequel numbers, years, noise words and a few
// accented letters, and settings of every form the file uses (cycles as
// number or text, memsize sometimes as text, exe for disc games, nested
// settings, escaped text). The same seed always gives the same bytes.
//
// The four records of the worked example (doom, doom2, wingcommander3,
// commanderkeen4) stand at fixed places in the last tenth of the file, so
// benchmarks and tests can aim at known hits; no generated title contains
// their words.
std::string generate_exodos_database(size_t records = FULL_EXODOS_RECORDS, uint64_t seed = 1);

// The full-size database as a file, written at the first call into a
// temporary folder that lasts as long as the process; for benchmarks.
const std::filesystem::path& full_exodos_database_file();

}  // namespace tavrin::test
