#include "launch/emulator.h"

#include <filesystem>
#include <system_error>

#include "common/process.h"

namespace tavrin {

namespace fs = std::filesystem;

std::optional<EmulatorLocation> find_dosbox(const Paths& paths) {
    std::error_code ec;
    if (fs::exists(paths.DOSBOX_WIN_PATH, ec)) {
        return EmulatorLocation{paths.DOSBOX_WIN_PATH.string(), {}};
    }
    if (fs::exists(paths.DOSBOX_LINUX_PATH, ec)) {
        // An unpacked archive may have lost the execute bits. When they cannot
        // be added (another owner, a read-only disc) the start goes on: the
        // launch then fails quietly, as for any emulator that will not start.
        fs::permissions(paths.DOSBOX_LINUX_PATH,
                        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
        return EmulatorLocation{paths.DOSBOX_LINUX_PATH.string(), {}};
    }
    std::vector<std::string> names(std::begin(DOSBOX_BINS), std::end(DOSBOX_BINS));
    for (const char* bin : DOSBOX_BINS) {
        names.push_back(std::string(bin) + ".exe");
    }
    for (const std::string& name : names) {
        // The bare name is kept: PATH resolves it again when the game starts.
        if (find_on_path(name)) {
            return EmulatorLocation{name, {}};
        }
    }
    return std::nullopt;
}

}  // namespace tavrin
