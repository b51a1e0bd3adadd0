/*
 * Builds the library entry of a game played from disc images and the text that tells the user
 * about several discs. The entry starts as an ordinary import entry and gains the disc fields,
 * whose `cd_isos` list the message later reads back.
 */
#include "import/cd_import.h"

#include "import/import_entry.h"
#include "metadata/exodos.h"

namespace tavrin {

namespace fs = std::filesystem;

// "/games/doom/" has an empty last component, so the name comes from its parent path, "doom".
std::string folder_name(const fs::path& folder) {
    const fs::path name = folder.filename();
    return name.empty() ? folder.parent_path().filename().string() : name.string();
}

Json make_cd_entry(const fs::path& folder, const std::string& stem, const std::optional<Json>& record,
                   const std::vector<std::string>& cd_isos, const std::string& date_added) {
    // An empty record counts as none, leaving `cd_exe` empty.
    const bool has_record = record && !record->empty();
    Json entry = make_import_entry({stem, stem, folder.string(), date_added}, record);
    entry["cd_isos"] = cd_isos;
    entry["cd_mount"] = true;
    entry["cd_exe"] = has_record ? exodos_exe(*record) : "";
    return entry;
}

std::optional<std::string> multi_disc_message(const Json& entry) {
    const std::vector<std::string> isos = entry_string_list(entry, "cd_isos");
    if (isos.size() < 2) {
        return std::nullopt;
    }
    std::string text = entry_name(entry) + " has " + std::to_string(isos.size()) + " discs:";
    // Discs are numbered from 1 in the stored order.
    for (size_t i = 0; i < isos.size(); ++i) {
        text += "\n  Disc " + std::to_string(i + 1) + ": " + fs::path(isos[i]).filename().string();
    }
    text += "\n\nDisc 1 will be mounted as D: on launch.\nPress Ctrl+F4 in DOSBox to swap discs.";
    return text;
}

}  // namespace tavrin
