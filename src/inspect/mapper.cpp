// tavrin_inspect mapper / run-conf: the files a launch writes for DOSBox, as
// plain text, for the DOSBox flavour given (and, for a mapper file, the pad).
#include <iostream>

#include "common/dosbox_flavor.h"
#include "controller/gamepad_poll.h"
#include "controller/mapper_files.h"
#include "inspect/commands.h"
#include "launch/run_config.h"

namespace tavrin::inspect {

namespace {

// The entry file and the flavour, the arguments both subcommands share.
std::pair<Json, DosboxFlavor> entry_and_flavor(Args& args, const std::string& usage) {
    const std::optional<std::string> flavor_text = take_option(args, "--flavor");
    DosboxFlavor flavor = DosboxFlavor::Classic;
    if (!flavor_text || !parse_flavor(*flavor_text, flavor) || args.size() != 1) {
        throw UserError("usage: tavrin_inspect " + usage);
    }
    return {read_entry_file(args[0]), flavor};
}

}  // namespace

int inspect_mapper(const Args& given) {
    Args args = given;
    const std::optional<std::string> pad_mapping = take_option(args, "--pad-mapping");
    const auto [entry, flavor] =
        entry_and_flavor(args, "mapper ENTRY_JSON_FILE --flavor classic|staging [--pad-mapping SDL_MAPPING]");
    // Like a launch, the pad is read only for a map that would be written.
    PadBindings pad = xbox_pad_bindings();
    if (pad_mapping) {
        pad = pad_bindings_from_mapping(*pad_mapping);
    } else if (has_controller_map(entry)) {
        pad = connected_pad_bindings(flavor);
    }
    if (const std::optional<std::string> text = controller_map_text(entry, flavor, pad)) {
        std::cout << *text;
    }
    return 0;
}

int inspect_run_conf(const Args& given) {
    Args args = given;
    const std::optional<std::string> mapper = take_option(args, "--mapper");
    const std::optional<std::string> captures = take_option(args, "--captures");
    const auto [entry, flavor] =
        entry_and_flavor(args, "run-conf ENTRY_JSON_FILE --flavor classic|staging [--mapper PATH] [--captures FOLDER]");
    const auto as_path = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::filesystem::path>(*text) : std::nullopt;
    };
    const RunConf conf = compose_run_conf(entry, flavor, as_path(mapper), {.captures_folder = as_path(captures)});
    std::cout << conf.text;
    // What the run leaves out is listed after the file, as comments DOSBox
    // would pass over: the file itself never holds it.
    for (const LeftOutSetting& left : conf.left_out) {
        std::cout << "# left out: [" << left.setting.section << "] " << left.setting.key << "="
                  << left.setting.value.substr(0, left.setting.value.find_first_of("\r\n")) << " (" << left.why
                  << ")\n";
    }
    return 0;
}

}  // namespace tavrin::inspect
