#include "launch/run_config.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "common/game_values.h"
#include "launch/launch_command.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// Classic DOSBox refuses a memory size above 63 MB and starts with its
// default instead.
constexpr int CLASSIC_MAX_MEMSIZE = 63;

// A value that would end its line and start a setting of its own.
bool fits_one_line(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

}  // namespace

std::string run_conf_text(const Json& entry, DosboxFlavor flavor, const std::optional<fs::path>& mapper_file) {
    int memsize = snap_memsize(entry_memsize(entry));
    if (flavor == DosboxFlavor::Classic) {
        memsize = std::min(memsize, CLASSIC_MAX_MEMSIZE);
    }
    const auto on_off = [](bool on) { return on ? "true" : "false"; };
    std::string text;
    text += "[dosbox]\nmemsize=" + std::to_string(memsize) + "\n";
    text += std::string("[dos]\nxms=") + on_off(entry_bool(entry, "xms", true)) + "\n";
    text += std::string("ems=") + on_off(entry_bool(entry, "ems", true)) + "\n";
    const std::string cycles = conf_cycles(entry_cycles(entry));
    if (!cycles.empty() && fits_one_line(cycles)) {
        text += "[cpu]\n";
        if (flavor == DosboxFlavor::Staging) {
            text += "cpu_cycles=" + cycles + "\ncpu_cycles_protected=" + cycles + "\n";
        } else {
            text += "cycles=" + cycles + "\n";
        }
    }
    if (mapper_file && fits_one_line(mapper_file->string())) {
        text += "[sdl]\nmapperfile=" + fs::absolute(*mapper_file).string() + "\n";
    }
    return text;
}

std::vector<std::string> with_run_conf(std::vector<std::string> cmd, const fs::path& run_conf) {
    const auto conf = std::find(cmd.begin(), cmd.end(), "-conf");
    const auto at = conf == cmd.end() || conf + 1 == cmd.end() ? cmd.end() : conf + 2;
    cmd.insert(at, {"-conf", run_conf.string()});
    return cmd;
}

RunConfFile::RunConfFile(const std::string& text) {
    std::error_code ec;
    std::string name = (fs::temp_directory_path(ec) / "tavrin-run-XXXXXX.conf").string();
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) {
        return;
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::close(fd) == 0 && ok;
    path_ = name;
    if (!ok) {
        fs::remove(path_, ec);
        path_.clear();
    }
}

RunConfFile::~RunConfFile() {
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
}

}  // namespace tavrin
