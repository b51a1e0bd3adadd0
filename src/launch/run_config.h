#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/dosbox_flavor.h"
#include "library/entry.h"

namespace tavrin {

// The configuration file of one run, read by DOSBox after the shipped
// dosbox.conf: what DOSBox takes only from a configuration (memory size, XMS,
// EMS, the cycles in the flavour's own settings) and the run's mapper file.
std::string run_conf_text(const Json& entry, DosboxFlavor flavor,
                          const std::optional<std::filesystem::path>& mapper_file);

// The launch command with "-conf RUN_CONF" right after the shipped
// configuration's "-conf" pair.
std::vector<std::string> with_run_conf(std::vector<std::string> cmd, const std::filesystem::path& run_conf);

// A new file holding one run's configuration, removed when this goes out of
// scope, whatever way the run ended. Empty path when it could not be written.
class RunConfFile {
public:
    explicit RunConfFile(const std::string& text);
    ~RunConfFile();
    RunConfFile(const RunConfFile&) = delete;
    RunConfFile& operator=(const RunConfFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tavrin
