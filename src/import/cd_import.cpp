#include "import/cd_import.h"

#include <ctime>

#include "common/game_values.h"
#include "metadata/exodos.h"

namespace tavrin {

namespace fs = std::filesystem;

std::string folder_name(const fs::path& folder) {
    const fs::path name = folder.filename();
    return name.empty() ? folder.parent_path().filename().string() : name.string();
}

std::string today_local_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

void put_record_settings(Json& entry, const std::optional<Json>& record) {
    const bool has_record = record && !record->empty();
    entry["cycles"] = has_record ? exodos_cycles(*record).value_or("3000") : "3000";
    const std::optional<long long> memsize = has_record ? exodos_memsize(*record) : std::nullopt;
    entry["memsize"] = memsize ? snap_memsize(*memsize) : 16;
    entry["xms"] = has_record ? exodos_xms(*record) : true;
    entry["ems"] = has_record ? exodos_ems(*record) : true;
}

Json make_cd_entry(const fs::path& folder, const std::string& stem, const std::optional<Json>& record,
                   const std::vector<std::string>& cd_isos, const std::string& date_added) {
    const bool has_record = record && !record->empty();
    Json entry = Json::object();
    entry["id"] = stem;
    entry["name"] = (has_record ? exodos_title(*record) : std::nullopt).value_or(display_name_from_folder(stem));
    entry["archive_name"] = stem;
    entry["extracted_path"] = folder.string();
    entry["exe_path"] = "";
    entry["date_added"] = date_added;
    put_record_settings(entry, record);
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
    for (size_t i = 0; i < isos.size(); ++i) {
        text += "\n  Disc " + std::to_string(i + 1) + ": " + fs::path(isos[i]).filename().string();
    }
    text += "\n\nDisc 1 will be mounted as D: on launch.\nPress Ctrl+F4 in DOSBox to swap discs.";
    return text;
}

}  // namespace tavrin
