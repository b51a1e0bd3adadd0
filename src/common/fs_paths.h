#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace tavrin {

// The path with "." and ".." folded and no doubled or trailing separator,
// without looking at the disc.
std::filesystem::path normal_form(const std::filesystem::path& p);

// The path with symbolic links and "." / ".." resolved as far as it exists;
// the rest is kept in normal form. Never throws.
std::filesystem::path resolved(const std::filesystem::path& p);

// A file's or folder's identity on the system: its device and inode.
using FileIdentity = std::pair<dev_t, ino_t>;
// Nothing when the path names nothing (links followed).
std::optional<FileIdentity> identity_of(const std::filesystem::path& p);

// Tells whether paths name one file or folder, as their `resolved` forms
// would, at the cost of one stat a path: paths that exist are the same when
// the file system gives them one identity (device and inode), and only
// paths that are missing are resolved. Looking for a folder among a whole
// library's then stays cheap.
class SamePlace {
public:
    explicit SamePlace(std::filesystem::path p);
    bool operator()(const std::filesystem::path& other) const;

private:
    std::filesystem::path path_;
    std::optional<FileIdentity> identity_;  // nothing when missing
};

// True when `p` is `root` or lies below it, both absolute and in normal form;
// compared as written, without looking at the disc.
bool lies_within(std::string_view p, std::string_view root);

// True when `inner` lies below `outer` (not equal to it), both compared in
// resolved form.
bool is_strictly_inside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// `p` relative to `base` when it lies strictly inside it (both resolved);
// empty when it is `base` itself or lies elsewhere.
std::filesystem::path relative_inside(const std::filesystem::path& p, const std::filesystem::path& base);

}  // namespace tavrin
