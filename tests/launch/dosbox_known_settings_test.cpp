/*
 * Checks the table of settings each DOSBox flavor knows against what the real emulators write,
 * then checks how single settings carry over from one flavor to the other. One helper reads a
 * configuration text and the other reads the program's own table, both into the same vector of
 * section and key pairs, so one EXPECT_EQ compares content, order and count. The first test runs
 * both installed emulators in a temporary home; the second walks a table of cases and starts no
 * process itself.
 */
#include "launch/dosbox_known_settings.h"

#include <gtest/gtest.h>

#include "common/process.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;

// Every "key = value" line of a configuration file, as section and key,
// [autoexec] aside.
std::vector<std::pair<std::string, std::string>> settings_of(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> found;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline makes find return npos, which min clamps to the text's
        // size. Unclamped, end + 1 would wrap to 0 and the loop would start over for ever.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("[")) {
            // For "[sdl]" the bracket is at 4, so substr(1, 3) gives "sdl". The name holds for
            // every line up to the next header.
            section = line.substr(1, line.find(']') - 1);
        } else if (!line.empty() && line[0] != '#' && line.find('=') != std::string::npos && section != "autoexec") {
            std::string key = line.substr(0, line.find('='));
            // Drops the padding before the equals sign: "sbtype   = sb16" gives "sbtype". A key of
            // spaces only becomes empty, since npos + 1 is 0.
            key.erase(key.find_last_not_of(' ') + 1);
            found.emplace_back(section, key);
        }
    }
    return found;
}

std::vector<std::pair<std::string, std::string>> known(DosboxFlavor flavor) {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& [section, key] : dosbox_known_settings(flavor)) {
        list.emplace_back(section, key);
    }
    return list;
}

// The lists are those of the emulators' own default configurations, as the
// installed emulators write them.
TEST(DosboxKnownSettings, AreTheRealEmulatorsDefaultConfigurations) {
    TempDir dir;
    fs::create_directories(dir / "home");
    // Must be set before Staging runs: its file is read back from this fresh folder, so no user's
    // settings can mix in.
    const ScopedEnv home("HOME", (dir / "home").string());
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    const ScopedEnv audio("SDL_AUDIODRIVER", "dummy");

    const fs::path classic = dir / "classic.conf";
    // The commands run in order, so the file is written before "exit" ends the emulator, which
    // would otherwise wait at its prompt.
    ProcessResult run = run_process({"dosbox", "-c", "config -writeconf " + classic.string(), "-c", "exit"},
                                    ProcessIo::Capture);
    ASSERT_TRUE(run.succeeded()) << "Debian's DOSBox: " << run.err;
    EXPECT_EQ(settings_of(read_file(classic)), known(DosboxFlavor::Classic));

    ASSERT_TRUE(fs::exists(TAVRIN_STAGING_DOSBOX)) << "DOSBox Staging is unpacked from " << TAVRIN_STAGING_ARCHIVE;
    // Staging writes its whole default configuration as its primary one.
    run = run_process({TAVRIN_STAGING_DOSBOX, "--printconf"}, ProcessIo::Capture);
    ASSERT_TRUE(run.succeeded()) << run.err;
    EXPECT_EQ(settings_of(read_file(dir / "home" / ".config" / "dosbox" / "dosbox-staging.conf")),
              known(DosboxFlavor::Staging));
}

TEST(DosboxKnownSettings, EachEmulatorGetsTheSettingUnderItsOwnName) {
    const struct {
        DosboxSetting given;
        DosboxFlavor flavor;
        // Empty when the flavor has no equivalent. A value can change along with its name:
        // "disney" = "true" becomes "lpt_dac" = "disney", while "covox" has no classic form and
        // gives nullopt.
        std::optional<DosboxSetting> written;
    } cases[] = {
        {{"sblaster", "sbtype", "sbpro1"}, DosboxFlavor::Classic, DosboxSetting{"sblaster", "sbtype", "sbpro1"}},
        {{"sblaster", "sbtype", "sbpro1"}, DosboxFlavor::Staging, DosboxSetting{"sblaster", "sbtype", "sbpro1"}},
        {{"speaker", "disney", "true"}, DosboxFlavor::Staging, DosboxSetting{"speaker", "lpt_dac", "disney"}},
        {{"speaker", "disney", "False"}, DosboxFlavor::Staging, DosboxSetting{"speaker", "lpt_dac", "none"}},
        {{"speaker", "lpt_dac", "disney"}, DosboxFlavor::Classic, DosboxSetting{"speaker", "disney", "true"}},
        {{"speaker", "lpt_dac", "covox"}, DosboxFlavor::Classic, std::nullopt},
        {{"speaker", "lpt_dac", "covox"}, DosboxFlavor::Staging, DosboxSetting{"speaker", "lpt_dac", "covox"}},
        {{"speaker", "pcspeaker", "true"}, DosboxFlavor::Staging, DosboxSetting{"speaker", "pcspeaker", "impulse"}},
        {{"speaker", "pcspeaker", "discrete"}, DosboxFlavor::Staging,
         DosboxSetting{"speaker", "pcspeaker", "discrete"}},
        {{"speaker", "pcspeaker", "none"}, DosboxFlavor::Classic, DosboxSetting{"speaker", "pcspeaker", "false"}},
        {{"sdl", "sensitivity", "50"}, DosboxFlavor::Staging, DosboxSetting{"mouse", "mouse_sensitivity", "50"}},
        {{"mouse", "mouse_sensitivity", "50"}, DosboxFlavor::Classic, DosboxSetting{"sdl", "sensitivity", "50"}},
        {{"sdl", "autolock", "true"}, DosboxFlavor::Staging, DosboxSetting{"mouse", "mouse_capture", "onclick"}},
        {{"render", "scaler", "hq2x"}, DosboxFlavor::Staging, std::nullopt},
        {{"voodoo", "voodoo", "true"}, DosboxFlavor::Classic, std::nullopt},
        {{"nosuch", "key", "1"}, DosboxFlavor::Staging, std::nullopt},
    };
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT, so a failing row is named and the remaining rows still run.
        EXPECT_EQ(setting_for_flavor(c.given, c.flavor), c.written)
            << c.given.section << "." << c.given.key << "=" << c.given.value << " for " << flavor_name(c.flavor);
    }
}

}  // namespace
}  // namespace tavrin
