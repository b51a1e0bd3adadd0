/*
 * Runs the inspect tool as a child process and checks what it reports about game pads. One test
 * reads the JSON of the pad command, one compares the mapper command's whole output, and one
 * traces the dynamic loader to see which commands bring in SDL. The tests share no state, and
 * those that need entry files write them to a temporary directory of their own. The cases that
 * name no pad expect the Xbox layout, so they hold only while no pad is connected.
 */
#include <gtest/gtest.h>

#include "controller/controller_tables.h"
#include "controller/mapper_defaults.h"
#include "library/entry.h"
#include "support/controller_polls.h"
#include "support/inspect_tool.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::run_inspect;

// A failed run is recorded without stopping the test. Parsing with exceptions off turns unreadable
// output into a discarded value, in which contains() finds nothing, so the caller's own assertion
// fails with the dump.
Json inspect_pad(const std::vector<std::string>& args) {
    const ProcessResult r = run_inspect(args);
    EXPECT_TRUE(r.succeeded()) << r.err;
    return Json::parse(r.out, nullptr, false);
}

TEST(InspectPad, PrintsThePadAndItsBindingTextsForEachDosbox) {
    // The test machine has no pad: the Xbox layout, in the order of the
    // dialog's rows.
    const Json none = inspect_pad({"pad"});
    for (const char* flavor : {"classic", "staging"}) {
        ASSERT_TRUE(none.contains(flavor)) << none.dump();
        EXPECT_TRUE(none[flavor]["pad"].is_null());
        const Json& bindings = none[flavor]["bindings"];
        // The counts must match before the loop starts, because it indexes CTRL_INPUTS by position
        // and a surplus binding would read past the table's end.
        ASSERT_EQ(bindings.size(), CTRL_INPUTS.size());
        size_t i = 0;
        for (const auto& [input, text] : bindings.items()) {
            EXPECT_EQ(input, CTRL_INPUTS[i].key);
            EXPECT_EQ(text, CTRL_INPUTS[i].binding);
            ++i;
        }
    }

    struct Case {
        std::string_view mapping;
        const char* name;
        // A sample of the bindings, chosen where the pads differ: btn_rt is an axis on the first
        // two pads and a plain button on the third.
        std::vector<std::pair<const char*, const char*>> some_texts;
    };
    const Case cases[] = {
        {test::XBOX_MAPPING, "Xbox 360 Controller", {{"btn_rt", "stick_0 axis 5 1"}, {"btn_start", "stick_0 button 7"}}},
        {test::DUALSHOCK_MAPPING, "PS4 Controller", {{"btn_rt", "stick_0 axis 4 1"}, {"btn_start", "stick_0 button 9"}}},
        {test::DPAD_BUTTONS_MAPPING, "Button Pad", {{"btn_rt", "stick_0 button 7"}, {"btn_dp_up", "stick_0 button 13"}}},
    };
    for (const Case& c : cases) {
        const Json doc = inspect_pad({"pad", "--virtual-pad", std::string(c.mapping)});
        for (const char* flavor : {"classic", "staging"}) {
            const Json& pad = doc[flavor]["pad"];
            ASSERT_TRUE(pad.is_object()) << doc.dump();
            EXPECT_EQ(pad["name"], c.name);
            // An SDL GUID has 16 bytes, written as 32 hex digits.
            EXPECT_EQ(pad["guid"].get<std::string>().size(), 32u);
            // SDL's mapping of the pad: its elements, under the pad's GUID.
            const std::string mapping = pad["mapping"];
            // The given mapping starts with a GUID of its own, so the comparison begins at the
            // first comma, which is kept.
            const std::string elements(c.mapping.substr(c.mapping.find(',')));
            EXPECT_EQ(mapping.substr(0, 32), pad["guid"]);
            // Only the first 40 characters from that comma on are searched for, which leaves the
            // tail free to be written back differently.
            EXPECT_NE(mapping.find(elements.substr(0, 40)), std::string::npos) << mapping;
            for (const auto& [input, text] : c.some_texts) {
                EXPECT_EQ(doc[flavor]["bindings"][input], text) << c.name << " " << input;
            }
        }
    }

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"pad", "extra"}, {"pad", "--virtual-pad", "no guid or name"}}) {
        const ProcessResult r = run_inspect(wrong);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(InspectPad, MapperPrintsTheFileForAGivenPad) {
    test::TempDir dir;
    const std::string entry = (dir / "entry.json").string();
    test::write_file(entry, R"j({"id": "doom", "controller_map": {"btn_rt": "key_lctrl", "btn_start": "key_enter"}})j");
    for (const auto& [flavor, name] : {std::pair{DosboxFlavor::Classic, "classic"}, {DosboxFlavor::Staging, "staging"}}) {
        ProcessResult r =
            run_inspect({"mapper", entry, "--flavor", name, "--pad-mapping", std::string(test::DUALSHOCK_MAPPING)});
        ASSERT_TRUE(r.succeeded()) << r.err;
        // The default lines come first, then one line for each mapped input. btn_rt is axis 4 on
        // this pad and mapped to key_lctrl, hence the line key_lctrl "stick_0 axis 4 1".
        EXPECT_EQ(r.out, default_binding_lines(flavor) + "key_lctrl \"stick_0 axis 4 1\"\nkey_enter \"stick_0 button 9\"\n");
        // With no pad given, the one connected (none here).
        r = run_inspect({"mapper", entry, "--flavor", name});
        ASSERT_TRUE(r.succeeded()) << r.err;
        EXPECT_EQ(r.out, default_binding_lines(flavor) + "key_lctrl \"stick_0 axis 5 1\"\nkey_enter \"stick_0 button 7\"\n");
    }
}

// SDL and its libraries are loaded by the commands that read a pad, and by
// no other: the dynamic loader names every library it loads.
TEST(InspectPad, OnlyTheCommandsThatReadAPadLoadSdl) {
    test::TempDir dir;
    const std::string plain = (dir / "plain.json").string();
    const std::string mapped = (dir / "mapped.json").string();
    test::write_file(plain, R"j({"id": "doom", "name": "Doom"})j");
    test::write_file(mapped, R"j({"id": "doom", "controller_map": {"btn_a": "key_space"}})j");
    struct Case {
        std::vector<std::string> args;
        bool loads_sdl;
    };
    // The mapper appears three times. An entry without a controller_map needs no pad, and a
    // mapping on the command line takes the pad's place; only a map with no mapping given makes
    // the tool look for a connected pad.
    const Case cases[] = {
        {{"key", "doom"}, false},
        {{"paths"}, false},
        {{"lookup", "doom"}, false},
        {{"search", "doom"}, false},
        {{"run-conf", plain, "--flavor", "staging"}, false},
        {{"mapper", plain, "--flavor", "staging"}, false},
        {{"mapper", mapped, "--flavor", "classic", "--pad-mapping", std::string(test::XBOX_MAPPING)}, false},
        {{"mapper", mapped, "--flavor", "classic"}, true},
        {{"pad"}, true},
    };
    for (const Case& c : cases) {
        // Going through env sets LD_DEBUG for the child alone and leaves the test process as it
        // is.
        std::vector<std::string> argv{"env", "LD_DEBUG=files", TAVRIN_INSPECT};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = run_process(argv, ProcessIo::Capture);
        ASSERT_TRUE(r.succeeded()) << c.args[0] << "\n" << r.err;
        // This proves that the trace is on and readable. Without it, the cases that expect no SDL
        // would also pass on an empty trace.
        ASSERT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "the loader reports what it loads";
        EXPECT_EQ(r.err.find("file=libSDL2-2.0.so.0") != std::string::npos, c.loads_sdl) << c.args[0];
    }
}

}  // namespace
}  // namespace tavrin
