#pragma once

// Member names that a ZIP marks as UTF-8 but that are not (an archiver that
// set the mark on Latin-1 names).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// For each member in the ZIP's central directory, in the order of their
// places in the file (the order in which libarchive hands them over): the
// name's bytes as stored when it is marked as UTF-8 but is not, else
// nothing. libarchive gives no name or a wrong one for such a member. Empty
// when the central directory cannot be read.
std::vector<std::optional<std::string>> zip_names_marked_utf8_wrongly(const std::filesystem::path& zip);

}  // namespace tavrin
