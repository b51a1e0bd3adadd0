#pragma once

// Keeping an extraction inside its destination folder: where links lead, and
// the clean-up of what an outside tool left behind.

#include <filesystem>
#include <string_view>
#include <vector>

namespace tavrin {

// True when a link placed in folder `link_dir` with target `target` stays in
// `dest`. The target is followed the way the system resolves it: one
// component at a time from `link_dir` (or from the root when absolute),
// through every further link met on the way; components that do not exist
// are taken as written. It leaves as soon as a step reaches a place that is
// neither inside `dest` nor one of the folders above it, or when the links
// loop, and it must end inside `dest` (or on `dest` itself). `dest` is
// absolute and resolved; `link_dir` is absolute and normal.
bool link_target_stays_inside(const std::filesystem::path& dest, const std::filesystem::path& link_dir,
                              std::string_view target);

// Removes each of `links` (paths inside `dest`) that is a symbolic link whose
// target does not stay inside `dest`. Throws ExtractionError when one cannot
// be removed.
void remove_links_leading_out(const std::filesystem::path& dest, const std::vector<std::filesystem::path>& links);

// After an outside tool wrote into `dest`: removes every symbolic link that
// leads out of it and everything that is neither a regular file, a folder
// nor a link. Folders the owner cannot read, enter or write are opened up to
// the owner first, so that the whole tree is seen. Does nothing when `dest`
// is not a folder. Throws ExtractionError when something cannot be removed
// or a folder cannot be read.
void sweep_destination(const std::filesystem::path& dest);

}  // namespace tavrin
