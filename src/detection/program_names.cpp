/*
 * Classifies a DOS program by its file name alone, without opening the file. `program_kind`
 * lower-cases the name and runs its tests from extender through sound and set-up to helper; the
 * first match wins, and a name that matches none counts as a game.
 */
#include "detection/program_names.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"

namespace tavrin {

namespace {

template <size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 6> EXTENDER_NAMES = {"dos4gw", "dos4g", "dos32a", "pmodew", "cwsdpmi", "dos16m"};

// Sound drivers and the programs that set them up.
constexpr std::array<std::string_view, 9> SOUND_NAMES = {
    "setsnd", "setsound", "sndsetup", "soundset", "setblast", "midpak", "digpak", "sblaster", "sbconfig",
};

// Strips all trailing digits, so "lha255" gives "lha"; a stem of digits alone becomes empty.
std::string without_version(std::string stem) {
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) {
        stem.pop_back();
    }
    return stem;
}

}  // namespace

// Matching is case-sensitive against lower-case names, so the stem must arrive lower-cased, as
// `program_kind` passes it.
bool is_helper_stem(std::string stem) {
    // Slow-down tools (Mo'Slo and its kin), trainers and cracks start the
    // game's program themselves, as an extra.
    if (stem.starts_with("moslo") || contains(stem, "trainer") || contains(stem, "crack") || stem.ends_with("crk")) {
        return true;
    }
    return is_one_of(stem, HELPER_NAMES) || is_one_of(without_version(stem), HELPER_NAMES);
}

ProgramKind program_kind(const std::filesystem::path& program) {
    const std::string name = ascii_lower(program.filename().string());
    const std::string stem = ascii_lower(program.stem().string());
    // Only the exact stem counts here: "dos4gw2" falls through and ends as a Helper, once its
    // digit is stripped.
    if (is_one_of(stem, EXTENDER_NAMES)) {
        return ProgramKind::Extender;
    }
    // Must precede the set-up test, since "sndsetup" also contains "setup" and would be taken for
    // a plain set-up program.
    if (is_one_of(stem, SOUND_NAMES) || is_one_of(without_version(stem), SOUND_NAMES) || contains(stem, "sound") ||
        (contains(stem, "snd") && contains(stem, "set"))) {
        return ProgramKind::SoundSetUp;
    }
    if (std::any_of(SETUP_NAMES.begin(), SETUP_NAMES.end(), [&](std::string_view f) { return contains(name, f); })) {
        return ProgramKind::SetUp;
    }
    return is_helper_stem(stem) ? ProgramKind::Helper : ProgramKind::Game;
}

std::string_view program_kind_text(ProgramKind kind) {
    switch (kind) {
    case ProgramKind::Game:
        break;
    case ProgramKind::SetUp:
        return "a set-up program";
    case ProgramKind::SoundSetUp:
        return "a sound set-up program";
    case ProgramKind::Extender:
        return "a DOS extender";
    case ProgramKind::Helper:
        return "a helper program";
    }
    // Reached for Game, whose case breaks out of the switch.
    return {};
}

}  // namespace tavrin
