#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dosbox_flavor.h"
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

// The configuration file of one run, read by DOSBox after the shipped
// dosbox.conf: what DOSBox takes only from a configuration (memory size, XMS,
// EMS, cycles), the run's mapper file and the folder its screenshots and
// other captures go to.
std::string run_conf_text(const Json& entry, DosboxFlavor flavor,
                          const std::optional<std::filesystem::path>& mapper_file,
                          const std::optional<std::filesystem::path>& captures_folder = std::nullopt);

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
