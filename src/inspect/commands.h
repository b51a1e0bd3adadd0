#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

// The value after `--name` in args, removing both; nothing when absent.
std::optional<std::string> take_option(Args& args, const std::string& name);

// Subcommands, one function each.
int exodos_key_command(const Args& args);
int exodos_lookup_command(const Args& args);
int exodos_search_command(const Args& args);
}  // namespace tavrin::inspect
