// tavrin_inspect paths: every folder and file the program uses, as this
// build of it finds them.
#include "common/paths.h"
#include "inspect/commands.h"

namespace tavrin::inspect {

int inspect_paths(const Args& args) {
    if (!args.empty()) {
        throw UserError("usage: tavrin_inspect paths");
    }
    const Paths paths = program_paths();
    Json doc = Json::object();
    doc["data_folder"] = build_layout().data == DataFolder::PerUser ? "per-user" : "beside-program";
    doc["PROGRAM_DIR"] = executable_dir().value_or(std::filesystem::path()).string();
    for_each_location(paths, [&](const char* name, const std::filesystem::path& location) {
        doc[name] = location.string();
    });
    doc["DOSBOX_BINS"] = Json::array();
    for (const char* bin : DOSBOX_BINS) {
        doc["DOSBOX_BINS"].push_back(bin);
    }
    // The games database read now: the user's own when there is one.
    doc["GAMES_DATABASE"] = games_database(paths).string();
    doc["WINDOW_SOCKET"] = window_socket_path(paths).string();
    return print_json(doc);
}

}  // namespace tavrin::inspect
