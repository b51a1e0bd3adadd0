#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/entry.h"

namespace tavrin {

// The name a chosen folder goes by: its last component, whether or not the
// chooser ended the path with a separator.
std::string folder_name(const std::filesystem::path& folder);

// The library entry of a disc game kept in `folder`, whose images were
// found there; `record` is the database record found for its display name.
Json make_cd_entry(const std::filesystem::path& folder, const std::string& stem, const std::optional<Json>& record,
                   const std::vector<std::string>& cd_isos, const std::string& date_added);

// The multi-disc message for a game with more than one image; nothing for
// one image or none.
std::optional<std::string> multi_disc_message(const Json& entry);

}  // namespace tavrin
