/*
 * Pins down the command line that starts a game: the emulator, its leading arguments, "-conf" with
 * the configuration file, then one "-c" for each text typed at the DOS prompt.
 * compose_launch_command builds it from a location, the game's JSON entry and the configuration's
 * path, and the longest table compares only the typed texts, picked out by typed. launch_refusal
 * answers the question that comes before: whether the entry and the emulator found allow a launch
 * at all. The last test runs the inspection program as a process of its own and expects the same
 * command on its output, or the refusal among its errors.
 */
#include "launch/launch_command.h"

#include <gtest/gtest.h>

#include "common/process.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// No test writes a file here; the path is only expected back in the command as it stands.
const fs::path CONF = "/opt/launcher/assets/dosbox.conf";

// The texts typed into DOSBox's shell: the argument after each "-c".
Args typed(const Args& command) {
    Args out;
    // Comparing i + 1 with the size keeps a "-c" at the very end from reading past the list, and
    // holds for an empty list too, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < command.size(); ++i) {
        if (command[i] == "-c") {
            // Stepping i past the text keeps a typed text from being taken for the next flag.
            out.push_back(command[++i]);
        }
    }
    return out;
}

Args typed_for(const Json& entry) { return typed(compose_launch_command({"dosbox", {}}, entry, CONF)); }

TEST(ComposeLaunchCommand, WorkedExamples) {
    // The first exe_path, DOOM2/DOOM2.EXE, is split at its slash: the folder joins extracted_path
    // and is mounted as C:, and only DOOM2.EXE is typed. The second entry is a disc game, so C: is
    // the whole extracted_path, both images go into one imgmount for D:, and cd_exe runs from
    // there.
    const struct {
        EmulatorLocation location;
        Json entry;
        Args expected;
    } cases[] = {
        {{"dosbox-staging", {}},
         {{"extracted_path", "/opt/launcher/games/doom2"},
          {"exe_path", "DOOM2/DOOM2.EXE"},
          {"cycles", "max limit 35000"},
          {"memsize", 20}},
         {"dosbox-staging", "-conf", "/opt/launcher/assets/dosbox.conf", "-c", "mount c /opt/launcher/games/doom2/DOOM2",
          "-c", "c:", "-c", "DOOM2.EXE", "-c", "exit"}},
        {{"dosbox", {}},
         {{"extracted_path", "/srv/dos/wc3"},
          {"cd_mount", true},
          {"cd_isos", {"/srv/dos/wc3/cd/disc1.iso", "/srv/dos/wc3/cd/disc2.iso"}},
          {"cd_exe", "WC3.EXE"},
          {"cycles", "auto"},
          {"memsize", 16}},
         {"dosbox", "-conf", "/opt/launcher/assets/dosbox.conf", "-c", "mount c /srv/dos/wc3", "-c",
          "imgmount D /srv/dos/wc3/cd/disc1.iso /srv/dos/wc3/cd/disc2.iso -t iso", "-c", "D:", "-c", "WC3.EXE", "-c",
          "exit"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compose_launch_command(c.location, c.entry, CONF), c.expected);
    }
}

TEST(ComposeLaunchCommand, LeadingArgumentsGoBeforeConf) {
    const Json entry = {{"extracted_path", "/g"}, {"exe_path", "GO.EXE"}};
    const Args command = compose_launch_command({"/opt/box", {"--a", "b"}}, entry, CONF);
    // Compares the first five elements only: program, two leading arguments, "-conf" and its path.
    // The command must have at least that many for begin() + 5 to be valid.
    EXPECT_EQ(Args(command.begin(), command.begin() + 5), (Args{"/opt/box", "--a", "b", "-conf", CONF.string()}));
}

// Everything typed at the DOS prompt: mounts, drive change, program, exit,
// which both emulators' shells know. The settings (cycles, memory) go to the
// run's configuration file instead.
TEST(ComposeLaunchCommand, MountsAndRunsWithQuotingAndBatchCalls) {
    // Quotes go around each path or file name that holds a blank, not around the whole text.
    // "/games/wing three" with "sub dir/MY GAME.EXE" mounts "/games/wing three/sub dir" and types
    // "MY GAME.EXE", while /i/c.cue beside a quoted image stays bare.
    const struct {
        const char* what;
        // An entry is a disc game only when cd_mount is true and cd_isos holds an image; then
        // cd_exe is run and exe_path ignored. Images without cd_mount are still mounted as D:, but
        // the program runs from C:.
        Json entry;
        // A disc program's folder becomes a "cd" from the root of its drive, with backslashes:
        // game/run.bat gives "cd \game" and "call run.bat". A drive in front of cd_exe replaces
        // D:, so C:\WC3\WC3.EXE gives "C:", "cd \WC3" and "WC3.EXE". Arguments lose the blanks
        // around them and follow outside the quotes.
        Args expected;
    } cases[] = {
        {"executable at the top of the game folder, folder in normal form",
         {{"extracted_path", "/g//doom2/"}, {"exe_path", "./DOOM2.EXE"}},
         {"mount c /g/doom2", "c:", "DOOM2.EXE", "exit"}},
        {"blanks in folder and executable, images of a folder game after drive C:",
         {{"extracted_path", "/games/wing three"},
          {"exe_path", "sub dir/MY GAME.EXE"},
          {"cd_isos", {"/i/a b.iso", "/i/c.cue"}}},
         {"mount c \"/games/wing three/sub dir\"", "imgmount D \"/i/a b.iso\" /i/c.cue -t iso", "c:",
          "\"MY GAME.EXE\"", "exit"}},
        {"cd_mount without images is a folder game",
         {{"extracted_path", "/g"}, {"exe_path", "GO.EXE"}, {"cd_mount", true}, {"cd_isos", Json::array()},
          {"cd_exe", "CD.EXE"}},
         {"mount c /g", "c:", "GO.EXE", "exit"}},
        {"disc game with blanks runs cd_exe whatever exe_path says",
         {{"extracted_path", "/srv/wing three"}, {"exe_path", "OTHER.EXE"}, {"cd_mount", true},
          {"cd_isos", {"/srv/wing three/disc 1.iso"}}, {"cd_exe", "WING 3.EXE"}},
         {"mount c \"/srv/wing three\"", "imgmount D \"/srv/wing three/disc 1.iso\" -t iso", "D:", "\"WING 3.EXE\"",
          "exit"}},
        {"batch file is called so that exit runs after it",
         {{"extracted_path", "/g"}, {"exe_path", "BIN/RUN.BAT"}},
         {"mount c /g/BIN", "c:", "call RUN.BAT", "exit"}},
        {"batch file in any case, with a blank",
         {{"extracted_path", "/g"}, {"exe_path", "my go.Bat"}},
         {"mount c /g", "c:", "call \"my go.Bat\"", "exit"}},
        {"disc batch file", {{"extracted_path", "/g"}, {"cd_mount", true}, {"cd_isos", {"/g/d.iso"}}, {"cd_exe", "INSTALL.BAT"}},
         {"mount c /g", "imgmount D /g/d.iso -t iso", "D:", "call INSTALL.BAT", "exit"}},
        {"only a .bat ending counts", {{"extracted_path", "/g"}, {"exe_path", "BAT.EXE"}},
         {"mount c /g", "c:", "BAT.EXE", "exit"}},
        {"a sheet is mounted by itself, the discs of a set after it",
         {{"extracted_path", "/g"}, {"cd_mount", true}, {"cd_isos", {"/g/Game (Disc 1).cue", "/g/Game (Disc 2).cue"}},
          {"cd_exe", "GO.EXE"}},
         {"mount c /g", "imgmount D \"/g/Game (Disc 1).cue\" \"/g/Game (Disc 2).cue\" -t iso", "D:", "GO.EXE", "exit"}},
        {"a disc program in a folder runs there",
         {{"extracted_path", "/g"}, {"cd_mount", true}, {"cd_isos", {"/g/d.iso"}}, {"cd_exe", "\\GAME\\BIN\\GAME.EXE"}},
         {"mount c /g", "imgmount D /g/d.iso -t iso", "D:", "cd \\GAME\\BIN", "GAME.EXE", "exit"}},
        {"a database program with a folder, either slash, no leading one",
         {{"extracted_path", "/g"}, {"cd_mount", true}, {"cd_isos", {"/g/d.iso"}}, {"cd_exe", "game/run.bat"}},
         {"mount c /g", "imgmount D /g/d.iso -t iso", "D:", "cd \\game", "call run.bat", "exit"}},
        {"a game installed beside its disc runs its program from C:",
         {{"extracted_path", "/g/wc3"}, {"cd_mount", true}, {"cd_isos", {"/g/wc3/cd/wc3.iso"}},
          {"cd_exe", "C:\\WC3\\WC3.EXE"}},
         {"mount c /g/wc3", "imgmount D /g/wc3/cd/wc3.iso -t iso", "C:", "cd \\WC3", "WC3.EXE", "exit"}},
        {"or from the disc, marked with its drive",
         {{"extracted_path", "/g/wc3"}, {"cd_mount", true}, {"cd_isos", {"/g/wc3/cd/wc3.iso"}},
          {"cd_exe", "d:\\MOVIES\\PLAY ME.BAT"}},
         {"mount c /g/wc3", "imgmount D /g/wc3/cd/wc3.iso -t iso", "D:", "cd \\MOVIES", "call \"PLAY ME.BAT\"",
          "exit"}},
        {"the program's arguments follow it",
         {{"extracted_path", "/g"}, {"exe_path", "GAME.EXE"}, {"exe_args", " -cdrom /s:1 "}},
         {"mount c /g", "c:", "GAME.EXE -cdrom /s:1", "exit"}},
        {"a batch file's arguments follow the call",
         {{"extracted_path", "/g"}, {"exe_path", "my go.bat"}, {"exe_args", "fast"}},
         {"mount c /g", "c:", "call \"my go.bat\" fast", "exit"}},
        {"a disc program's arguments too",
         {{"extracted_path", "/g"}, {"cd_mount", true}, {"cd_isos", {"/g/d.iso"}}, {"cd_exe", "GO.EXE"},
          {"exe_args", "-cd"}},
         {"mount c /g", "imgmount D /g/d.iso -t iso", "D:", "GO.EXE -cd", "exit"}},
        {"blanks alone are no arguments",
         {{"extracted_path", "/g"}, {"exe_path", "GO.EXE"}, {"exe_args", "  "}},
         {"mount c /g", "c:", "GO.EXE", "exit"}},
        {"cycles and memory size are typed nowhere",
         {{"extracted_path", "/g"}, {"exe_path", "GO.EXE"}, {"cycles", "max limit 35000"}, {"memsize", 48}},
         {"mount c /g", "c:", "GO.EXE", "exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(typed_for(c.entry), c.expected);
    }
}

TEST(ComposeLaunchCommand, ConfPathIsNeverQuoted) {
    const Json entry = {{"extracted_path", "/g"}, {"exe_path", "GO.EXE"}};
    // The path is one element of the argument list, so its blank does not split it, and quotes
    // would become part of the file name. The typed texts differ, as DOSBox's shell takes them
    // apart itself.
    const Args command = compose_launch_command({"dosbox", {}}, entry, "/my assets/dosbox.conf");
    EXPECT_EQ(command[2], "/my assets/dosbox.conf");
}

TEST(LaunchRefusal, NamesWhatStopsALaunch) {
    const EmulatorLocation dosbox{"dosbox", {}};
    // Has an exe_path but no cd_exe. As a disc game it needs the latter, so the former does not
    // help it.
    const Json cd_game = {{"cd_mount", true}, {"cd_isos", {"/d.iso"}}, {"exe_path", "GO.EXE"}};
    // cd_mount decides which program field has to be there: with it cd_exe is enough, and without
    // it the same image and cd_exe are refused for want of an exe_path. An empty exe_path counts
    // as a missing one.
    const struct {
        std::optional<EmulatorLocation> location;
        Json entry;
        LaunchRefusal expected;
    } cases[] = {
        {std::nullopt, {{"exe_path", "GO.EXE"}}, LaunchRefusal::NoEmulator},
        {dosbox, cd_game, LaunchRefusal::NoDiscExe},
        {dosbox, {{"cd_mount", true}, {"cd_isos", {"/d.iso"}}, {"cd_exe", "CD.EXE"}}, LaunchRefusal::None},
        {dosbox, {{"cd_isos", {"/d.iso"}}, {"cd_exe", "CD.EXE"}}, LaunchRefusal::NoExePath},
        {dosbox, {{"exe_path", ""}}, LaunchRefusal::NoExePath},
        {dosbox, {{"exe_path", "GO.EXE"}}, LaunchRefusal::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launch_refusal(c.location, c.entry), c.expected) << c.entry.dump();
    }
}

TEST(InspectCommand, PrintsTheLaunchCommandOrTheRefusal) {
    test::TempDir tmp;
    const Json entry = {{"extracted_path", "/g"}, {"exe_path", "RUN.BAT"}, {"exe_args", "fast"}, {"cycles", "max 9000"}};
    test::write_file(tmp / "entry.json", entry.dump());
    // Lacks exe_path, the field the refusal has to name.
    test::write_file(tmp / "no_exe.json", R"({"extracted_path": "/g"})");
    const std::string assets = (tmp / "assets").string();

    // Nothing is created under the asset folder: printing the command needs only the path of the
    // configuration in it.
    const ProcessResult ok = run_process(
        {TAVRIN_INSPECT, "command", (tmp / "entry.json").string(), "--dosbox", "dosbox", "--asset-dir", assets},
        ProcessIo::Capture);
    // Stops here on failure, with the program's own message, before its output is parsed as JSON.
    ASSERT_TRUE(ok.succeeded()) << ok.err;
    // Compared as parsed JSON, so line breaks and indentation in the output do not matter.
    EXPECT_EQ(Json::parse(ok.out),
              Json(compose_launch_command({"dosbox", {}}, entry, tmp / "assets" / "dosbox.conf")));
    // Spelled out as well, because the comparison above takes its expected value from
    // compose_launch_command itself.
    EXPECT_NE(ok.out.find("call RUN.BAT fast"), std::string::npos) << ok.out;

    const ProcessResult refused = run_process(
        {TAVRIN_INSPECT, "command", (tmp / "no_exe.json").string(), "--dosbox", "dosbox"}, ProcessIo::Capture);
    // Tells a refusal, which ends with status 1, from a process ended by a signal.
    EXPECT_TRUE(refused.exited_normally);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("exe_path"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace tavrin
