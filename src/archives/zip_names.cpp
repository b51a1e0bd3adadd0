/*
 * Walks a ZIP's central directory by hand, without unpacking anything. The end record near the end
 * of the file gives the directory's place and size; the directory is then read whole and checked
 * entry by entry. Results are gathered with each member's offset and sorted by it at the end, so a
 * caller can match them to members by position. A failed read gives an empty list, not an error.
 */
#include "archives/zip_names.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "common/utf8.h"

namespace tavrin {

namespace {

constexpr uint32_t END_OF_DIRECTORY = 0x06054b50;
constexpr uint32_t DIRECTORY_ENTRY = 0x02014b50;
constexpr size_t END_RECORD_BYTES = 22;
constexpr size_t MAX_COMMENT_BYTES = 0xFFFF;
constexpr uint16_t FLAG_UTF8_NAME = 0x0800;

// Little-endian, as ZIP stores its numbers: the bytes 50 4B give 0x4B50 at width 2. The caller
// must make sure that `at` + `width` stays within `bytes`.
uint32_t le(std::string_view bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

bool valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = utf8_step(text, i);
        if (step.length == 0) {
            return false;
        }
        i += step.length;
    }
    return true;
}

// All or nothing: a short read gives an empty string, so callers never parse a partly filled
// buffer.
std::string read_at(std::ifstream& in, std::streamoff offset, size_t length) {
    std::string bytes(length, '\0');
    in.seekg(offset);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(length))) {
        return {};
    }
    return bytes;
}

}  // namespace

std::vector<std::optional<std::string>> zip_names_marked_utf8_wrongly(const std::filesystem::path& zip) {
    std::vector<std::optional<std::string>> names;
    std::ifstream in(zip, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < static_cast<std::streamoff>(END_RECORD_BYTES)) {
        return names;
    }
    // The end record sits behind the central directory, followed only by a
    // comment of at most 64 KB.
    const size_t tail_length = static_cast<size_t>(
        std::min<std::streamoff>(size, END_RECORD_BYTES + MAX_COMMENT_BYTES));
    const std::string tail = read_at(in, size - static_cast<std::streamoff>(tail_length), tail_length);
    if (tail.empty()) {
        return names;
    }
    size_t end = std::string::npos;
    // Searches backwards from the last place where a whole end record fits, so the fields read
    // below lie inside the tail. With a tail of 22 bytes only position 0 is tried.
    for (size_t at = tail.size() - END_RECORD_BYTES + 1; at-- > 0;) {
        if (le(tail, at, 4) == END_OF_DIRECTORY) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) {
        return names;
    }
    const uint32_t directory_bytes = le(tail, end + 12, 4);
    const uint32_t directory_offset = le(tail, end + 16, 4);
    // The sum is made in the wider signed type, so two large 32-bit values cannot wrap round and
    // pass the check.
    if (static_cast<std::streamoff>(directory_offset) + directory_bytes > size) {
        return names;  // ZIP64, or damaged: the reader reports what it finds
    }
    const std::string directory = read_at(in, directory_offset, directory_bytes);
    std::vector<std::pair<uint32_t, std::optional<std::string>>> placed;
    for (size_t at = 0; at + 46 <= directory.size() && le(directory, at, 4) == DIRECTORY_ENTRY;) {
        const auto flags = static_cast<uint16_t>(le(directory, at + 8, 2));
        const size_t name_length = le(directory, at + 28, 2);
        // An entry is 46 fixed bytes, then name, extra field and comment: a name of 8 and an extra
        // field of 4 put the next entry 58 bytes on.
        const size_t next = at + 46 + name_length + le(directory, at + 30, 2) + le(directory, at + 32, 2);
        if (next > directory.size()) {
            // `names` is still empty here, so an entry cut short discards what was gathered before
            // it.
            return names;
        }
        std::string name = directory.substr(at + 46, name_length);
        const bool marked_wrongly = (flags & FLAG_UTF8_NAME) != 0 && !valid_utf8(name);
        placed.emplace_back(le(directory, at + 42, 4), marked_wrongly ? std::optional(std::move(name)) : std::nullopt);
        at = next;
    }
    // The directory may list members in another order than they lie in the file. Equal offsets
    // keep their directory order.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [offset, name] : placed) {
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace tavrin
