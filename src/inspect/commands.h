#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/paths.h"
#include "library/entry.h"

namespace tavrin::inspect {

// A subcommand gets its own arguments (after its name), prints one JSON
// document on standard output, and returns the exit code. A failure the user
// must read is thrown as UserError; its text goes to standard error, exit 1.
using Args = std::vector<std::string>;
using Command = int (*)(const Args& args);

struct UserError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Prints the document as the program's one line of output; returns 0.
int print_json(const Json& doc);

// How this executable was built to find its files.
const BuildLayout& build_layout();

// The program's locations as this build finds them; a UserError when they
// cannot be known.
Paths program_paths();

// The value after `--name` in args, removing both; nothing when absent.
std::optional<std::string> take_option(Args& args, const std::string& name);

// The library entry held by a JSON file (one object).
Json read_entry_file(const std::string& file);

// Subcommands, one function each.
// cd-images DIR: the disc images of a game folder, in the order Add CD keeps.
int inspect_cd_images(const Args& args);
// cd-scan IMAGE: the programs Add CD offers from a disc image ([] when it
// cannot be read).
int inspect_cd_scan(const Args& args);
int inspect_disc_game(const Args& args);
// command ENTRY_JSON_FILE --dosbox PROGRAM [--asset-dir DIR]: the launch command.
int inspect_command(const Args& args);
// mapper ENTRY_JSON_FILE --flavor classic|staging [--pad-mapping MAPPING]:
// the generated mapper file's text, for the pad connected now or for a pad
// with the given SDL mapping; nothing when none would be written.
int inspect_mapper(const Args& args);
// pad [--virtual-pad MAPPING]: the connected pad (or SDL's virtual pad with
// that mapping) and the 22 binding texts for each DOSBox.
int inspect_pad(const Args& args);
// run-conf ENTRY_JSON_FILE --flavor classic|staging [--mapper PATH]: the text
// of the run's own configuration file, then a comment line for each of the
// game's settings it leaves out, saying why.
int inspect_run_conf(const Args& args);
// detect DIR STEM: the ranked executables of a game folder with their scores.
int inspect_detect(const Args& args);
// extract ARCHIVE DEST: unpacks as the import does, with the tools folder
// beside this program; lists what DEST then holds.
int inspect_extract(const Args& args);
// key NAME: the two keys a name is looked up by.
int inspect_key(const Args& args);
// lookup NAME [--db FILE]: the database record a name finds, or null.
int inspect_lookup(const Args& args);
// paths: every folder and file the program uses.
int inspect_paths(const Args& args);
// search QUERY [--db FILE]: every record whose title holds the query.
int inspect_search(const Args& args);

}  // namespace tavrin::inspect
