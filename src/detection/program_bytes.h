#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>

namespace tavrin {

// What a DOS program's bytes say of the folder it lies in: the names of the
// folder's files written in it (a loader naming the program it starts, a
// game naming its data files), and a digest that tells copies apart.
struct ProgramBytes {
    std::uintmax_t size = 0;
    std::unordered_set<std::string> named;  // lower-cased file names, the program's own left out
    std::size_t digest = 0;                 // of its bytes; equal for copies of one program
};

// Reads `program` (its first MAX_PROGRAM_BYTES) for the names in `folder_names`
// (lower-cased file names), as DOS names are written in a program: letters,
// digits and the signs DOS allows, between bytes that no name holds.
ProgramBytes read_program_bytes(const std::filesystem::path& program,
                                const std::unordered_set<std::string>& folder_names);

// Programs larger than this are read this far: a name a loader or game
// writes is in its code or data, rarely past a few megabytes.
inline constexpr std::uintmax_t MAX_PROGRAM_BYTES = 8u << 20;

}  // namespace tavrin
