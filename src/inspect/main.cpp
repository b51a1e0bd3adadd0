// tavrin_inspect: shows, one subcommand at a time, what Tavrin's core decides
// and why, as JSON on standard output.
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "common/build_layout.h"
#include "common/huge_page_heap.h"
#include "inspect/commands.h"

namespace tavrin::inspect {

int print_json(const Json& doc) {
    // A file name may hold bytes that are not valid UTF-8. With `replace` they print as U+FFFD,
    // where the default handler would throw.
    std::cout << doc.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    return 0;
}

// The layout is worked out on the first call; later calls return the same object.
const BuildLayout& build_layout() {
    static const BuildLayout layout = this_build_layout();
    return layout;
}

Paths program_paths() {
    ProgramPaths found = paths_for_executable(build_layout());
    if (!found.paths) {
        throw UserError(found.problem);
    }
    return std::move(*found.paths);
}

// Takes the first match only: {"Foo", "--db", "x"} gives "x" and leaves {"Foo"}. The next word is
// the value whatever it looks like, even another option. Subcommands take their options out before
// they count the remaining arguments, so a repeated option is left over and fails that count.
std::optional<std::string> take_option(Args& args, const std::string& name) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                throw UserError(name + " needs a value");
            }
            std::string value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return value;
        }
    }
    return std::nullopt;
}

Json read_entry_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw UserError("cannot read " + file);
    }
    // Parsing without exceptions marks bad JSON as discarded, so it ends in the same message as a
    // document that is no object.
    Json entry = Json::parse(in, nullptr, false);
    if (entry.is_discarded() || !entry.is_object()) {
        throw UserError(file + " does not hold one JSON object");
    }
    return entry;
}

namespace {

struct Subcommand {
    std::string_view name;
    std::string_view usage;
    Command run;
};

// Both the dispatch in main and the usage text read this table, so a subcommand without a row
// cannot be run.
constexpr Subcommand SUBCOMMANDS[] = {
    {"cd-images", "DIR", inspect_cd_images},
    {"cd-scan", "IMAGE", inspect_cd_scan},
    {"command", "ENTRY_JSON_FILE --dosbox PROGRAM [--asset-dir DIR]", inspect_command},
    {"detect", "DIR STEM", inspect_detect},
    {"disc-game", "DIR", inspect_disc_game},
    {"extract", "ARCHIVE DEST", inspect_extract},
    {"key", "NAME", inspect_key},
    {"lookup", "NAME [--db FILE]", inspect_lookup},
    {"mapper", "ENTRY_JSON_FILE --flavor classic|staging [--pad-mapping SDL_MAPPING]", inspect_mapper},
    {"pad", "[--virtual-pad SDL_MAPPING]", inspect_pad},
    {"paths", "", inspect_paths},
    {"run-conf", "ENTRY_JSON_FILE --flavor classic|staging [--mapper PATH] [--captures FOLDER]", inspect_run_conf},
    {"search", "QUERY [--db FILE]", inspect_search},
};

int usage() {
    std::cerr << "usage: tavrin_inspect SUBCOMMAND ARGS...\n";
    for (const Subcommand& sub : SUBCOMMANDS) {
        std::cerr << "  tavrin_inspect " << sub.name << ' ' << sub.usage << '\n';
    }
    return 1;
}

}  // namespace

}  // namespace tavrin::inspect

int main(int argc, char** argv) {
    tavrin::back_heap_with_huge_pages();
    using namespace tavrin::inspect;
    // Also ensures that argv + 2 below is not past argv + argc; with a bare subcommand the two are
    // equal and Args is empty.
    if (argc < 2) {
        return usage();
    }
    for (const Subcommand& sub : SUBCOMMANDS) {
        if (sub.name == argv[1]) {
            try {
                return sub.run(Args(argv + 2, argv + argc));
            } catch (const std::exception& e) {
                std::cerr << e.what() << '\n';
                return 1;
            }
        }
    }
    // Reached when no name in the table equals the first argument exactly.
    return usage();
}
