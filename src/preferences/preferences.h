#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/dosbox_flavor.h"

namespace tavrin {

// What the user chose for every game.
struct Preferences {
    // The DOSBox a game runs in when its entry does not say; none: DOSBox
    // Staging when it is there, else the DOSBox found.
    std::optional<DosboxFlavor> emulator;
    // The user's own DOSBox or DOSBox Staging program, looked at before any
    // other; empty for none.
    std::string own_dosbox;
    bool fullscreen = false;
    // The General MIDI SoundFont DOSBox Staging plays music with; empty: the
    // first of the usual ones installed.
    std::string soundfont;

    bool operator==(const Preferences&) const = default;
};

// The preferences file's text: a JSON object, two spaces per level, pure
// ASCII; members left at their default are not written.
std::string serialize_preferences(const Preferences& preferences);

// The preferences a file's text holds: members that are missing, or of a
// type or value Tavrin does not know, keep their default. Nothing when the
// text is not a JSON object.
std::optional<Preferences> parse_preferences(const std::string& text);

// The preferences of one user, kept in one file. A file that is missing
// gives the defaults; one that cannot be read gives them too and is kept:
// the next save first moves it aside, never over it.
class PreferencesStore {
public:
    explicit PreferencesStore(std::filesystem::path file);

    const Preferences& current() const { return preferences_; }
    const std::filesystem::path& file() const { return file_; }
    // The file was there but could not be read; a save will set it aside.
    bool unreadable() const { return unreadable_; }

    void load();
    // Writes the preferences whole, through a temporary file and a rename;
    // the system's text when that failed (the preferences then stay in use
    // for this run all the same).
    std::optional<std::string> save(const Preferences& preferences);

private:
    std::filesystem::path file_;
    Preferences preferences_;
    bool unreadable_ = false;
};

}  // namespace tavrin
