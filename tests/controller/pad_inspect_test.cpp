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
            EXPECT_EQ(pad["guid"].get<std::string>().size(), 32u);
            // SDL's mapping of the pad: its elements, under the pad's GUID.
            const std::string mapping = pad["mapping"];
            const std::string elements(c.mapping.substr(c.mapping.find(',')));
            EXPECT_EQ(mapping.substr(0, 32), pad["guid"]);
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
        EXPECT_EQ(r.out, default_binding_lines(flavor) + "key_lctrl \"stick_0 axis 4 1\"\nkey_enter \"stick_0 button 9\"\n");
        // With no pad given, the one connected (none here).
        r = run_inspect({"mapper", entry, "--flavor", name});
        ASSERT_TRUE(r.succeeded()) << r.err;
        EXPECT_EQ(r.out, default_binding_lines(flavor) + "key_lctrl \"stick_0 axis 5 1\"\nkey_enter \"stick_0 button 7\"\n");
    }
}

}  // namespace
}  // namespace tavrin
