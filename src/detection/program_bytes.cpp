/*
 * Scans the leading bytes of a program for names of files in its folder and hashes those same
 * bytes. Runs of name characters gather into a token, and each run's end hands it to a filter that
 * keeps known names.
 */
#include "detection/program_bytes.h"

#include <cctype>
#include <fstream>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/text.h"

namespace tavrin {

namespace {

// Characters a DOS file name may hold, the dot of its extension included.
bool in_name(unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '~' || c == '$' || c == '!' || c == '#' ||
           c == '&' || c == '@';
}

}  // namespace

ProgramBytes read_program_bytes(const std::filesystem::path& program,
                                const std::unordered_set<std::string>& folder_names) {
    ProgramBytes found;
    std::error_code ec;
    found.size = std::filesystem::file_size(program, ec);
    // On failure `file_size` yields the largest `uintmax_t`, so `size` holds that value while
    // `named` stays empty and `digest` 0.
    if (ec) {
        return found;
    }
    std::ifstream in(program, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(std::min(found.size, MAX_PROGRAM_BYTES)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Drops the zero padding after a short read, so it enters neither the digest nor the scan.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    found.digest = std::hash<std::string>{}(bytes);

    const std::string own = ascii_lower(program.filename().string());
    std::string token;
    const auto take = [&] {
        // A DOS name is at most 8 letters, a dot and 3 more.
        if (token.size() >= 3 && token.size() <= 12) {
            std::string name = ascii_lower(token);
            if (name != own && folder_names.contains(name)) {
                found.named.insert(std::move(name));
            }
        }
        token.clear();
    };
    for (const char c : bytes) {
        if (in_name(static_cast<unsigned char>(c))) {
            token += c;
        } else if (!token.empty()) {
            take();
        }
    }
    // A name that ends with the last byte read has no following byte to close it.
    take();
    return found;
}

}  // namespace tavrin
