// tavrin_inspect paths: every folder and file the program uses, as this
// build of it finds them.
#include "common/paths.h"
#include "controller/mapper_files.h"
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
    doc["DEFAULT_MAPPER_FILE"] = _default_mapper_path().string();
    doc["WINDOW_SERVER"] = window_server_name(paths);
    return print_json(doc);
}

}  // namespace tavrin::inspect
