// Library entries of any content, as a hand-edited or damaged library file
// hands them over, through everything a launch writes from them: the
// emulator's command line, the generated mapper file and the run's
// configuration file. The input is a library file's text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "controller/mapper_files.h"
#include "controller/pad_bindings.h"
#include "fuzz_support.h"
#include "launch/emulator_run.h"
#include "launch/launch_command.h"
#include "launch/run_config.h"
#include "library/library_file.h"

namespace fs = std::filesystem;

namespace {

using namespace tavrin;

constexpr size_t MAX_ENTRIES = 8;
constexpr std::array<int, 10> MEMORY_SIZES = {1, 2, 4, 8, 16, 32, 63, 64, 128, 256};

// Each line of the run's configuration is one of its own sections or
// settings: no value of the entry starts a line, or a setting, of its own.
void check_run_conf(const std::string& text, DosboxFlavor flavor) {
    static constexpr std::array<std::string_view, 6> SECTIONS = {"[dosbox]", "[dos]",   "[cpu]",
                                                                 "[sdl]",    "[mouse]", "[speaker]"};
    static constexpr std::array<std::string_view, 8> SETTINGS = {
        "memsize=", "xms=", "ems=", "cycles=", "autolock=", "mapperfile=", "mouse_capture=", "pcspeaker="};
    TAVRIN_FUZZ_CHECK(text.ends_with('\n'));
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        const size_t end = text.find('\n', start);
        const std::string_view line = std::string_view(text).substr(start, end - start);
        bool known = false;
        for (std::string_view section : SECTIONS) {
            known = known || line == section;
        }
        for (std::string_view setting : SETTINGS) {
            known = known || line.starts_with(setting);
        }
        TAVRIN_FUZZ_CHECK(known);
        TAVRIN_FUZZ_CHECK(line.find('\r') == std::string_view::npos);
        if (line.starts_with("memsize=")) {
            const std::string_view value = line.substr(8);
            const int max = flavor == DosboxFlavor::Classic ? 63 : 384;
            bool offered = value == "384" && max == 384;
            for (int size : MEMORY_SIZES) {
                offered = offered || (value == std::to_string(size) && size <= max);
            }
            TAVRIN_FUZZ_CHECK(offered);
        }
        start = end + 1;
    }
    TAVRIN_FUZZ_CHECK(lines <= 14);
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
