// Library entries of any content, as a hand-edited or damaged library file
// hands them over, through everything a launch writes from them: the
// emulator's command line, the generated mapper file and the run's
// configuration file. The input is a library file's text.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "controller/mapper_files.h"
#include "controller/pad_bindings.h"
#include "fuzz_support.h"
#include "launch/dosbox_known_settings.h"
#include "launch/emulator_run.h"
#include "launch/launch_command.h"
#include "launch/run_config.h"
#include "library/library_file.h"

namespace fs = std::filesystem;

namespace {

using namespace tavrin;

constexpr size_t MAX_ENTRIES = 8;
constexpr std::array<int, 10> MEMORY_SIZES = {1, 2, 4, 8, 16, 32, 63, 64, 128, 256};

// Each line of the run's configuration is a section or a setting the
// emulator knows, each once: no value of the entry starts a line, a section
// or a setting of its own, and none names a place of the host but the run's
// mapper file.
void check_run_conf(const std::string& text, DosboxFlavor flavor) {
    TAVRIN_FUZZ_CHECK(text.ends_with('\n'));
    std::string section;
    std::vector<std::string> seen;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        TAVRIN_FUZZ_CHECK(line.find('\r') == std::string::npos);
        if (line.starts_with("[")) {
            TAVRIN_FUZZ_CHECK(line.ends_with("]"));
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        TAVRIN_FUZZ_CHECK(eq != std::string::npos);
        const DosboxSetting setting{section, line.substr(0, eq), line.substr(eq + 1)};
        // Staging reads the cycles line too, though its own file names them otherwise.
        TAVRIN_FUZZ_CHECK(dosbox_knows(flavor, setting.section, setting.key) ||
                          (setting.section == "cpu" && setting.key == "cycles"));
        TAVRIN_FUZZ_CHECK(std::find(seen.begin(), seen.end(), section + "." + setting.key) == seen.end());
        seen.push_back(section + "." + setting.key);
        TAVRIN_FUZZ_CHECK(setting.key == "mapperfile" || !names_host_place(setting));
        if (setting.key == "memsize") {
            const int max = flavor == DosboxFlavor::Classic ? 63 : 384;
            bool offered = setting.value == "384" && max == 384;
            for (int size : MEMORY_SIZES) {
                offered = offered || (setting.value == std::to_string(size) && size <= max);
            }
            TAVRIN_FUZZ_CHECK(offered);
        }
    }
}

void launch_files(const Json& entry, DosboxFlavor flavor, const RunPlaces& places) {
    const EmulatorLocation location{"dosbox", {}};
    if (launch_refusal(location, entry) == LaunchRefusal::None) {
        const std::vector<std::string> cmd =
            compose_launch_command(location, entry, places.bundled_maps_dir / "dosbox.conf");
        TAVRIN_FUZZ_CHECK(!cmd.empty() && cmd.back() == "exit");
        (void)with_run_conf(cmd, "run.conf");
    }
    const std::optional<fs::path> mapper =
        choose_mapper_file(entry, flavor, places, location, [](DosboxFlavor) { return xbox_pad_bindings(); });
    if (mapper) {
        // Never a file outside the folder of generated mapper files.
        TAVRIN_FUZZ_CHECK(mapper->parent_path() == places.controller_maps_dir);
    }
    check_run_conf(run_conf_text(entry, flavor, mapper), flavor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<Library> library = parse_library(std::string(fuzz::as_text(data, size)));
    if (!library) {
        return 0;
    }
    const RunPlaces places{fuzz::scratch_dir() / "controller_maps", fuzz::scratch_dir() / "mapperfiles",
                           fuzz::scratch_dir() / "runs"};
    for (size_t i = 0; i < library->size() && i < MAX_ENTRIES; ++i) {
        for (const DosboxFlavor flavor : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
            launch_files(*(*library)[i], flavor, places);
        }
    }
    std::error_code ec;
    fs::remove_all(places.controller_maps_dir, ec);
    return 0;
}
