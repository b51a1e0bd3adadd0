// The shipped dosbox.conf, with the per-run settings that differ between the
// emulators, started in both real emulators: each reads every setting back as
// written and warns of none.
#include <gtest/gtest.h>

#include <sstream>

#include "common/process.h"
#include "launch/run_config.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

struct Setting {
    std::string section;
    std::string name;
    std::string value;
};

// The "name=value" lines of a configuration text, with their sections.
std::vector<Setting> settings_of(const std::string& text) {
    std::vector<Setting> settings;
    std::istringstream lines(text);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
        } else if (const size_t eq = line.find('='); eq != std::string::npos) {
            settings.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
        }
    }
    return settings;
}

std::string trimmed(const std::string& text) {
    const size_t end = text.find_last_not_of(" \r\n");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// A line where the emulator says it rejected or changed a setting: classic
// DOSBox names values it does not know; Staging logs its configuration
// complaints under "CONFIG:".
bool is_config_warning(const std::string& line) {
    if (line.find("is not a valid value") != std::string::npos) {
        return true;
    }
    if (line.find("CONFIG:") == std::string::npos) {
        return false;
    }
    for (const char* word : {"Invalid", "invalid", "Deprecated", "deprecated", "Unknown", "unknown", "not valid"}) {
        if (line.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ShippedDosboxConf, BothEmulatorsReadEverySettingAsWrittenAndWarnOfNothing) {
    const std::string shipped_path = std::string(TAVRIN_SOURCE_DIR) + "/assets/dosbox.conf";
    ASSERT_TRUE(fs::exists(TAVRIN_STAGING_DOSBOX)) << "DOSBox Staging is unpacked from " << TAVRIN_STAGING_ARCHIVE;
    const test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    for (const DosboxFlavor flavor : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
        SCOPED_TRACE(std::string(flavor_name(flavor)));
        test::TempDir dir;
        fs::create_directories(dir / "home");
        const test::ScopedEnv home("HOME", (dir / "home").string());
        // Staging draws through OpenGL and stops without a display.
        const test::Xvfb xvfb(dir / "xvfb.log");
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        const test::ScopedEnv display("DISPLAY", xvfb.display());
        const test::ScopedEnv video("SDL_VIDEODRIVER", std::nullopt);

        const std::string run_conf = run_conf_text(Json{{"cycles", ""}}, flavor, std::nullopt);
        write_file(dir / "run.conf", run_conf);
        std::vector<Setting> settings = settings_of(read_file(shipped_path));
        ASSERT_FALSE(settings.empty());
        for (Setting& s : settings_of(run_conf)) {
            settings.push_back(std::move(s));
        }
        // Each setting read back inside the emulator into a file of its own;
        // the wait lets Staging honour the closing exit.
        std::string batch = "@echo off\r\n";
        for (size_t i = 0; i < settings.size(); ++i) {
            batch += "config -get " + settings[i].section + " " + settings[i].name + " > C:\\S" + std::to_string(i) +
                     ".TXT\r\n";
        }
        batch += "choice /t:y,2 /n\r\n";
        write_file(dir / "game" / "READ.BAT", batch);

        const std::string program = flavor == DosboxFlavor::Staging ? TAVRIN_STAGING_DOSBOX : "dosbox";
        const ProcessResult run = run_process_within(
            {program, "-conf", shipped_path, "-conf", (dir / "run.conf").string(), "-c",
             "mount c " + (dir / "game").string(), "-c", "c:", "-c", "call READ.BAT", "-c", "exit"},
            std::chrono::seconds(60));
        ASSERT_TRUE(run.succeeded()) << run.out << run.err << xvfb.state();
        for (size_t i = 0; i < settings.size(); ++i) {
            const fs::path answer = dir / "game" / ("S" + std::to_string(i) + ".TXT");
            EXPECT_EQ(trimmed(read_file(answer)), settings[i].value)
                << "[" << settings[i].section << "] " << settings[i].name;
        }
        std::istringstream lines(run.out + run.err);
        std::string line;
        while (std::getline(lines, line)) {
            EXPECT_FALSE(is_config_warning(line)) << line;
        }
    }
}

}  // namespace
}  // namespace tavrin
