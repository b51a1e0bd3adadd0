/*
 * Reads typed values out of an entry's JSON, giving a fallback or an empty result where a field is
 * absent or of another type. Each reader looks the field up and checks its type before taking the
 * value. The disc and floppy tests are built on these readers, and the DOSBox settings are turned
 * into a flat list and back into nested objects.
 */
#include "library/entry.h"

#include "common/game_values.h"

namespace tavrin {

Entry make_entry(Json record) { return std::make_shared<Json>(std::move(record)); }

// The pointer leads into the entry itself, so it must not be used after the field is changed or
// removed or the entry is gone.
const std::string* entry_string_in_place(const Json& entry, const char* field) {
    if (!entry.is_object()) {
        return nullptr;
    }
    const auto it = entry.find(field);
    return (it != entry.end() && it->is_string()) ? it->get_ptr<const std::string*>() : nullptr;
}

std::string entry_string(const Json& entry, const char* field, const std::string& fallback) {
    const std::string* text = entry_string_in_place(entry, field);
    return text ? *text : fallback;
}

bool entry_bool(const Json& entry, const char* field, bool fallback) {
    if (!entry.is_object()) {
        return fallback;
    }
    const auto it = entry.find(field);
    return (it != entry.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

long long entry_int(const Json& entry, const char* field, long long fallback) {
    if (!entry.is_object()) {
        return fallback;
    }
    const auto it = entry.find(field);
    if (it == entry.end()) {
        return fallback;
    }
    if (it->is_number_integer()) {
        return it->get<long long>();
    }
    if (it->is_string()) {
        return parse_whole_number(it->get_ref<const std::string&>()).value_or(fallback);
    }
    // A number with a fraction, such as 16.5, ends here too.
    return fallback;
}

std::string entry_text(const Json& entry, const char* field, const std::string& fallback) {
    if (entry.is_object()) {
        const auto it = entry.find(field);
        // The number 3000 reads as "3000"; one with a fraction gives the fallback.
        if (it != entry.end() && it->is_number_integer()) {
            return it->dump();
        }
    }
    return entry_string(entry, field, fallback);
}

// The flag alone is not enough: without an image of some kind the game counts as run from its
// folder.
bool is_disc_game(const Json& entry) {
    return entry_bool(entry, "cd_mount", false) &&
           (!entry_string_list(entry, "cd_isos").empty() || !entry_string_list(entry, "floppies").empty() ||
            !entry_string(entry, "hdd_image").empty());
}

bool boots_from_floppy(const Json& entry) {
    // The floppies are checked again because a disc image alone already makes a disc game.
    return is_disc_game(entry) && entry_bool(entry, "floppy_boot", false) &&
           !entry_string_list(entry, "floppies").empty();
}

std::vector<std::string> entry_string_list(const Json& entry, const char* field) {
    std::vector<std::string> out;
    if (!entry.is_object()) {
        return out;
    }
    const auto it = entry.find(field);
    if (it == entry.end() || !it->is_array()) {
        return out;
    }
    for (const Json& item : *it) {
        // Passing over an item closes the gap: [1, "a.iso"] gives "a.iso" as the first element.
        if (item.is_string()) {
            out.push_back(item.get<std::string>());
        }
    }
    return out;
}

DosboxSettings entry_dosbox_settings(const Json& entry) {
    DosboxSettings settings;
    if (!entry.is_object()) {
        return settings;
    }
    const auto field = entry.find("dosbox_settings");
    if (field == entry.end() || !field->is_object()) {
        return settings;
    }
    for (const auto& [section, keys] : field->items()) {
        if (!keys.is_object()) {
            continue;
        }
        for (const auto& [key, value] : keys.items()) {
            if (value.is_string()) {
                settings.push_back({section, key, value.get<std::string>()});
            } else if (value.is_number()) {
                settings.push_back({section, key, value.dump()});
            }
        }
    }
    return settings;
}

Json dosbox_settings_json(const DosboxSettings& settings) {
    Json sections = Json::object();
    for (const DosboxSetting& s : settings) {
        // Indexing creates a section at its first setting; when a section and key come twice, the
        // later value wins.
        sections[s.section][s.key] = s.value;
    }
    return sections;
}

}  // namespace tavrin
