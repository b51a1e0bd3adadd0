/*
 * Two fixed tables pair DOSBox mapper events with key codes, one per flavor, and the code below
 * serves them in two forms. default_bindings gives a view of the raw table, and
 * default_binding_lines gives the same rows as mapper file text, which lines_of builds once and
 * keeps. The two tables use different key numberings, so a code from one means another key in the
 * other: F1 is 282 in CLASSIC and 58 in STAGING. controller_map_text in mapper_files.cpp puts the
 * text in front of a game's own controller lines.
 */
#include "controller/mapper_defaults.h"

#include <array>

namespace tavrin {

namespace {

// These are bits, not numbers in a row, so a hotkey can join them with |: CTRL | ALT is 3. They
// must stay equal to the bits that lines_of tests, where 1 becomes mod1 and 2 becomes mod2. Those
// words match the mod_1 and mod_2 rows of the tables, which bind the two Ctrl keys and the two Alt
// keys.
constexpr int CTRL = 1;
constexpr int ALT = 2;

// Classic DOSBox 0.74 (sdl_mapper.cpp's DefaultKeys and the handlers its
// subsystems add), keys as SDL 1.2 key symbols.
constexpr DefaultBinding CLASSIC[] = {
    {"key_f1", 282}, {"key_f2", 283}, {"key_f3", 284}, {"key_f4", 285},
    {"key_f5", 286}, {"key_f6", 287}, {"key_f7", 288}, {"key_f8", 289},
    {"key_f9", 290}, {"key_f10", 291}, {"key_f11", 292}, {"key_f12", 293},
    {"key_1", '1'}, {"key_2", '2'}, {"key_3", '3'}, {"key_4", '4'}, {"key_5", '5'},
    {"key_6", '6'}, {"key_7", '7'}, {"key_8", '8'}, {"key_9", '9'}, {"key_0", '0'},
    {"key_a", 'a'}, {"key_b", 'b'}, {"key_c", 'c'}, {"key_d", 'd'}, {"key_e", 'e'},
    {"key_f", 'f'}, {"key_g", 'g'}, {"key_h", 'h'}, {"key_i", 'i'}, {"key_j", 'j'},
    {"key_k", 'k'}, {"key_l", 'l'}, {"key_m", 'm'}, {"key_n", 'n'}, {"key_o", 'o'},
    {"key_p", 'p'}, {"key_q", 'q'}, {"key_r", 'r'}, {"key_s", 's'}, {"key_t", 't'},
    {"key_u", 'u'}, {"key_v", 'v'}, {"key_w", 'w'}, {"key_x", 'x'}, {"key_y", 'y'},
    {"key_z", 'z'},
    {"key_space", 32}, {"key_esc", 27}, {"key_equals", 61}, {"key_grave", 96},
    {"key_tab", 9}, {"key_enter", 13}, {"key_bspace", 8}, {"key_lbracket", 91},
    {"key_rbracket", 93}, {"key_minus", 45}, {"key_capslock", 301}, {"key_semicolon", 59},
    {"key_quote", 39}, {"key_backslash", 92}, {"key_lshift", 304}, {"key_rshift", 303},
    {"key_lalt", 308}, {"key_ralt", 307}, {"key_lctrl", 306}, {"key_rctrl", 305},
    {"key_comma", 44}, {"key_period", 46}, {"key_slash", 47}, {"key_printscreen", 316},
    {"key_scrolllock", 302}, {"key_pause", 19}, {"key_pagedown", 281}, {"key_pageup", 280},
    {"key_insert", 277}, {"key_home", 278}, {"key_delete", 127}, {"key_end", 279},
    {"key_up", 273}, {"key_left", 276}, {"key_down", 274}, {"key_right", 275},
    {"key_kp_0", 256}, {"key_kp_1", 257}, {"key_kp_2", 258}, {"key_kp_3", 259},
    {"key_kp_4", 260}, {"key_kp_5", 261}, {"key_kp_6", 262}, {"key_kp_7", 263},
    {"key_kp_8", 264}, {"key_kp_9", 265}, {"key_numlock", 300},
    {"key_kp_divide", 267}, {"key_kp_multiply", 268}, {"key_kp_minus", 269},
    {"key_kp_plus", 270}, {"key_kp_period", 266}, {"key_kp_enter", 271},
    {"key_lessthan", 60},
    {"mod_1", 305}, {"mod_1", 306}, {"mod_2", 307}, {"mod_2", 308},
    {"hand_mapper", 282, CTRL}, {"hand_shutdown", 290, CTRL}, {"hand_capmouse", 291, CTRL},
    {"hand_fullscr", 13, ALT}, {"hand_pause", 19, ALT}, {"hand_swapimg", 285, CTRL},
    {"hand_cycledown", 292, CTRL}, {"hand_cycleup", 293, CTRL}, {"hand_speedlock", 293, ALT},
    {"hand_decfskip", 288, CTRL}, {"hand_incfskip", 289, CTRL}, {"hand_scrshot", 286, CTRL},
    {"hand_video", 286, CTRL | ALT}, {"hand_recwave", 287, CTRL}, {"hand_caprawopl", 288, CTRL | ALT},
    {"hand_caprawmidi", 289, CTRL | ALT},
};

// DOSBox Staging (its sdl_mapper.cpp DefaultKeys and handlers), keys as SDL 2
// scancodes.
constexpr DefaultBinding STAGING[] = {
    {"key_f1", 58}, {"key_f2", 59}, {"key_f3", 60}, {"key_f4", 61},
    {"key_f5", 62}, {"key_f6", 63}, {"key_f7", 64}, {"key_f8", 65},
    {"key_f9", 66}, {"key_f10", 67}, {"key_f11", 68}, {"key_f12", 69},
    {"key_1", 30}, {"key_2", 31}, {"key_3", 32}, {"key_4", 33}, {"key_5", 34},
    {"key_6", 35}, {"key_7", 36}, {"key_8", 37}, {"key_9", 38}, {"key_0", 39},
    {"key_a", 4}, {"key_b", 5}, {"key_c", 6}, {"key_d", 7}, {"key_e", 8},
    {"key_f", 9}, {"key_g", 10}, {"key_h", 11}, {"key_i", 12}, {"key_j", 13},
    {"key_k", 14}, {"key_l", 15}, {"key_m", 16}, {"key_n", 17}, {"key_o", 18},
    {"key_p", 19}, {"key_q", 20}, {"key_r", 21}, {"key_s", 22}, {"key_t", 23},
    {"key_u", 24}, {"key_v", 25}, {"key_w", 26}, {"key_x", 27}, {"key_y", 28},
    {"key_z", 29},
    {"key_space", 44}, {"key_esc", 41}, {"key_equals", 46}, {"key_grave", 53},
    {"key_tab", 43}, {"key_enter", 40}, {"key_bspace", 42}, {"key_lbracket", 47},
    {"key_rbracket", 48}, {"key_minus", 45}, {"key_capslock", 57}, {"key_semicolon", 51},
    {"key_quote", 52}, {"key_backslash", 49}, {"key_lshift", 225}, {"key_rshift", 229},
    {"key_lalt", 226}, {"key_ralt", 230}, {"key_lctrl", 224}, {"key_rctrl", 228},
    {"key_lgui", 227}, {"key_rgui", 231},
    {"key_comma", 54}, {"key_period", 55}, {"key_slash", 56}, {"key_printscreen", 70},
    {"key_scrolllock", 71}, {"key_pause", 72}, {"key_pagedown", 78}, {"key_pageup", 75},
    {"key_insert", 73}, {"key_home", 74}, {"key_delete", 76}, {"key_end", 77},
    {"key_up", 82}, {"key_left", 80}, {"key_down", 81}, {"key_right", 79},
    {"key_kp_1", 89}, {"key_kp_2", 90}, {"key_kp_3", 91}, {"key_kp_4", 92},
    {"key_kp_5", 93}, {"key_kp_6", 94}, {"key_kp_7", 95}, {"key_kp_8", 96},
    {"key_kp_9", 97}, {"key_kp_0", 98}, {"key_numlock", 83},
    {"key_kp_divide", 84}, {"key_kp_multiply", 85}, {"key_kp_minus", 86},
    {"key_kp_plus", 87}, {"key_kp_period", 99}, {"key_kp_enter", 88},
    {"key_oem102", 100}, {"key_abnt1", 135},
    {"mod_1", 228}, {"mod_1", 224}, {"mod_2", 230}, {"mod_2", 226}, {"mod_3", 231}, {"mod_3", 227},
    {"hand_mapper", 58, CTRL}, {"hand_shutdown", 66, CTRL}, {"hand_fullscr", 40, ALT},
    {"hand_restart", 74, CTRL | ALT}, {"hand_capmouse", 67, CTRL}, {"hand_pause", 72, ALT},
    {"hand_swapimg", 61, CTRL}, {"hand_cycledown", 68, CTRL}, {"hand_cycleup", 69, CTRL},
    {"hand_speedlock", 69, ALT},
};

// Writes one line per row, in table order and without merging rows that share an event. The mod_1
// event therefore gets two lines, one for each Ctrl key, and either key can act as the modifier.
// An empty span gives an empty text.
std::string lines_of(std::span<const DefaultBinding> bindings) {
    std::string text;
    for (const DefaultBinding& b : bindings) {
        // The key is stored as an int, so a row written with a character comes out as its number:
        // {"key_1", '1'} starts the line key_1 "key 49. The quote opened here stays open for the
        // modifier words.
        text.append(b.event).append(" \"key ").append(std::to_string(b.key));
        // Each set bit adds its word, lowest bit first. For hand_video in CLASSIC, mods is 3, so
        // bits 1 and 2 match, bit 4 does not, and the line reads hand_video "key 286 mod1 mod2". A
        // row that leaves mods at 0 adds no word.
        for (const auto& [bit, word] : {std::pair{1, " mod1"}, std::pair{2, " mod2"}, std::pair{4, " mod3"}}) {
            if (b.mods & bit) {
                text.append(word);
            }
        }
        // The last line needs its line feed as well, because controller_map_text joins further
        // lines straight onto this text.
        text.append("\"\n");
    }
    return text;
}

}  // namespace

// The span points at a constexpr table with static storage, so it stays valid for the whole run
// and nothing is copied. Any flavor other than Staging gets the classic table.
std::span<const DefaultBinding> default_bindings(DosboxFlavor flavor) {
    if (flavor == DosboxFlavor::Staging) {
        return STAGING;
    }
    return CLASSIC;
}

// The first call builds both texts, whichever flavor it asks for, and later calls only choose
// between them. The language makes the initialization of these statics thread-safe. The reference
// stays valid until the program's statics are destroyed, so a caller that wants to add lines must
// make its own string, as controller_map_text does with +.
const std::string& default_binding_lines(DosboxFlavor flavor) {
    static const std::string classic = lines_of(CLASSIC);
    static const std::string staging = lines_of(STAGING);
    return flavor == DosboxFlavor::Staging ? staging : classic;
}

}  // namespace tavrin
