/*
 * Builds the library entry of a newly imported game, taking the name, cycles and memsize from the
 * database record where it has them and from the folder key or fixed defaults otherwise.
 */
#include "import/import_entry.h"

#include "common/game_values.h"
#include "metadata/exodos.h"

namespace tavrin {

Json make_import_entry(const NewGame& game, const std::optional<Json>& record) {
    const bool found = record && record->is_object() && !record->empty();
    const Json none = Json::object();
    // An empty object stands in for an unusable record, so the lookups below need no null check.
    const Json& rec = found ? *record : none;
    Json e = Json::object();
    e["id"] = game.id;
    e["name"] = exodos_title(rec).value_or(display_name_from_folder(game.key.empty() ? game.id : game.key));
    e["archive_name"] = game.archive_name;
    e["extracted_path"] = game.extracted_path;
    e["exe_path"] = "";
    e["date_added"] = game.date_added;
    e["cycles"] = exodos_cycles(rec).value_or("3000");
    e["memsize"] = snap_memsize(exodos_memsize(rec).value_or(16));
    e["xms"] = exodos_xms(rec);
    e["ems"] = exodos_ems(rec);
    return e;
}

}  // namespace tavrin
