/*
 * Runs the inspect tool on small JSON entries written to a temporary folder and compares what it
 * prints with the mapper and run configuration text expected for one DOSBox flavor. The cases go
 * from a full entry to hand-tuned settings, an entry without a controller map and finally wrong
 * calls. One result variable serves them all, so the checks on a call must come before the next
 * call overwrites it.
 */
#include <gtest/gtest.h>

#include "controller/mapper_defaults.h"
#include "support/inspect_tool.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

ProcessResult inspect(const std::vector<std::string>& args) { return test::run_inspect(args); }

TEST(InspectRunFiles, MapperAndRunConfPrintTheFilesALaunchWrites) {
    test::TempDir dir;
    const std::string entry = (dir / "entry.json").string();
    test::write_file(entry, R"j({"id": "Doom (1993)", "memsize": 48, "xms": false, "cycles": "max 20000",
        "controller_map": {"btn_select": "key_escape", "btn_zz": "key_a", "btn_a": "(none)",
                           "btn_dp_up": "key_up"}})j");

    ProcessResult r = inspect({"mapper", entry, "--flavor", "staging"});
    ASSERT_TRUE(r.succeeded()) << r.err;
    // The flavor's default lines come first. After them key_escape appears as key_esc, while
    // btn_zz and the btn_a set to "(none)" add no line.
    EXPECT_EQ(r.out, default_binding_lines(DosboxFlavor::Staging) +
                         "key_esc \"stick_0 button 6\"\nkey_up \"stick_0 hat 0 1\"\n");

    r = inspect({"run-conf", entry, "--flavor", "classic", "--mapper", "/maps/Doom_1993.map"});
    ASSERT_TRUE(r.succeeded()) << r.err;
    // The memsize of 48 in the entry comes out as 32 for this flavor.
    EXPECT_EQ(r.out,
              "[dosbox]\nmemsize=32\n[dos]\nxms=false\nems=true\n"
              "[sdl]\nautolock=false\nmapperfile=/maps/Doom_1993.map\n[speaker]\npcspeaker=true\n")
        << "\"max 20000\" is no cycles setting DOSBox reads: no cycles line";

    const std::string tuned = (dir / "tuned.json").string();
    test::write_file(tuned, R"({"id": "tuned", "dosbox_settings": {"sblaster": {"sbbase": "240"},
        "voodoo": {"voodoo": "false"}, "render": {"glshader": "/home/me/crt.glsl"}}})");
    r = inspect({"run-conf", tuned, "--flavor", "classic"});
    ASSERT_TRUE(r.succeeded()) << r.err;
    // Compares only from [sblaster] onward. Without that section find gives npos and substr
    // throws, which fails the test.
    EXPECT_EQ(r.out.substr(r.out.find("[sblaster]")),
              "[sblaster]\nsbbase=240\n"
              "# left out: [voodoo] voodoo=false (not a setting of classic DOSBox)\n"
              "# left out: [render] glshader=/home/me/crt.glsl (names a file, folder, device or port of this "
              "computer)\n");

    const std::string bare = (dir / "bare.json").string();
    test::write_file(bare, R"({"id":"keen"})");
    r = inspect({"mapper", bare, "--flavor", "classic"});
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.out, "") << "no mapper file for a game without a controller map";

    // A missing flavor, an unknown flavor and a missing entry file must each end in an orderly
    // exit with code 1 and a message.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"mapper", entry},
          {"mapper", entry, "--flavor", "dosbox-x"},
          {"run-conf", (dir / "missing.json").string(), "--flavor", "classic"}}) {
        r = inspect(wrong);
        EXPECT_TRUE(r.exited_normally);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace tavrin
