#include "controller/mapper_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/text.h"
#include "common/utf8.h"
#include "controller/controller_tables.h"
#include "controller/mapper_defaults.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_whole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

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
        if (key.empty() || key == NO_KEY || !binding) {
            continue;
        }
        lines.append(dosbox_event_name(key)).append(" \"").append(*binding).append("\"\n");
    }
    return lines;
}

const Json* controller_map_of(const Json& entry) {
    const auto it = entry.find("controller_map");
    if (it == entry.end() || !it->is_object() || it->empty()) {
        return nullptr;
    }
    return &*it;
}

}  // namespace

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

std::optional<fs::path> get_bundled_map(const Json& entry, const fs::path& bundled_dir) {
    const std::string id = utf8_lower(entry_id(entry));
    for (const auto& [fragment, file] : BUNDLED_MAPS) {
        if (!contains(id, fragment)) {
            continue;
        }
        const fs::path candidate = bundled_dir / fs::path(std::string(file));
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

fs::path _default_mapper_path() {
    const char* local = std::getenv("LOCALAPPDATA");
    return fs::path(local ? local : "") / "DOSBox" / "mapper-sdl2-0.82.2.map";
}

PreviousDefault read_previous_default(const fs::path& default_path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(default_path, ec))) {
        return NoPreviousFile{};
    }
    std::optional<std::string> text = read_whole(default_path);
    if (!text || !is_valid_utf8(*text)) {
        return NoSwap{};
    }
    return PreviousText{std::move(*text)};
}

void copy_over_default(const fs::path& map_path, const fs::path& default_path) {
    std::error_code ec;
    fs::copy_file(map_path, default_path, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        fs::permissions(default_path, fs::status(map_path, ec).permissions(), ec);
        fs::last_write_time(default_path, fs::last_write_time(map_path, ec), ec);
    }
}

PreviousDefault patch_dosbox_conf(const fs::path& map_path, const fs::path& default_path) {
    PreviousDefault previous = read_previous_default(default_path);
    if (!std::holds_alternative<NoSwap>(previous)) {
        copy_over_default(map_path, default_path);
    }
    return previous;
}

void restore_dosbox_conf(const PreviousDefault& previous, const fs::path& default_path) {
    if (std::holds_alternative<NoPreviousFile>(previous)) {
        std::error_code ec;
        fs::remove(default_path, ec);
    } else if (const auto* text = std::get_if<PreviousText>(&previous)) {
        write_whole(default_path, text->text);
    }
}

}  // namespace tavrin
