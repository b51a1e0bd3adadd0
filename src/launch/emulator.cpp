/*
 * Finds the DOSBox programs on this computer and picks the one a game runs in. find_emulators
 * lists them in order of preference, emulator_candidates puts the user's own program in front, and
 * choose_emulator takes one by the family that wanted_emulator worked out. The order of the list
 * matters throughout, because ties go to the earlier entry.
 */
#include "launch/emulator.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/process.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// All plain names come before all ".exe" forms: names a and b give a, b, a.exe, b.exe. This order
// is also the order of the search on PATH and of the names in the message.
std::vector<std::string> path_names() {
    std::vector<std::string> names(std::begin(DOSBOX_BINS), std::end(DOSBOX_BINS));
    for (const char* bin : DOSBOX_BINS) {
        names.push_back(std::string(bin) + ".exe");
    }
    return names;
}

}  // namespace

std::vector<EmulatorLocation> find_emulators(const Paths& paths) {
    std::vector<EmulatorLocation> found;
    std::error_code ec;
    if (fs::exists(paths.DOSBOX_WIN_PATH, ec)) {
        found.push_back({paths.DOSBOX_WIN_PATH.string(), {}});
    }
    if (fs::exists(paths.DOSBOX_LINUX_PATH, ec)) {
        // An unpacked archive may have lost the execute bits. When they cannot
        // be added (another owner, a read-only disc) the start goes on: the
        // launch then fails quietly, as for any emulator that will not start.
        fs::permissions(paths.DOSBOX_LINUX_PATH,
                        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
        found.push_back({paths.DOSBOX_LINUX_PATH.string(), {}});
    }
    // A program reached under two names or through two PATH folders counts once.
    std::vector<fs::path> seen;
    for (const std::string& name : path_names()) {
        const std::vector<fs::path> on_path = find_all_on_path(name);
        for (size_t i = 0; i < on_path.size(); ++i) {
            const fs::path real = fs::weakly_canonical(on_path[i], ec);
            // When the first hit of a name is skipped here, a later one still has an index above 0
            // and is stored by its full path, so the bare name is not used for a program PATH
            // would not start.
            if (std::find(seen.begin(), seen.end(), real) != seen.end()) {
                continue;
            }
            seen.push_back(real);
            // The bare name is kept: PATH resolves it again when the game starts.
            found.push_back({i == 0 ? name : on_path[i].string(), {}});
        }
    }
    return found;
}

std::optional<EmulatorLocation> find_dosbox(const Paths& paths) {
    std::vector<EmulatorLocation> found = find_emulators(paths);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

std::vector<EmulatorLocation> emulator_candidates(const std::string& own_program,
                                                  const std::vector<EmulatorLocation>& found) {
    std::vector<EmulatorLocation> candidates;
    std::error_code ec;
    // A path that is missing, is a folder or cannot be examined is left out silently, and the
    // candidates are then just those found.
    if (!own_program.empty() && fs::is_regular_file(own_program, ec)) {
        candidates.push_back({own_program, {}});
    }
    candidates.insert(candidates.end(), found.begin(), found.end());
    return candidates;
}

std::string emulator_places(const Paths& paths, const std::string& own_program) {
    std::string places;
    if (!own_program.empty()) {
        places += own_program + " (your own, from Preferences), ";
    }
    places += paths.DOSBOX_LINUX_PATH.string() + ", and ";
    const std::vector<std::string> names = path_names();
    for (size_t i = 0; i < names.size(); ++i) {
        places += (i == 0 ? "" : ", ") + names[i];
    }
    return places + " on the search path (PATH)";
}

std::optional<EmulatorLocation> choose_emulator(const std::vector<EmulatorLocation>& candidates,
                                                std::optional<DosboxFlavor> wanted,
                                                const std::function<DosboxFlavor(const EmulatorLocation&)>& flavor_of,
                                                bool first_is_own) {
    // Decided before flavor_of is called, so the user's own program is taken whatever its family,
    // without being asked for it.
    if (!wanted && first_is_own && !candidates.empty()) {
        return candidates.front();
    }
    const DosboxFlavor family = wanted.value_or(DosboxFlavor::Staging);
    for (const EmulatorLocation& candidate : candidates) {
        if (flavor_of(candidate) == family) {
            return candidate;
        }
    }
    // Only a game with no wish falls back to another family. With a classic DOSBox as the sole
    // candidate, no wish gives that one, while a wish for Staging gives nothing.
    if (!wanted && !candidates.empty()) {
        return candidates.front();
    }
    return std::nullopt;
}

std::optional<DosboxFlavor> wanted_emulator(const std::string* field, std::optional<DosboxFlavor> preference) {
    DosboxFlavor flavor{};
    // A missing field and a text that parse_flavor rejects are treated alike: both leave the
    // choice to the preference.
    if (field && parse_flavor(*field, flavor)) {
        return flavor;
    }
    return preference;
}

}  // namespace tavrin
