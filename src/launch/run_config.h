#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dosbox_flavor.h"
#include "common/dosbox_setting.h"
#include "common/held_file.h"
#include "library/entry.h"

namespace tavrin {

// The cycles text as DOSBox's own "cycles=" setting, read alike by classic
// DOSBox and Staging: the text without the white space around it, when it is
// one of the forms both read the same way; nothing otherwise. The forms, with
// words in lower case and parts apart by blanks:
//   N                        fixed cycles
//   fixed N
//   max [P%] [limit N]       as many as the host allows, P percent of that, at most N
//   auto [N] [max] [P%] [limit N]   N in real mode, max (P%, limit N) in protected mode
// N is a whole number from 1 to 2000000 and P from 1 to 100; after a keyword
// the parts come in any order, each at most once.
std::optional<std::string> dosbox_cycles_setting(std::string_view cycles_text);

// Classic DOSBox refuses a memory size above 63 MB and starts with its
// default instead: a run gives it at most this.
inline constexpr int CLASSIC_MAX_MEMSIZE = 63;

// What a run adds to the game's own: the user's preferences, and where its
// captures go.
struct RunOptions {
    bool fullscreen = false;
    // A General MIDI SoundFont for Staging's FluidSynth; none leaves MIDI as
    // the game's settings have it.
    std::optional<std::filesystem::path> soundfont = std::nullopt;
    // The folder DOSBox writes screenshots and other captures to; none
    // leaves it to DOSBox.
    std::optional<std::filesystem::path> captures_folder = std::nullopt;
};

// Debian's General MIDI SoundFonts, in the order a run takes the first one
// installed: the system's own choice among those installed
// (fluid-soundfont-gm's when it is there), then each package's file.
inline const std::vector<std::filesystem::path> DEBIAN_SOUNDFONTS = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// The SoundFont a run plays General MIDI with: `chosen` when it names a
// file, else the first of `usual` that is one; nothing when there is none.
std::optional<std::filesystem::path> find_soundfont(const std::string& chosen,
                                                    const std::vector<std::filesystem::path>& usual);

// A setting of the game that the run's configuration leaves out, and why.
struct LeftOutSetting {
    DosboxSetting setting;
    std::string why;
};

struct RunConf {
    std::string text;
    std::vector<LeftOutSetting> left_out;
};

// The configuration file of one run, read by DOSBox after the shipped
// dosbox.conf: what DOSBox takes only from a configuration (memory size, XMS,
// EMS, cycles), the run's mapper file and the folder its screenshots and
// other captures go to, and the game's own settings
// ("dosbox_settings") that the emulator knows, under its own names. The
// entry's own fields win over its settings; full screen and the SoundFont of
// `options` over both. Staging plays General MIDI through FluidSynth with the
// SoundFont unless the game's settings choose another MIDI device.
RunConf compose_run_conf(const Json& entry, DosboxFlavor flavor,
                         const std::optional<std::filesystem::path>& mapper_file, const RunOptions& options = {});

inline std::string run_conf_text(const Json& entry, DosboxFlavor flavor,
                                 const std::optional<std::filesystem::path>& mapper_file,
                                 const RunOptions& options = {}) {
    return compose_run_conf(entry, flavor, mapper_file, options).text;
}

// The launch command with "-conf RUN_CONF" right after the shipped
// configuration's "-conf" pair.
std::vector<std::string> with_run_conf(std::vector<std::string> cmd, const std::filesystem::path& run_conf);

// A new file holding one run's configuration, in `folder` (made when
// missing), removed when this goes out of scope, whatever way the run ended;
// one left behind by a program that was killed is removed at its next start.
// Empty path when it could not be written.
class RunConfFile {
public:
    RunConfFile(const std::filesystem::path& folder, const std::string& text);

    const std::filesystem::path& path() const { return file_.path(); }

private:
    HeldFile file_;
};

// The discs of one run as DOSBox mounts them: a CUE sheet DOSBox would not
// mount as it stands (cue_sheet_for_dosbox) is mounted from a mended copy,
// held in `folder` for as long as this object lives.
class RunDiscSheets {
public:
    RunDiscSheets(const std::filesystem::path& folder, const Json& entry);

    // The launch command with the copies mounted in place of their sheets.
    std::vector<std::string> mounted_in(std::vector<std::string> cmd) const;

private:
    std::vector<std::string> isos_;
    std::vector<std::string> mounted_;
    std::vector<std::unique_ptr<HeldFile>> copies_;
};

}  // namespace tavrin
