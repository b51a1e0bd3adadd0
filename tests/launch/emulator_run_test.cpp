#include "launch/emulator_run.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

// A run writes the game's lines bound as the connected pad numbers its
// inputs for the DOSBox in use, and asks for the pad only when it writes a
// generated mapper file.
TEST(EmulatorRunPad, GeneratedFileTakesThePadsNumbersForTheDosboxInUse) {
    TempDir dir;
    std::vector<DosboxFlavor> asked;
    EmulatorRuns runs([&](DosboxFlavor flavor) {
        asked.push_back(flavor);
        return pad_bindings_from_mapping("g,Pad,start:b9,righttrigger:b7");
    });
    const RunPlaces places{dir / "controller_maps", dir / "mapperfiles", dir / "runs"};
    std::string written;
    const auto run = [&](const Json& entry) {
        written.clear();
        run_emulator(
            runs, {"dosbox", {}}, {"dosbox"}, entry, places,
            [&](const std::vector<std::string>&) {
                const fs::path mapper = places.controller_maps_dir / (entry_id(entry) + ".map");
                written = fs::exists(mapper) ? read_file(mapper) : "";
                return ProcessResult{};
            },
            [](const ProcessResult&) {});
    };

    run(Json{{"id", "keen"}});
    EXPECT_TRUE(asked.empty()) << "no map, no file, no look at the pad";
    EXPECT_EQ(written, "");

    run(Json{{"id", "doom"}, {"controller_map", {{"btn_start", "key_enter"}, {"btn_rt", "key_lctrl"}}}});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], DosboxFlavor::Classic) << "a program that does not answer --version counts as classic";
    EXPECT_TRUE(written.ends_with("\nkey_enter \"stick_0 button 9\"\nkey_lctrl \"stick_0 button 7\"\n")) << written;
}

}  // namespace
}  // namespace tavrin
