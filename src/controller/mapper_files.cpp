/*
 * A game's mapper file comes from here in one of two ways: generated from the controller map in
 * its library entry, or picked from the bundled files by the game's id. For a generated file,
 * prepare_controller_map gets the text from controller_map_text, which puts the flavor's default
 * lines before the lines of the usable pairs, and writes it under a name made from the id. For a
 * bundled one, get_bundled_map tries the names from bundled_map_choices against the given folders.
 * Failures come back as an empty optional.
 */
#include "controller/mapper_files.h"

#include <algorithm>
#include <fstream>

#include "common/text.h"
#include "common/utf8.h"
#include "controller/controller_tables.h"
#include "controller/mapper_defaults.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line feeds as they are. The stream is closed before its state is read, so
// an error while flushing the last bytes counts as a failure, as does a file that could not be
// opened.
bool write_whole(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

// The controller lines of a map, in map order; empty when none is usable.
std::string controller_lines(const Json& map, const PadBindings& pad) {
    std::string lines;
    for (const auto& [input, value] : map.items()) {
        if (!value.is_string()) {
            continue;
        }
        const std::string& key = value.get_ref<const std::string&>();
        const std::optional<std::string_view> binding = binding_in(pad, input);
        // binding_in finds nothing for an unknown input, so a stray name in the map costs only its
        // own pair and the others are still written.
        if (key.empty() || key == NO_KEY || !binding) {
            continue;
        }
        lines.append(dosbox_event_name(key)).append(" \"").append(*binding).append("\"\n");
    }
    return lines;
}

// The pointer leads into the entry itself, so it is valid only while the entry lives unchanged. A
// missing, empty or non-object controller_map gives null.
const Json* controller_map_of(const Json& entry) {
    const auto it = entry.find("controller_map");
    if (it == entry.end() || !it->is_object() || it->empty()) {
        return nullptr;
    }
    return &*it;
}

}  // namespace

// For example, "Doom (1993)" becomes "Doom_1993.map". Other characters pass through, a path
// separator included, which is why prepare_controller_map checks the result.
std::string controller_map_file_name(const std::string& id) {
    std::string name;
    for (const char c : id) {
        if (c == ' ') {
            name.push_back('_');
        } else if (c != '(' && c != ')') {
            name.push_back(c);
        }
    }
    return name + ".map";
}

bool has_controller_map(const Json& entry) { return controller_map_of(entry) != nullptr; }

std::optional<std::string> controller_map_text(const Json& entry, DosboxFlavor flavor, const PadBindings& pad) {
    const Json* map = controller_map_of(entry);
    if (map == nullptr) {
        return std::nullopt;
    }
    const std::string lines = controller_lines(*map, pad);
    if (lines.empty()) {
        return std::nullopt;
    }
    return default_binding_lines(flavor) + lines;
}

std::optional<fs::path> prepare_controller_map(const Json& entry, const fs::path& controller_maps_dir,
                                               DosboxFlavor flavor, const PadBindings& pad) {
    if (!has_controller_map(entry)) {
        return std::nullopt;
    }
    std::error_code ec;
    // An error here is not reported by itself: if the folder cannot be used, write_whole fails
    // below and the result is empty.
    fs::create_directory(controller_maps_dir, ec);
    const std::optional<std::string> text = controller_map_text(entry, flavor, pad);
    const std::string name = controller_map_file_name(entry_id(entry));
    // An id holding a separator would name a file outside the folder.
    if (!text || contains(name, "/")) {
        return std::nullopt;
    }
    const fs::path file = controller_maps_dir / name;
    if (!write_whole(file, *text)) {
        return std::nullopt;
    }
    return file;
}

// Takes the map, not the entry. Its test must stay in step with controller_lines; both depend on
// input_index, there by way of binding_in.
bool has_usable_pair(const Json& controller_map) {
    if (!controller_map.is_object()) {
        return false;
    }
    for (const auto& [input, value] : controller_map.items()) {
        // The type test comes first because get_ref throws when the value is not a string.
        if (value.is_string() && !value.get_ref<const std::string&>().empty() && value != NO_KEY &&
            input_index(input)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string_view> bundled_map_choices(const std::string& id) {
    const std::string lower = utf8_lower(id);
    std::vector<std::pair<std::string_view, std::string_view>> held;
    for (const auto& row : BUNDLED_MAPS) {
        if (contains(lower, row.first)) {
            held.push_back(row);
        }
    }
    // An exact name is also the longest one the id holds: longer first
    // settles both, and "descent2" beats "descent", "lba2" beats "lba".
    std::stable_sort(held.begin(), held.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::vector<std::string_view> files;
    for (const auto& [name, file] : held) {
        files.push_back(file);
    }
    return files;
}

// The choices form the outer loop, so a better name in the last folder wins over a weaker one in
// the first.
std::optional<fs::path> get_bundled_map(const Json& entry, const std::vector<fs::path>& bundled_dirs) {
    for (const std::string_view file : bundled_map_choices(entry_id(entry))) {
        for (const fs::path& dir : bundled_dirs) {
            const fs::path candidate = dir / fs::path(std::string(file));
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tavrin
