// tavrin_inspect command ENTRY_JSON_FILE --dosbox PROGRAM [--asset-dir DIR]:
// the emulator's argument list for one library entry, as a launch would
// start it.
#include "common/paths.h"
#include "inspect/commands.h"
#include "launch/launch_command.h"

namespace tavrin::inspect {

namespace fs = std::filesystem;

int inspect_command(const Args& given) {
    Args args = given;
    const std::optional<std::string> dosbox = take_option(args, "--dosbox");
    const std::optional<std::string> asset_dir = take_option(args, "--asset-dir");
    if (!dosbox || args.size() != 1) {
        throw UserError("usage: tavrin_inspect command ENTRY_JSON_FILE --dosbox PROGRAM [--asset-dir DIR]");
    }
    const Json entry = read_entry_file(args[0]);

    const EmulatorLocation location{*dosbox, {}};
    const LaunchRefusal refusal = launch_refusal(location, entry);
    if (refusal != LaunchRefusal::None) {
        throw UserError(std::string(refusal_reason(refusal)));
    }
    const fs::path conf =
        asset_dir ? make_paths(executable_dir(), *asset_dir).DOSBOX_CONF : paths_for_executable().DOSBOX_CONF;
    return print_json(compose_launch_command(location, entry, conf));
}

}  // namespace tavrin::inspect
