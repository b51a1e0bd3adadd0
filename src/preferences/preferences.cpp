/*
 * Turns the user's preferences into JSON text and back, and keeps them in one file for the run. A
 * load resets the state before it reads, so whatever goes wrong leaves the defaults, and a flag
 * remembers that a file was there but gave nothing. A save looks at that flag to decide whether
 * the old file must be moved away before the new text is written.
 */
#include "preferences/preferences.h"

#include <system_error>

#include "common/file_text.h"
#include "common/json_writer.h"
#include "library/library_file.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// A preferences file is a few lines; anything much larger is not one.
constexpr std::uintmax_t MAX_PREFERENCES_BYTES = 1 << 16;

}  // namespace

std::string serialize_preferences(const Preferences& preferences) {
    Json doc = Json::object();
    if (preferences.emulator) {
        doc["emulator"] = std::string(flavor_name(*preferences.emulator));
    }
    if (!preferences.own_dosbox.empty()) {
        doc["own_dosbox"] = preferences.own_dosbox;
    }
    if (preferences.fullscreen) {
        doc["fullscreen"] = true;
    }
    if (!preferences.soundfont.empty()) {
        doc["soundfont"] = preferences.soundfont;
    }
    std::string text;
    append_pretty_json(text, doc);
    return text + "\n";
}

std::optional<Preferences> parse_preferences(const std::string& text) {
    // Read as the library is, so a path in any bytes comes back as it was.
    const std::optional<Library> read = parse_library("[" + text + "]");
    // The brackets make the text a library that must hold one entry: an empty text would give none
    // and "{}, {}" two, and both are refused.
    if (!read || read->size() != 1) {
        return std::nullopt;
    }
    const Json& doc = *read->front();
    Preferences preferences;
    DosboxFlavor flavor{};
    if (const std::string* emulator = entry_string_in_place(doc, "emulator"); emulator && parse_flavor(*emulator, flavor)) {
        preferences.emulator = flavor;
    }
    preferences.own_dosbox = entry_string(doc, "own_dosbox");
    preferences.fullscreen = entry_bool(doc, "fullscreen", false);
    preferences.soundfont = entry_string(doc, "soundfont");
    return preferences;
}

PreferencesStore::PreferencesStore(fs::path file) : file_(std::move(file)) {}

void PreferencesStore::load() {
    preferences_ = {};
    unreadable_ = false;
    // A save cut short left its temporary file beside the preferences.
    remove_abandoned_saves(file_);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing counts as a file
    // that is there and ends up unreadable.
    if (!fs::exists(fs::symlink_status(file_, ec))) {
        return;
    }
    std::optional<Preferences> read;
    // On failure file_size returns the largest value of its type, so the size test then fails too
    // and nothing is read.
    if (fs::is_regular_file(fs::status(file_, ec)) && fs::file_size(file_, ec) <= MAX_PREFERENCES_BYTES) {
        if (const std::optional<FileText> text = FileText::load(file_)) {
            read = parse_preferences(std::string(text->view()));
        }
    }
    if (read) {
        preferences_ = std::move(*read);
    } else {
        unreadable_ = true;
    }
}

std::optional<std::string> PreferencesStore::save(const Preferences& preferences) {
    preferences_ = preferences;
    std::error_code error;
    if (unreadable_) {
        // When the move fails, the write below is skipped and the flag stays set, so the next save
        // tries the move again.
        error = set_aside_unreadable_file(file_);
        if (!error) {
            unreadable_ = false;
        }
    }
    if (!error) {
        error = write_file_atomically(file_, serialize_preferences(preferences));
    }
    if (error) {
        return error.message();
    }
    return std::nullopt;
}

}  // namespace tavrin
