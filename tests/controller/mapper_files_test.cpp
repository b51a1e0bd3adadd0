/*
 * Tests the DOSBox mapper files made from a game's entry: the text built from its controller_map,
 * the file name taken from its id and the choice among bundled maps. A generated text is the
 * flavour's default bindings followed by the controller's lines; controller_lines checks the first
 * part and returns the second, while bindings_in splits a whole text into event and binding pairs.
 * The default bindings are compared with mapper files saved by each DOSBox and with SDL's
 * scancodes. Tests that write files do so in a TempDir of their own.
 */
#include "controller/mapper_files.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "controller/controller_tables.h"
#include "controller/mapper_defaults.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// getline drops the newline and gives no extra empty line after a final one. Empty text therefore
// gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The lines a map adds after the default bindings.
std::vector<std::string> controller_lines(const Json& map, DosboxFlavor flavor = DosboxFlavor::Classic) {
    const std::optional<std::string> text = controller_map_text(Json{{"id", "g"}, {"controller_map", map}}, flavor);
    if (!text) {
        return {};
    }
    const std::string& defaults = default_binding_lines(flavor);
    // The cut below only makes sense if the text starts with the defaults, so that is checked
    // first. A text shorter than the defaults makes the second substr throw, which also fails the
    // test.
    EXPECT_EQ(text->substr(0, defaults.size()), defaults);
    return lines_of(text->substr(defaults.size()));
}

// Adds the pairs in preset order, and the order test relies on Json keeping keys as inserted. A
// name that no preset has gives an empty object.
Json preset_map(std::string_view name) {
    Json map = Json::object();
    for (const GenrePreset& p : GENRE_PRESETS) {
        if (p.name == name) {
            for (const auto& [input, key] : p.pairs) {
                map[std::string(input)] = std::string(key);
            }
        }
    }
    return map;
}

// An expected line is the DOSBox event, then in quotes the stick, the kind of element, its number
// and, for an axis, the direction: "axis 0 0" is axis 0 towards negative, "axis 3 1" axis 3
// towards positive. A hat ends in a direction mask instead.
TEST(ControllerMapText, LinesFollowTheMapLeavingOutUnusablePairs) {
    struct Case {
        const char* what;
        Json map;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"map order, not table order",
         Json::parse(R"j({"ls_left":"key_left","btn_a":"key_lctrl","btn_dp_up":"key_w"})j"),
         {R"(key_left "stick_0 axis 0 0")", R"(key_lctrl "stick_0 button 0")", R"(key_w "stick_0 hat 0 1")"}},
        {"(none) and empty values left out",
         Json::parse(R"j({"btn_a":"(none)","btn_b":"","btn_x":"key_space"})j"),
         {R"(key_space "stick_0 button 2")"}},
        {"unknown inputs left out, unknown keys written as they are",
         Json::parse(R"j({"btn_guide":"key_a","rs_right":"key_kp_5"})j"),
         {R"(key_kp_5 "stick_0 axis 3 1")"}},
        {"escape and backspace under DOSBox's names",
         Json::parse(R"j({"btn_select":"key_escape","btn_start":"key_backspace"})j"),
         {R"(key_esc "stick_0 button 6")", R"(key_bspace "stick_0 button 7")"}},
        {"D-pad as hat numbers",
         Json::parse(R"j({"btn_dp_down":"key_s","btn_dp_left":"key_a","btn_dp_right":"key_d"})j"),
         {R"(key_s "stick_0 hat 0 4")", R"(key_a "stick_0 hat 0 8")", R"(key_d "stick_0 hat 0 2")"}},
        {"nothing usable", Json::parse(R"j({"btn_a":"(none)","btn_z":"key_a"})j"), {}},
        {"empty map", Json::object(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controller_lines(c.map), c.lines) << c.what;
    }
    // Asked directly, because controller_lines turns a missing text into an empty list and would
    // hide the difference.
    EXPECT_FALSE(controller_map_text(Json{{"id", "g"}}, DosboxFlavor::Classic));
}

TEST(ControllerMapText, PresetsGiveTheirLinesInPresetOrder) {
    const std::vector<std::string> fps = controller_lines(preset_map("FPS"));
    // The size is asserted before the elements are indexed. Entries 4 and 11 are both key_lctrl:
    // two inputs may share a key, and each still gets a line of its own.
    ASSERT_EQ(fps.size(), 16u);
    EXPECT_EQ(fps[0], R"(key_up "stick_0 axis 1 0")");
    EXPECT_EQ(fps[4], R"(key_lctrl "stick_0 button 0")");
    EXPECT_EQ(fps[11], R"(key_lctrl "stick_0 axis 5 1")");
    EXPECT_EQ(fps[15], R"(key_d "stick_0 hat 0 2")");
    const std::vector<std::string> platformer = controller_lines(preset_map("Platformer"), DosboxFlavor::Staging);
    ASSERT_EQ(platformer.size(), 12u);
    EXPECT_EQ(platformer[11], R"(key_esc "stick_0 button 6")");
    EXPECT_TRUE(controller_lines(preset_map("Custom")).empty());
}

// Each space becomes an underscore and parentheses vanish, without runs being merged: "a  (b)c)"
// keeps two underscores and becomes "a__bc". Letters outside ASCII pass through unchanged.
TEST(ControllerMapFile, NamesComeFromIds) {
    const std::pair<const char*, const char*> cases[] = {
        {"Doom (1993) Final", "Doom_1993_Final.map"},
        {"keen4", "keen4.map"},
        {"a  (b)c)", "a__bc.map"},
        {"Über Spiel", "Über_Spiel.map"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(controller_map_file_name(id), name) << id;
    }
}

TEST(ControllerMapFile, WrittenOnlyForAUsableMap) {
    TempDir dir;
    const fs::path maps = dir / "controller_maps";
    Json entry{{"id", "Doom (1993) Final"}};
    EXPECT_FALSE(prepare_controller_map(entry, maps, DosboxFlavor::Classic));
    entry["controller_map"] = Json::object();
    EXPECT_FALSE(prepare_controller_map(entry, maps, DosboxFlavor::Classic));
    EXPECT_FALSE(fs::exists(maps)) << "no folder for an absent or empty map";

    // This map has pairs, so it gets past the check for an empty one and the folder is made. None
    // of the pairs is usable, so no file follows.
    entry["controller_map"] = Json{{"btn_a", "(none)"}, {"btn_b", ""}};
    EXPECT_FALSE(prepare_controller_map(entry, maps, DosboxFlavor::Classic));
    EXPECT_TRUE(fs::is_directory(maps));
    EXPECT_TRUE(fs::is_empty(maps));

    entry["controller_map"] = preset_map("FPS");
    const std::optional<fs::path> file = prepare_controller_map(entry, maps, DosboxFlavor::Staging);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, maps / "Doom_1993_Final.map");
    // The flavours number their keys differently, so a file written for the wrong one would not
    // match this text.
    EXPECT_EQ(read_file(*file), *controller_map_text(entry, DosboxFlavor::Staging));

    // Joined to maps, this id would put the file one level up, at escape.map in dir. It must give
    // no path, and nothing may appear there.
    entry["id"] = "../escape";
    EXPECT_FALSE(prepare_controller_map(entry, maps, DosboxFlavor::Staging));
    EXPECT_FALSE(fs::exists(dir / "escape.map"));
}

// The exact name first, then the longest name the id holds; a choice whose
// file is missing falls through to the next, in any of the folders.
TEST(BundledMaps, ExactThenLongestNameWhoseFileExists) {
    TempDir dir;
    const fs::path first = dir / "first";
    const fs::path second = dir / "second";
    for (const char* name : {"descent", "descent2", "lba", "lba2", "doom2", "blood"}) {
        write_file(second / "xbox" / (std::string(name) + ".map"));
    }
    // lba.map now exists in both folders, and the "lba" case expects the one from the folder
    // listed first.
    write_file(first / "xbox" / "lba.map");
    const struct {
        const char* id;
        const char* file;  // relative to its folder; empty for none
        const fs::path* folder;
    } cases[] = {
        {"descent", "xbox/descent.map", &second},
        {"descent2", "xbox/descent2.map", &second},
        {"Descent2_DOS", "xbox/descent2.map", &second},
        {"lba2", "xbox/lba2.map", &second},
        {"lba", "xbox/lba.map", &first},
        {"Doom2_DOS_Win", "xbox/doom2.map", &second},
        {"doom_dos_win", "", nullptr},  // its file is missing
        {"keen4", "", nullptr},
    };
    // The name outranks the folder: "lba2" is found in second although first holds lba.map, so all
    // folders are tried for one name before the next name is. "Descent2_DOS" shows that case does
    // not matter and that descent2 wins over the shorter descent, which the id also holds.
    for (const auto& c : cases) {
        const std::optional<fs::path> found = get_bundled_map(Json{{"id", c.id}}, {first, second});
        if (c.folder == nullptr) {
            EXPECT_FALSE(found) << c.id;
        } else {
            EXPECT_EQ(found, *c.folder / c.file) << c.id;
        }
    }
    // The choices depend on the id alone, not on which files exist. They go by length, not by
    // place in the id: descent2 has 8 letters, descent 7, lba2 4 and lba 3, though lba2 comes
    // first in the id.
    EXPECT_EQ(bundled_map_choices("lba2_descent2"),
              (std::vector<std::string_view>{"xbox/descent2.map", "xbox/descent.map", "xbox/lba2.map", "xbox/lba.map"}));
    // Done after the cases above, which need this file.
    fs::remove(second / "xbox" / "descent2.map");
    EXPECT_EQ(get_bundled_map(Json{{"id", "descent2"}}, {first, second}), second / "xbox" / "descent.map")
        << "a missing file falls through to the next name";
}

TEST(DefaultBindings, EveryKeyChoiceAndTheHotkeysAreBoundInBothFlavours) {
    for (const DosboxFlavor flavor : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
        std::set<std::string_view> events;
        std::set<std::pair<int, int>> keys;
        for (const DefaultBinding& b : default_bindings(flavor)) {
            events.insert(b.event);
            // Two keys or hotkeys on the same key and modifiers would fire together. The modifiers
            // are part of the pair, so a key alone and the same key with Ctrl do not clash. Other
            // events, such as mod_1, are only recorded, since they may share a key with these.
            if (b.event.starts_with("key_") || b.event.starts_with("hand_")) {
                EXPECT_TRUE(keys.insert({b.key, b.mods}).second) << flavor_name(flavor) << " " << b.event;
            }
        }
        for (const std::string_view key : DOSBOX_KEYS) {
            // NO_KEY stands for leaving an input unbound, so it has no event to look for.
            if (key != NO_KEY) {
                EXPECT_TRUE(events.contains(dosbox_event_name(key))) << flavor_name(flavor) << " " << key;
            }
        }
        for (const char* event : {"mod_1", "mod_2", "hand_swapimg", "hand_shutdown", "hand_mapper"}) {
            EXPECT_TRUE(events.contains(event)) << flavor_name(flavor) << " " << event;
        }
    }
    // The same hotkey has a different number in each flavour: F4 is 285 among SDL 1.2's key
    // symbols, which classic DOSBox writes, and 61 among SDL 2's scancodes. mod1 is Ctrl in both.
    const std::string classic = default_binding_lines(DosboxFlavor::Classic);
    EXPECT_NE(classic.find("hand_swapimg \"key 285 mod1\"\n"), std::string::npos) << "Ctrl+F4";
    EXPECT_NE(classic.find("hand_shutdown \"key 290 mod1\"\n"), std::string::npos) << "Ctrl+F9";
    const std::string staging = default_binding_lines(DosboxFlavor::Staging);
    EXPECT_NE(staging.find("hand_swapimg \"key 61 mod1\"\n"), std::string::npos) << "Ctrl+F4";
}

// Each binding of a mapper file's text, and the events it names without one.
struct SavedBindings {
    // Pairs rather than a map by event, because one event may have several bindings, each kept as
    // an entry of its own.
    std::set<std::pair<std::string, std::string>> bound;
    std::set<std::string> unbound;
};

SavedBindings bindings_in(const std::string& text) {
    SavedBindings saved;
    for (const std::string& line : lines_of(text)) {
        std::istringstream in(line);
        std::string event;
        in >> event;
        bool any = false;
        // The outer getline skips to an opening quote and the inner one reads up to the closing
        // quote. The line hand_swapimg "key 285 mod1" gives the event hand_swapimg and the binding
        // key 285 mod1; further quoted texts on the line are added the same way. After the last
        // quote nothing is left to read, and the loop ends.
        for (std::string rest; std::getline(in, rest, '"');) {
            if (std::getline(in, rest, '"')) {
                saved.bound.emplace(event, rest);
                any = true;
            }
        }
        if (!any) {
            saved.unbound.insert(event);
        }
    }
    return saved;
}

// What each DOSBox's own mapper saved, started with a fresh configuration and
// no pad connected, Ctrl+F1 and Save: every default binding but the pad's,
// whose events it then leaves unbound.
TEST(DefaultBindings, AreEachDosboxsOwnWithThePadEventsBound) {
    const std::pair<DosboxFlavor, const char*> saved_by[] = {
        {DosboxFlavor::Classic, "mapper-0.74-3.map"},
        {DosboxFlavor::Staging, "mapper-sdl2-0.82.2.map"},
    };
    for (const auto& [flavor, file] : saved_by) {
        const SavedBindings real =
            bindings_in(read_file(fs::path(TAVRIN_SOURCE_DIR) / "tests" / "controller" / "dosbox_defaults" / file));
        const SavedBindings ours = bindings_in(default_binding_lines(flavor));
        EXPECT_TRUE(ours.unbound.empty());
        // Events are split by their first letter: those starting with j belong to the pad, and the
        // rest, hotkeys and modifiers included, count as keyboard.
        std::set<std::pair<std::string, std::string>> keyboard, joystick;
        for (const auto& binding : ours.bound) {
            (binding.first.starts_with("j") ? joystick : keyboard).insert(binding);
        }
        // Set equality works both ways, so an extra binding fails just as a missing one does.
        EXPECT_EQ(keyboard, real.bound) << file;
        std::set<std::string> pad_events;
        for (const std::string& event : real.unbound) {
            if (event.starts_with("j")) {
                pad_events.insert(event);
            }
        }
        // Only names can be compared here, as the saved file has no binding text for these events.
        // The texts themselves are sampled further down.
        std::set<std::string> bound_pad_events;
        for (const auto& [event, binding] : joystick) {
            bound_pad_events.insert(event);
        }
        EXPECT_EQ(bound_pad_events, pad_events) << file;
        // Counts pairs, not names, so an event bound twice shows up here although bound_pad_events
        // would hold it once.
        EXPECT_EQ(joystick.size(), 24u);
        // An axis event ends in - or +, written as direction 0 or 1. A hat event ends in a
        // direction counted from 0 to 3, while the binding takes a mask with that bit set:
        // jhat_0_0_3 becomes 1 << 3, which is 8.
        for (const std::pair<std::string, std::string>& binding :
             {std::pair<std::string, std::string>{"jbutton_0_0", "stick_0 button 0"},
              {"jbutton_0_5", "stick_0 button 5"},
              {"jbutton_1_1", "stick_1 button 1"},
              {"jaxis_0_0-", "stick_0 axis 0 0"},
              {"jaxis_0_3+", "stick_0 axis 3 1"},
              {"jaxis_1_1-", "stick_1 axis 1 0"},
              {"jhat_0_0_0", "stick_0 hat 0 1"},
              {"jhat_0_0_1", "stick_0 hat 0 2"},
              {"jhat_0_0_2", "stick_0 hat 0 4"},
              {"jhat_0_0_3", "stick_0 hat 0 8"}}) {
            EXPECT_TRUE(joystick.contains(binding)) << file << " " << binding.first;
        }
    }
    // Staging's hotkeys beyond classic DOSBox's: screenshots, recordings,
    // mute and the shader reload.
    const SavedBindings staging = bindings_in(default_binding_lines(DosboxFlavor::Staging));
    // One key can serve two hotkeys, told apart by modifiers alone: key 62 is hand_scrshot with
    // mod1 and hand_rendshot with mod2. The whole text is therefore compared, not just the key.
    for (const std::pair<std::string, std::string>& hotkey :
         {std::pair<std::string, std::string>{"hand_scrshot", "key 62 mod1"},
          {"hand_rendshot", "key 62 mod2"},
          {"hand_recwave", "key 63 mod1"},
          {"hand_caprawmidi", "key 63 mod1 mod2"},
          {"hand_video", "key 64 mod1"},
          {"hand_mute", "key 65 mod1"},
          {"hand_reloadshad", "key 59 mod1"}}) {
        EXPECT_TRUE(staging.bound.contains(hotkey)) << hotkey.first;
    }
}

// Staging names keys by SDL 2 scancodes: the table agrees with SDL's own.
TEST(DefaultBindings, StagingKeysAreSdl2Scancodes) {
    // Runs are sampled at their ends, so a shifted or misordered run shows. SDL puts 0 after 9:
    // SDL_SCANCODE_1 is 30 and SDL_SCANCODE_0 is 39, and the keypad digits follow the same order.
    const std::pair<const char*, int> checks[] = {
        {"key_a", SDL_SCANCODE_A},
        {"key_z", SDL_SCANCODE_Z},
        {"key_1", SDL_SCANCODE_1},
        {"key_0", SDL_SCANCODE_0},
        {"key_f1", SDL_SCANCODE_F1},
        {"key_f12", SDL_SCANCODE_F12},
        {"key_esc", SDL_SCANCODE_ESCAPE},
        {"key_bspace", SDL_SCANCODE_BACKSPACE},
        {"key_enter", SDL_SCANCODE_RETURN},
        {"key_tab", SDL_SCANCODE_TAB},
        {"key_space", SDL_SCANCODE_SPACE},
        {"key_minus", SDL_SCANCODE_MINUS},
        {"key_comma", SDL_SCANCODE_COMMA},
        {"key_period", SDL_SCANCODE_PERIOD},
        {"key_slash", SDL_SCANCODE_SLASH},
        {"key_up", SDL_SCANCODE_UP},
        {"key_down", SDL_SCANCODE_DOWN},
        {"key_left", SDL_SCANCODE_LEFT},
        {"key_right", SDL_SCANCODE_RIGHT},
        {"key_lctrl", SDL_SCANCODE_LCTRL},
        {"key_rctrl", SDL_SCANCODE_RCTRL},
        {"key_lalt", SDL_SCANCODE_LALT},
        {"key_ralt", SDL_SCANCODE_RALT},
        {"key_lshift", SDL_SCANCODE_LSHIFT},
        {"key_rshift", SDL_SCANCODE_RSHIFT},
        {"key_kp_0", SDL_SCANCODE_KP_0},
        {"key_kp_9", SDL_SCANCODE_KP_9},
        {"key_numlock", SDL_SCANCODE_NUMLOCKCLEAR},
        {"key_kp_enter", SDL_SCANCODE_KP_ENTER},
        {"key_pause", SDL_SCANCODE_PAUSE},
        {"key_quote", SDL_SCANCODE_APOSTROPHE},
        {"key_grave", SDL_SCANCODE_GRAVE},
        {"key_oem102", SDL_SCANCODE_NONUSBACKSLASH},
        {"key_abnt1", SDL_SCANCODE_INTERNATIONAL1},
    };
    for (const auto& [event, scancode] : checks) {
        // Without this flag an event missing from the table would pass, since the inner loop would
        // compare nothing. That loop has no break, so every binding of the event must have the
        // expected scancode.
        bool found = false;
        for (const DefaultBinding& b : default_bindings(DosboxFlavor::Staging)) {
            if (b.event == event) {
                EXPECT_EQ(b.key, scancode) << event;
                found = true;
            }
        }
        EXPECT_TRUE(found) << event;
    }
}

}  // namespace
}  // namespace tavrin
