// The games database: the keys of a name, the record a name finds, and the
// records a query lists.
#include "common/paths.h"
#include "inspect/commands.h"
#include "metadata/games_database.h"

namespace tavrin::inspect {

namespace {

// The one text argument of a subcommand, after its options are taken out.
std::string single_argument(const Args& args, const char* what) {
    if (args.size() != 1) {
        throw UserError(std::string("expected one ") + what);
    }
    return args.front();
}

std::filesystem::path database_file(Args& args) {
    const std::optional<std::string> db = take_option(args, "--db");
    return db ? std::filesystem::path(*db) : games_database(program_paths());
}

Json match_json(ExodosMatch match) {
    Json json = Json::object();
    json["key"] = std::move(match.key);
    json["record"] = std::move(match.record);
    return json;
}

}  // namespace

int inspect_key(const Args& args) {
    const std::string name = single_argument(args, "NAME");
    return print_json(Json{{"exodos_key", exodos_key(name)}, {"simple_key", _simple_key(name)}});
}

int inspect_lookup(const Args& arguments) {
    Args args = arguments;
    const std::filesystem::path db = database_file(args);
    const std::string name = single_argument(args, "NAME");
    std::optional<ExodosMatch> match = GamesDatabaseReading(db).lookup(name);
    return print_json(match ? match_json(std::move(*match)) : Json(nullptr));
}

int inspect_search(const Args& arguments) {
    Args args = arguments;
    const std::filesystem::path db = database_file(args);
    const std::string query = single_argument(args, "QUERY");
    Json matches = Json::array();
    for (ExodosMatch& match : GamesDatabaseReading(db).search(query)) {
        matches.push_back(match_json(std::move(match)));
    }
    return print_json(matches);
}

}  // namespace tavrin::inspect
