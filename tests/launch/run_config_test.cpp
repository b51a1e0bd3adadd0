#include "launch/run_config.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "common/dosbox_flavor.h"
#include "controller/mapper_files.h"
#include "launch/emulator_run.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;
using test::write_script;

TEST(RunConf, HoldsMemoryXmsEmsCyclesAndTheMapperFile) {
    struct Case {
        const char* what;
        Json entry;
        DosboxFlavor flavor;
        std::optional<fs::path> mapper;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"classic", Json{{"memsize", 32}, {"xms", false}, {"ems", false}, {"cycles", "12000"}}, DosboxFlavor::Classic,
         std::nullopt, "[dosbox]\nmemsize=32\n[dos]\nxms=false\nems=false\n[cpu]\ncycles=12000\n"},
        {"staging with a mapper file", Json{{"memsize", 20}, {"cycles", "max limit 35000"}}, DosboxFlavor::Staging,
         fs::path("/m/doom.map"),
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n[cpu]\ncpu_cycles=35000\ncpu_cycles_protected=35000\n"
         "[sdl]\nmapperfile=/m/doom.map\n"},
        {"classic caps the memory size at 63", Json{{"memsize", 100}, {"cycles", "auto"}}, DosboxFlavor::Classic,
         std::nullopt, "[dosbox]\nmemsize=63\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=max\n"},
        {"staging keeps it", Json{{"memsize", 100}, {"cycles", ""}}, DosboxFlavor::Staging, std::nullopt,
         "[dosbox]\nmemsize=128\n[dos]\nxms=true\nems=true\n"},
        {"no cycles setting for an empty text", Json{{"cycles", ""}}, DosboxFlavor::Classic, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n"},
        {"a cycles text with a line break starts no setting of its own",
         Json{{"cycles", "3000\n[autoexec]\nformat c:"}}, DosboxFlavor::Classic, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n"},
        {"defaults", Json::object(), DosboxFlavor::Classic, std::nullopt,
         "[dosbox]\nmemsize=16\n[dos]\nxms=true\nems=true\n[cpu]\ncycles=3000\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_conf_text(c.entry, c.flavor, c.mapper), c.text) << c.what;
    }
}

TEST(RunConf, GoesRightAfterTheShippedConfiguration) {
    const std::vector<std::string> cmd{"dosbox", "-conf", "/a/dosbox.conf", "-c", "exit"};
    EXPECT_EQ(with_run_conf(cmd, "/tmp/run.conf"),
              (std::vector<std::string>{"dosbox", "-conf", "/a/dosbox.conf", "-conf", "/tmp/run.conf", "-c", "exit"}));
}

TEST(RunConf, FileIsNewForEachRunAndGoneAfterIt) {
    fs::path first;
    {
        const RunConfFile a("[dosbox]\n");
        const RunConfFile b("[dos]\n");
        first = a.path();
        ASSERT_FALSE(a.path().empty());
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(read_file(a.path()), "[dosbox]\n");
        EXPECT_EQ(read_file(b.path()), "[dos]\n");
    }
    EXPECT_FALSE(fs::exists(first));
}

TEST(DosboxFlavorDetection, StagingNamesItselfAnythingElseIsClassic) {
    const std::pair<const char*, DosboxFlavor> cases[] = {
        {"dosbox-staging, version 0.82.2\n", DosboxFlavor::Staging},
        {"DOSBox Staging version 0.81.0", DosboxFlavor::Staging},
        {"\nDOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.\n", DosboxFlavor::Classic},
        {"", DosboxFlavor::Classic},
        {"garbage \xff", DosboxFlavor::Classic},
    };
    for (const auto& [text, flavor] : cases) {
        EXPECT_EQ(flavor_from_version_text(text), flavor) << text;
    }
}

TEST(DosboxFlavorDetection, AsksTheProgram) {
    TempDir dir;
    write_script(dir / "staging", "echo 'dosbox-staging, version 0.82.2'\n");
    write_script(dir / "mute", "exec tail -f /dev/null\n");  // never answers
    write_script(dir / "reads_input", "read line; echo dosbox-staging\n");
    EXPECT_EQ(detect_dosbox_flavor({(dir / "staging").string(), {}}), DosboxFlavor::Staging);
    EXPECT_EQ(detect_dosbox_flavor({"dosbox", {}}), DosboxFlavor::Classic) << "Debian's DOSBox";
    EXPECT_EQ(detect_dosbox_flavor({(dir / "missing").string(), {}}), DosboxFlavor::Classic);
    EXPECT_EQ(detect_dosbox_flavor({(dir / "reads_input").string(), {}}), DosboxFlavor::Staging)
        << "standard input is closed, so a read ends at once";
    EXPECT_EQ(detect_dosbox_flavor({(dir / "mute").string(), {}}, std::chrono::milliseconds(200)),
              DosboxFlavor::Classic);
}

// Two games whose runs overlap, ending in either order, with a default
// mapper file or without one.
TEST(EmulatorRunSwap, OverlappingRunsPutBackTheDefaultMapperFileWhicheverEndsFirst) {
    for (const bool first_ends_first : {true, false}) {
        for (const bool had_default : {false, true}) {
            TempDir dir;
            const fs::path def = dir / "DOSBox" / "mapper-sdl2-0.82.2.map";
            fs::create_directories(def.parent_path());
            if (had_default) {
                write_file(def, "before\n");
            }
            EmulatorRuns runs([&] { return def; });
            const RunPlaces places{dir / "controller_maps", dir / "mapperfiles"};
            const Json a{{"id", "a"}, {"controller_map", {{"btn_a", "key_a"}}}};
            const Json b{{"id", "b"}, {"controller_map", {{"btn_b", "key_b"}}}};
            std::promise<void> release_a, release_b, a_started, b_started;
            const auto run = [&](const Json& entry, std::promise<void>& started, std::promise<void>& release) {
                return std::thread([&] {
                    run_emulator(
                        runs, {"dosbox", {}}, {"dosbox", "-conf", "x.conf"}, entry, places,
                        [&](const std::vector<std::string>&) {
                            started.set_value();
                            release.get_future().wait();
                            return ProcessResult{};
                        },
                        [](const ProcessResult&) {});
                });
            };
            std::thread ta = run(a, a_started, release_a);
            a_started.get_future().wait();
            std::thread tb = run(b, b_started, release_b);
            b_started.get_future().wait();
            EXPECT_NE(read_file(def).find("key_b \"stick_0 button 1\""), std::string::npos);
            (first_ends_first ? release_a : release_b).set_value();
            (first_ends_first ? ta : tb).join();
            EXPECT_TRUE(fs::exists(def));
            (first_ends_first ? release_b : release_a).set_value();
            (first_ends_first ? tb : ta).join();
            if (had_default) {
                EXPECT_EQ(read_file(def), "before\n");
            } else {
                EXPECT_FALSE(fs::exists(def));
            }
        }
    }
}

TEST(EmulatorRunSwap, GameWithoutMapperFileLeavesTheDefaultAlone) {
    TempDir dir;
    const fs::path def = dir / "DOSBox" / "mapper-sdl2-0.82.2.map";
    write_file(def, "mine\n");
    EmulatorRuns runs([&] { return def; });
    std::vector<std::string> started;
    run_emulator(
        runs, {"dosbox", {}}, {"dosbox", "-conf", "x.conf", "-c", "exit"}, Json{{"id", "quake"}},
        {dir / "controller_maps", dir / "mapperfiles"},
        [&](const std::vector<std::string>& cmd) {
            started = cmd;
            EXPECT_EQ(read_file(def), "mine\n");
            EXPECT_NE(read_file(cmd[4]).find("memsize=16"), std::string::npos);
            return ProcessResult{};
        },
        [](const ProcessResult&) {});
    ASSERT_EQ(started.size(), 7u);
    EXPECT_EQ(started[3], "-conf");
    EXPECT_FALSE(fs::exists(started[4])) << "the run's configuration file is removed";
    EXPECT_FALSE(fs::exists(dir / "controller_maps"));
    EXPECT_EQ(read_file(def), "mine\n");
}

TEST(EmulatorRunSwap, ShippedMapperFilesOnlyForStaging) {
    TempDir dir;
    write_file(dir / "mapperfiles" / "xbox" / "quake.map", "shipped\n");
    const RunPlaces places{dir / "controller_maps", dir / "mapperfiles"};
    const Json entry{{"id", "quake"}, {"controller_map", {{"btn_a", "key_lctrl"}}}};
    EXPECT_EQ(choose_mapper_file(entry, DosboxFlavor::Staging, places), dir / "mapperfiles" / "xbox" / "quake.map");
    EXPECT_EQ(choose_mapper_file(entry, DosboxFlavor::Classic, places), dir / "controller_maps" / "quake.map");
    EXPECT_FALSE(choose_mapper_file(Json{{"id", "keen"}}, DosboxFlavor::Classic, places));
}

}  // namespace
}  // namespace tavrin
